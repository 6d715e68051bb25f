// A page's box over the text field: each new value it reports reaches the field as keys and text
// (edits_between), and the field must then hold that value exactly, wherever its caret stood; the
// field tells the box what it holds and how it looks each time it asks for the keyboard.
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl_input.h"
#include "platform/backend/text_overlay.h"
#include "platform/widget/text_field.h"
#include "widget_fixture.h"

namespace {

using namespace widget_test;

class TextBoxEditsTest : public WidgetFixture {
  protected:
    TextBoxEditsTest() {
        field = std::make_shared<TextField>(display, stage, 280, 30,
                                            TextStyle{FontStyle::Bold, 18, Color{0, 0, 0, 255}},
                                            "Inserire qui la terapia");
        field->set_top_left(20, 115);
        stage.screens().insert(field);
    }
    // What the host does with the box's events.
    void apply(const std::vector<InputEvent>& edits) {
        for (const auto& ev : edits) {
            if (ev.kind == InputEvent::Kind::Key)
                stage.key(key_event_of(ev));
            else if (ev.kind == InputEvent::Kind::Text)
                stage.text(TextEvent{ev.text});
            else
                ADD_FAILURE() << "only keys and text";
        }
    }
    std::shared_ptr<TextField> field;
};

TEST_F(TextBoxEditsTest, EachValueOfTheBoxIsWhatTheFieldThenHolds) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {"typed at the end", "Vento", "Ventolin"},
        {"typed at the start", "lin", "Ventolin"},
        {"typed in the middle", "Vtolin", "Ventolin"},
        {"deleted at the end", "Ventolin", "Vento"},
        {"deleted in the middle", "Ventolin", "Volin"},
        {"a word corrected", "Il vemtolin ora", "Il ventolin ora"},
        {"all replaced", "Inserire qui la terapia", "Aerius"},
        {"emptied", "Aerius", ""},
        {"from nothing", "", "Caff\xC3\xA8"},
        // è (C3 A8) and é (C3 A9) share their first byte: the character changes whole.
        {"an accent changed", "caff\xC3\xA8", "caff\xC3\xA9"},
        {"an accent changed before a tail", "\xC3\xA8 poi", "\xC3\xA9 poi"},
        // 💊 (F0 9F 92 8A) and 💉 (F0 9F 92 89) share three bytes.
        {"an emoji changed",
         "a\xF0\x9F\x92\x8A"
         "b",
         "a\xF0\x9F\x92\x89"
         "b"},
        {"a letter doubled", "aa", "aaa"},
        {"a repeated run shortened", "abab", "ab"},
    };
    for (const auto& c : cases) {
        for (const size_t caret : {size_t{0}, c.before.size()}) {
            SCOPED_TRACE(std::string(c.name) +
                         (caret ? ", caret at the end" : ", caret at the start"));
            field->set_text(c.before);
            field->focus();
            if (caret == 0) stage.key(KeyEvent{Key::Home});
            apply(edits_between(c.before, c.after));
            EXPECT_EQ(field->text(), c.after);
            EXPECT_TRUE(field->focused());
        }
    }
}

TEST_F(TextBoxEditsTest, OnlyWhatChangedIsDeletedAndTyped) {
    const auto edits = edits_between("Il vemtolin ora", "Il ventolin ora");
    ASSERT_FALSE(edits.empty());
    int lefts = 0, backspaces = 0;
    std::string typed;
    for (const auto& ev : edits) {
        if (ev.kind == InputEvent::Kind::Text) typed += ev.text;
        if (ev.kind == InputEvent::Kind::Key && ev.key == SDLK_LEFT) ++lefts;
        if (ev.kind == InputEvent::Kind::Key && ev.key == SDLK_BACKSPACE) ++backspaces;
    }
    EXPECT_EQ(lefts, 9) << "over \"tolin ora\"";
    EXPECT_EQ(backspaces, 1);
    EXPECT_EQ(typed, "n");
    EXPECT_TRUE(edits_between("uguale", "uguale").empty());
}

TEST_F(TextBoxEditsTest, TheFieldTellsTheBoxItsTextAndLookWhenItAsksAndWhenItsTextIsSet) {
    std::vector<TextInputContent> told;
    stage.on_text_input = [&](const std::optional<Rect>& area) {
        if (area) told.push_back(stage.text_input_content());
    };
    field->focus();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "Inserire qui la terapia");
    EXPECT_FLOAT_EQ(told[0].style.size, 18);
    EXPECT_EQ(told[0].style.font, FontStyle::Bold);
    EXPECT_GT(told[0].padding, told[0].inset) << "the text starts inside the frame";
    field->set_text("Aerius");
    ASSERT_EQ(told.size(), 2u) << "a box already shown gets the new text";
    EXPECT_EQ(told[1].text, "Aerius");
    stage.blur();
    field->set_text("Altro");
    EXPECT_EQ(told.size(), 2u) << "without the focus nothing is asked";
    EXPECT_TRUE(stage.text_input_content().text.empty());
}

}  // namespace
