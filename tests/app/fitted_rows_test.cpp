// The app's rows whose texts may not fit, on devices of each kind, as drawn: a therapy's long label
// ends in an ellipsis before the delete button, and the archive's example row before its zone
// icon, each text kept whole for the driver.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/launched_app.h"
#include "tests/platform/display/line_painter.h"

namespace {

using namespace platform;

const std::string kLongLabel = "Fluticasone propionato 250 microgrammi, due puff la sera";
const std::string kExample = "Risultato: ZONA VERDE (\xC3\xA8 un esempio!)";

class FittedRows : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        app_ = std::make_unique<test_support::LaunchedApp>("fitted-rows", GetParam());
        ASSERT_TRUE(app_->error().empty()) << app_->error();
    }
    // The rows stored past the privacy gate, then the steps to the screen; the tree stays as the
    // run left it.
    void run(const std::string& steps) {
        const std::string script =
            "drag informativa 0 -1500\ntap Checkbox\ntap privacy\nwait 100\n"
            "sql \"INSERT INTO tabella (etichetta, ora, minuti) VALUES ('" +
            kLongLabel +
            "', '21', 0), ('Sera', '20', 0)\"\n"
            "sql \"INSERT INTO archivio (data, zona) VALUES ('01 03 2026', '" +
            kExample + "')\"\n" + steps;
        ASSERT_TRUE(app_->run(script));
    }
    std::shared_ptr<Text> text(const std::string& selector) {
        auto m = app_->driver().find_one(selector);
        EXPECT_TRUE(m) << m.error();
        return m ? std::dynamic_pointer_cast<Text>(m->node) : nullptr;
    }
    Rect bounds(const std::string& selector) {
        auto m = app_->driver().find_one(selector);
        EXPECT_TRUE(m) << m.error();
        return m ? m->node->world_bounds() : Rect{};
    }
    // Where the whole frame draws the line that starts so, as the painter is asked.
    std::optional<std::pair<std::string, Rect>> drawn(const std::string& start) {
        LinePainter painter;
        const Group& root = app_->host().runtime().stage.root();
        root.draw(painter, Transform{}.child(root.x, root.y, root.x_scale, root.y_scale, 1));
        for (size_t i = 0; i < painter.lines.size(); ++i)
            if (painter.lines[i].rfind(start, 0) == 0)
                return std::make_pair(painter.lines[i], painter.boxes[i]);
        return std::nullopt;
    }
    static bool ends_in_ellipsis(const std::string& line) {
        return line.size() > kEllipsis.size() &&
               line.compare(line.size() - kEllipsis.size(), kEllipsis.size(), kEllipsis) == 0;
    }

    std::unique_ptr<test_support::LaunchedApp> app_;
    using LinePainter = input_tests::LinePainter;
};

TEST_P(FittedRows, ALongTherapyLabelEndsInAnEllipsisBeforeTheDeleteButton) {
    run("tap text=\"Memo terap.\"\nwait-idle\nexpect-screen notifica\n");
    auto label = text("row=1/label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text_value(), "  " + kLongLabel);
    const Rect del = bounds("row=1/delete");
    const auto line = drawn("  Fluticasone");
    ASSERT_TRUE(line);
    EXPECT_TRUE(ends_in_ellipsis(line->first)) << line->first;
    EXPECT_LE(line->second.right(), del.x) << "the label runs under the delete button";
    EXPECT_LE(line->second.right(), bounds("row=1/etichetta").x + 290);
    EXPECT_LE(label->world_bounds().right(), del.x);
    // A short label is drawn whole.
    const auto short_line = drawn("  Sera");
    ASSERT_TRUE(short_line);
    EXPECT_EQ(short_line->first, "  Sera");
}

TEST_P(FittedRows, TheArchivesExampleRowEndsInAnEllipsisBeforeItsIcon) {
    run("tap text=\"Memo terap.\"\nwait-idle\ntap add_ora\nwait-idle\ntap archivio\nwait-idle\n"
        "expect-screen archivio\n");
    auto zone = text("row=1/zona");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->text_value(), " " + kExample);
    const Rect icon = bounds("row=1/icona");
    const auto line = drawn(" Risultato: ZONA VERDE (");
    ASSERT_TRUE(line);
    EXPECT_TRUE(ends_in_ellipsis(line->first)) << line->first;
    EXPECT_LE(line->second.right(), icon.x) << "the zone runs under the icon";
    EXPECT_LE(zone->world_bounds().right(), icon.x);
    // The date, short, is drawn whole.
    const auto date = drawn(" 01 03 2026");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->first, " 01 03 2026");
    EXPECT_LE(date->second.right(), icon.x);
}

INSTANTIATE_TEST_SUITE_P(Devices, FittedRows,
                         ::testing::Values("iphone5", "nexus-one", "ipad", "galaxy-s3"),
                         [](const auto& device) {
                             std::string name = device.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
