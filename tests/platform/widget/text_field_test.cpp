// The single-line text field: focus on touch and the device's keyboard over it, typed text and
// input-method compositions, backspace by whole characters, return as submit.
#include <memory>
#include <string>
#include <vector>

#include "platform/widget/text_field.h"
#include "widget_fixture.h"

namespace {

using namespace widget_test;

// Drives a text field through the stage with touches, keys, typed text and input-method edits,
// then checks its text, caret, composition and focus. The helpers send input to the stage and not
// to the field, so the tests focus it, by tap or by focus(), before any key or text. Submitted
// texts collect in a list through the field's callback.
class TextFieldTest : public WidgetFixture {
  protected:
    TextFieldTest() {
        field = std::make_shared<TextField>(display, stage, 280, 30, TextStyle{},
                                            "Inserire qui la terapia");
        field->set_top_left(20, 115);
        field->on_submit = [this](const std::string& t) { submitted.push_back(t); };
        stage.screens().insert(field);
    }
    void key(Key k) { stage.key(KeyEvent{k}); }
    void type(const std::string& t) { stage.text(TextEvent{t}); }

    std::shared_ptr<TextField> field;
    std::vector<std::string> submitted;
};

TEST_F(TextFieldTest, ATouchFocusesItAndAsksForTheKeyboardOverIt) {
    EXPECT_FALSE(field->focused());
    tap(100, 130);
    EXPECT_TRUE(field->focused());
    // The next lines read through the area, so a missing one has to end the test here.
    ASSERT_TRUE(stage.text_input_area());
    EXPECT_FLOAT_EQ(stage.text_input_area()->y, 115);
    EXPECT_FLOAT_EQ(stage.text_input_area()->w, 280);
    tap(100, 130);
    EXPECT_TRUE(field->focused()) << "touching it again keeps the focus";
    EXPECT_TRUE(stage.text_input_area());
}

TEST_F(TextFieldTest, BackspaceTakesWholeCharactersAndTypedTextIsKeptExactly) {
    field->set_text("");
    field->focus();
    const std::string typed = "Caff\xC3\xA8 l'\"a\" 50% ; \xF0\x9F\x92\x8A";  // Caffè … 💊
    type(typed);
    EXPECT_EQ(field->text(), typed);
    key(Key::Backspace);
    // The emoji is four bytes of UTF-8, so one press must shorten the string by four.
    EXPECT_EQ(field->text(), typed.substr(0, typed.size() - 4)) << "the emoji went whole";
    field->set_text("\xC3\xA8");
    key(Key::Backspace);
    EXPECT_EQ(field->text(), "");
    key(Key::Backspace);
    EXPECT_EQ(field->text(), "") << "nothing left to take";
}

TEST_F(TextFieldTest, TheCaretMovesByCharactersAndTextGoesInAtIt) {
    field->set_text("a\xC3\xA8z");
    field->focus();
    // From the end, after four bytes, two steps pass z and the two-byte è and stop at 1; steps of
    // one byte would stop at 2.
    key(Key::Left);
    key(Key::Left);
    EXPECT_EQ(field->caret(), 1u);
    type("b");
    EXPECT_EQ(field->text(), "ab\xC3\xA8z");
    // The caret stands after the inserted b, so Delete takes the è ahead of it, both bytes at
    // once.
    key(Key::Delete);
    EXPECT_EQ(field->text(), "abz");
    key(Key::Home);
    key(Key::Backspace);
    EXPECT_EQ(field->text(), "abz");
    key(Key::End);
    EXPECT_EQ(field->caret(), 3u);
}

TEST_F(TextFieldTest, AnInputMethodsCompositionShowsUntilItIsTyped) {
    field->set_text("");
    field->focus();
    stage.editing(EditingEvent{"`", 1, 0});
    EXPECT_EQ(field->text(), "") << "a composition is not yet text";
    EXPECT_EQ(field->composition(), "`");
    key(Key::Backspace);
    EXPECT_EQ(field->composition(), "`") << "the input method's own keys are its business";
    // Committed text takes the composition's place: the à enters the text and the pending accent
    // is cleared.
    type("\xC3\xA0");  // à
    EXPECT_EQ(field->text(), "\xC3\xA0");
    EXPECT_EQ(field->composition(), "");
}

TEST_F(TextFieldTest, ReturnSubmitsTheTextAndTheKeyboardGoes) {
    field->focus();
    // One press for each of the 23 characters in the constructor's string, so that the typed name
    // alone is submitted.
    for (int i = 0; i < 23; ++i) key(Key::Backspace);
    EXPECT_EQ(field->text(), "");
    type("Ventolin");
    key(Key::Return);
    EXPECT_EQ(submitted, (std::vector<std::string>{"Ventolin"}));
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(stage.text_input_area());
}

TEST_F(TextFieldTest, TextLongerThanTheFieldScrollsWithinItKeepingTheCaretInView) {
    field->set_text("");
    field->focus();
    type(std::string(100, 'x'));  // 1000 units in a field 280 wide
    // Starts at zero, so a caret that is never found fails the check on x below.
    Rect shown{};
    for (const auto& n : field->children())
        if (auto* g = n->as_group())
            for (const auto& k : g->children())
                if (k->id == "caret") shown = k->world_bounds();
    EXPECT_GT(shown.x, 20);
    EXPECT_LT(shown.right(), 20 + 280) << "the caret stays inside the field";
    EXPECT_EQ(field->text(), std::string(100, 'x'));
}

}  // namespace
