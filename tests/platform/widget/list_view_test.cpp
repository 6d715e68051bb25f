// The list view: rows made only in the window, insert and remove moving the rows below, the touch
// phases of rows and of a control inside a row, scrolling with its limits.
#include <memory>
#include <vector>

#include "platform/widget/image_button.h"
#include "platform/widget/list_view.h"
#include "widget_fixture.h"

namespace {

using namespace widget_test;

// Builds a ListView over a vector of records and checks which rows exist, where they stand and
// which callbacks a touch sets off. The list asks for a row's content by index when it makes the
// row, so a test changes the records first and then tells the list about the insertion or removal.
// Touches and deletions are only noted in vectors, and a counter tells how many rows were
// rendered.
class ListViewTest : public WidgetFixture {
  protected:
    // A list 320 × 410 at (0, 50) with rows 90 high; each row carries a text naming its record
    // and a delete button at its right that acts as the touch begins.
    void make(size_t rows) {
        ListView::Style style;
        style.row_height = 90;
        style.fill = Color{200, 230, 255, 255};
        style.pressed_fill = Color{200, 230, 255, 255};
        style.scroll_bar = true;
        list = std::make_shared<ListView>(loop, clock, 320, 410, style);
        list->set_top_left(0, 50);
        for (size_t i = 0; i < rows; ++i) records.push_back("record " + std::to_string(i));
        list->render_row = [this](ListRow& row, size_t index) {
            ++rendered;
            auto text = row.content().add(display.new_text(records[index], TextStyle{}));
            text->id = "label";
            auto del = row.content().add(std::make_shared<ImageButton>("d.png", "d.png", 40, 40));
            del->id = "delete";
            del->set_top_left(270, 25);
            del->behavior().set_trigger(ButtonBehavior::Trigger::Press);
            // Asks the row for its index at the time of the click; the index given at rendering
            // would be out of date once a row above it is inserted or removed.
            del->on_click = [this, &row] { deleted.push_back(row.index()); };
        };
        list->on_row_touch = [this](size_t index) { touched.push_back(index); };
        stage.screens().insert(list);
        // Comes last: it makes the visible rows at once, which needs the records and the render
        // callback in place.
        list->insert_rows(0, rows);
    }
    std::string label(size_t index) {
        auto row = list->row_at(index);
        // A row outside the window has no object, so this tells "not made" apart from a row made
        // without its text.
        if (!row) return "(not made)";
        for (const auto& n : row->content().children())
            if (n->id == "label") return *n->text_value();
        return "(no label)";
    }

    std::shared_ptr<ListView> list;
    std::vector<std::string> records;
    std::vector<size_t> touched, deleted;
    int rendered = 0;
};

TEST_F(ListViewTest, TenThousandRowsCostAScreenfulWhereverTheListStands) {
    make(10000);
    EXPECT_EQ(list->built_rows(), 5u) << "410 units of 90-unit rows: rows 0 to 4";
    EXPECT_EQ(rendered, 5);
    // The window runs from 450045 to 450455 and touches rows 5000 to 5005: six rows, as both the
    // first and the last are cut.
    list->scroll_to(5000 * 90 + 45);
    EXPECT_LE(list->built_rows(), 6u);
    EXPECT_EQ(label(4999), "(not made)");
    EXPECT_EQ(label(5000), "record 5000") << "half of it is in the window";
    EXPECT_EQ(label(5004), "record 5004");
    EXPECT_EQ(label(0), "(not made)") << "rows that left the window are released";
    list->scroll_to(1e9f);
    EXPECT_FLOAT_EQ(list->scroll_y(), 10000 * 90 - 410) << "the list stops at its last row";
    EXPECT_EQ(label(9999), "record 9999");
    EXPECT_LE(list->built_rows(), 6u);
    // Five rows at the start and at most six for each of the two jumps: the rows passed over on
    // the way are not rendered.
    EXPECT_LE(rendered, 5 + 6 + 6);
}

TEST_F(ListViewTest, RemovingARowMovesTheRowsBelowUpAndKeepsWhatTheyShow) {
    make(3);
    records.erase(records.begin() + 1);
    list->remove_row(1);
    EXPECT_EQ(list->row_count(), 2u);
    EXPECT_EQ(label(0), "record 0");
    EXPECT_EQ(label(1), "record 2") << "the third row moved up into the second place";
    ASSERT_TRUE(list->row_at(1));
    // Row positions count from the top of the content, so the second row stands at 1 × 90 whatever
    // the list's own position.
    EXPECT_FLOAT_EQ(list->row_at(1)->y, 90);
    EXPECT_FALSE(list->row_at(2));
    list->remove_row(5);  // past the end: nothing
    EXPECT_EQ(list->row_count(), 2u);
}

TEST_F(ListViewTest, InsertingRowsMovesTheRowsFromThereDown) {
    make(2);
    records.insert(records.begin(), "new first");
    list->insert_rows(0, 1);
    EXPECT_EQ(list->row_count(), 3u);
    EXPECT_EQ(label(0), "new first");
    EXPECT_EQ(label(1), "record 0");
    // The old second record is now third, at 2 × 90.
    EXPECT_FLOAT_EQ(list->row_at(2)->y, 180);
}

TEST_F(ListViewTest, ARowIsTouchedWhenTheFingerLiftsOnIt) {
    make(3);
    // The middle of the second row: 50 for the list's top, 90 for the first row, 45 for half a
    // row. At x 100 the finger is clear of the delete button, which begins at 270.
    down(100, 50 + 90 + 45);
    EXPECT_TRUE(touched.empty()) << "nothing happens as the finger comes down";
    EXPECT_TRUE(list->row_at(1)->pressed());
    pass(48);
    up(100, 50 + 90 + 45);
    EXPECT_EQ(touched, (std::vector<size_t>{1}));
    EXPECT_FALSE(list->row_at(1)->pressed());
    EXPECT_TRUE(deleted.empty());
}

TEST_F(ListViewTest, AControlInARowActsAsTheTouchBeginsAndTheRowIsNotTouched) {
    make(3);
    // x 290 lies within the button's 270 to 310, and the middle of the third row within its 25 to
    // 65 from the row's top.
    down(290, 50 + 180 + 45);
    EXPECT_EQ(deleted, (std::vector<size_t>{2}));
    pass(48);
    up(290, 50 + 180 + 45);
    EXPECT_TRUE(touched.empty());
}

TEST_F(ListViewTest, ADragFromARowScrollsTheListAndTouchesNoRow) {
    make(20);
    // Twenty rows allow scrolling up to 1800 - 410 = 1390, so this drag of 200 is not cut short by
    // a limit.
    drag(100, 400, -200);
    EXPECT_NEAR(list->scroll_y(), 200, 0.5);
    EXPECT_TRUE(touched.empty());
    // Rows outside the window come back empty and are skipped.
    for (size_t i = 0; i < 20; ++i)
        if (auto row = list->row_at(i)) {
            EXPECT_FALSE(row->pressed()) << "row " << i;
        }
    drag(100, 200, 5000);
    EXPECT_FLOAT_EQ(list->scroll_y(), 0) << "the list stops at its first row";
}

TEST_F(ListViewTest, AFlickCarriesTheListOnAndItStopsAtTheEnd) {
    make(40);
    drag(100, 400, -150, true);
    // Read at the lift, before time passes, to separate what the finger did from what the flick
    // adds.
    const float lifted = list->scroll_y();
    settle();
    EXPECT_GT(list->scroll_y(), lifted + 50) << "the flick carried on";
    // The limit is 3600 - 410 = 3190. The list already stands about 200 or more down, so 3000
    // further reaches it.
    drag(100, 400, -3000, true);
    settle();
    EXPECT_FLOAT_EQ(list->scroll_y(), 40 * 90 - 410);
}

TEST_F(ListViewTest, RemovingRowsAtTheEndOfAScrolledListBringsItBackWithinItsLimits) {
    make(10);
    list->scroll_to(1e9f);
    // The last index is worked out anew each time, since the list gets shorter.
    for (int i = 0; i < 6; ++i) list->remove_row(list->row_count() - 1);
    // Four rows take 360 of the 410 units; the limit would be -50, so it is held at 0 instead of
    // leaving a gap above.
    EXPECT_FLOAT_EQ(list->scroll_y(), 0) << "four rows fit: the list stands at its top";
    EXPECT_EQ(list->built_rows(), 4u);
}

}  // namespace
