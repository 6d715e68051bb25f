/*
 * Holds the six questions in one table, built on the first call and never changed afterwards, so
 * the pointers and references handed out can be kept while the program runs. A picture is found in
 * two steps: the screen's pixels pick a variant, and the variant picks one of the paths in the
 * question's row.
 */
#include "selftest/questions.h"

#include <functional>

namespace selftest {

using appkit::PixelSize;

const std::vector<Question>& questions() {
    static const std::vector<Question> table = [] {
        std::vector<Question> rows;
        for (int n = 1; n <= 6; ++n) {
            const std::string stem = "assets/dom_" + std::to_string(n);
            // The first question's small picture has an underscore before its extension.
            const auto index = static_cast<size_t>(n - 1);
            // Question 2 sits at index 1 and leads to kQuestions[2]. The sixth has no successor,
            // so it leads to the result and index + 1 is not read for it.
            Question q{n,
                       appkit::screen::kQuestions[index],
                       n == 1 ? stem + "_.jpg" : stem + ".jpg",
                       stem + "@2.jpg",
                       stem + "@3.jpg",
                       Answers::RadioPair,
                       n == 6 ? appkit::screen::kZona : appkit::screen::kQuestions[index + 1]};
            // Question 5 asks whether a therapy is followed: yes goes on, no ends the test.
            if (n == 5) {
                q.answers = Answers::YesNo;
                q.no = appkit::screen::kZona;
            }
            rows.push_back(q);
        }
        return rows;
    }();
    return table;
}

const Question* question_named(const std::string& name) {
    for (const auto& q : questions())
        if (name == q.name) return &q;
    return nullptr;
}

// The exact sizes must stay first: 800x1280 would otherwise reach the last row and get At2. A
// 480x800 screen gets At2 by its height, and 320x480 matches nothing and gets Small.
PictureVariant picture_variant_for(PixelSize screen) {
    struct Row {
        std::function<bool(PixelSize)> matches;
        PictureVariant variant;
    };
    // Tried in order; the first row that matches decides.
    static const std::vector<Row> rows = {
        {[](PixelSize s) { return s.width == 800 && s.height == 1280; }, PictureVariant::At3},
        {[](PixelSize s) { return s.width == 1200 && s.height == 1920; }, PictureVariant::At3},
        {[](PixelSize s) { return s.height == 1980; }, PictureVariant::At3},
        {[](PixelSize s) { return s.height == 800; }, PictureVariant::At2},
        {[](PixelSize s) { return s.height >= 960; }, PictureVariant::At2},
    };
    for (const auto& row : rows)
        if (row.matches(screen)) return row.variant;
    return PictureVariant::Small;
}

const std::string& picture_for(const Question& question, PixelSize screen) {
    switch (picture_variant_for(screen)) {
        case PictureVariant::At3:
            return question.at3;
        case PictureVariant::At2:
            return question.at2;
        case PictureVariant::Small:
            break;
    }
    return question.small;
}

// With the top at 10 and a height of 1136, row 290 lands at 10 + 290 * 1136 / 568 = 590.
float radio_centre_y(const RadioAnswer& answer, float picture_top, int delta_height) {
    return picture_top + answer.picture_row * static_cast<float>(delta_height) / kPictureRowsHeight;
}

}  // namespace selftest
