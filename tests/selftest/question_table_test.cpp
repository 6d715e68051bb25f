// The question screens' tables: the picture each device takes, the question table's pictures and
// moves, and where the radio pair lies over the answers.
#include <gtest/gtest.h>

#include <map>

#include "platform/device/device_profile.h"
#include "selftest/questions.h"

namespace {

using namespace selftest;

TEST(QuestionPictures, EachDeviceProfileTakesItsVariant) {
    // Every profile the simulator offers has its expectation here: a new one must be added.
    const std::map<std::string, PictureVariant> expected = {
        {"iphone4", PictureVariant::At2},
        {"iphone5", PictureVariant::At2},
        {"iphone6", PictureVariant::At2},
        {"iphone6plus", PictureVariant::At2},
        {"ipad", PictureVariant::At2},
        {"ipad-retina", PictureVariant::At2},
        {"nexus-one", PictureVariant::At2},
        {"galaxy-s3", PictureVariant::At2},
        {"nexus-7", PictureVariant::At3},
        {"nexus-5", PictureVariant::At2},
        {"nexus-7-2013", PictureVariant::At3},
        {"nexus-10", PictureVariant::At2},
        {"tablet-1152x1536", PictureVariant::At2},
        {"phone-1080x1980", PictureVariant::At3},
    };
    for (const auto& profile : platform::device_profiles()) {
        auto it = expected.find(profile.name);
        ASSERT_NE(it, expected.end()) << "no expected picture for " << profile.name;
        EXPECT_EQ(picture_variant_for({profile.pixel_width, profile.pixel_height}), it->second)
            << profile.name;
    }
}

TEST(QuestionPictures, SizesNoProfileHasFollowTheRule) {
    struct Case {
        int w, h;
        PictureVariant variant;
    };
    const Case cases[] = {
        {320, 480, PictureVariant::Small}, {480, 854, PictureVariant::Small},
        {540, 960, PictureVariant::At2},   {600, 961, PictureVariant::At2},
        {1280, 800, PictureVariant::At2},  {720, 1280, PictureVariant::At2},
        {1920, 1200, PictureVariant::At2}, {1440, 1980, PictureVariant::At3},
        {1200, 1920, PictureVariant::At3}, {800, 1280, PictureVariant::At3},
        {480, 799, PictureVariant::Small}, {480, 801, PictureVariant::Small},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture_variant_for({c.w, c.h}), c.variant) << c.w << "x" << c.h;
}

TEST(QuestionTable, PicturesAndMovesOfTheSixQuestions) {
    ASSERT_EQ(questions().size(), 6u);
    const auto& q1 = *question_named("autovaluta1");
    EXPECT_EQ(picture_for(q1, {320, 480}), "assets/dom_1_.jpg");
    EXPECT_EQ(picture_for(q1, {640, 1136}), "assets/dom_1@2.jpg");
    EXPECT_EQ(picture_for(q1, {800, 1280}), "assets/dom_1@3.jpg");
    const auto& q4 = *question_named("autovaluta4");
    EXPECT_EQ(picture_for(q4, {320, 480}), "assets/dom_4.jpg");
    EXPECT_EQ(picture_for(q4, {640, 960}), "assets/dom_4@2.jpg");
    // Forward leads through the questions to the result; question 5 branches.
    const std::map<std::string, std::pair<std::string, std::string>> moves = {
        {"autovaluta1", {"autovaluta2", ""}},     {"autovaluta2", {"autovaluta3", ""}},
        {"autovaluta3", {"autovaluta4", ""}},     {"autovaluta4", {"autovaluta5", ""}},
        {"autovaluta5", {"autovaluta6", "zona"}}, {"autovaluta6", {"zona", ""}},
    };
    for (const auto& q : questions()) {
        EXPECT_EQ(q.next, moves.at(q.name).first) << q.name;
        EXPECT_EQ(q.no, moves.at(q.name).second) << q.name;
        EXPECT_EQ(q.answers == Answers::YesNo, q.number == 5) << q.name;
    }
    EXPECT_EQ(question_named("zona"), nullptr);
}

TEST(RadioPair, LiesOnTheAnswerRowsAtEveryDrawnHeight) {
    // The upper answer scores 0, the lower 1; both rows scale with the height the picture is
    // drawn at and move with its top.
    EXPECT_EQ(kRadioAnswers[0].score, 0);
    EXPECT_EQ(kRadioAnswers[1].score, 1);
    EXPECT_FLOAT_EQ(radio_centre_y(kRadioAnswers[0], 0, 568), 290);
    EXPECT_FLOAT_EQ(radio_centre_y(kRadioAnswers[1], -44, 568), 316);
    EXPECT_NEAR(radio_centre_y(kRadioAnswers[0], 16, 480), 261.07f, 0.01f);
    EXPECT_NEAR(radio_centre_y(kRadioAnswers[1], 0, 480), 304.23f, 0.01f);
}

}  // namespace
