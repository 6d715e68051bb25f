// What makes the stage draw a frame: a change to anything drawn, whoever made it (a reply from the
// network, a timer, an animation), and nothing else. The loop's handlers mark nothing themselves;
// the stage compares what its tree draws with what it drew.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/display/stage.h"

namespace {

using namespace platform;

// Applies one change to a freshly built Scene and asks take_dirty() whether a frame is due. The
// first frame is taken before the change, so the answer reflects that change alone, and taking the
// frame makes the new state the one later calls compare with. The table covers changes that show
// and changes that do not, such as one to a hidden node. A last test asks for a frame with
// mark_dirty() while the tree stays the same.
class FixedMeasurer final : public TextMeasurer {
  public:
    // Counts bytes, not characters, each half the font size wide: 4 bytes at size 20 measure 40.
    float line_width(const std::string& line, const TextStyle& style) override {
        return static_cast<float>(line.size()) * style.size / 2;
    }
    float line_height(const TextStyle& style) override { return style.size; }
};

// A node that paints its own pixels, as a map does: a new version means new pixels.
class Canvas final : public Node {
  public:
    uint64_t version = 1;
    std::string_view type() const override { return "canvas"; }
    void draw(Painter& painter, const Transform& world) const override {
        // The callback paints nothing, so a new painting can only be told by the version passed
        // along; the rectangle and alpha follow the node's place in the tree.
        painter.canvas(
            7, version, world.map(local_bounds()), [](PixelBuffer&) {}, world.alpha, 0);
    }
};

// One screen of every kind of node, inside a group, beside a hidden box.
struct Scene {
    // Must stay declared before text, whose initializer is handed it: members are initialized in
    // declaration order.
    FixedMeasurer measurer;
    Stage stage;
    std::shared_ptr<Group> group = std::make_shared<Group>();
    std::shared_ptr<GradientRect> box =
        std::make_shared<GradientRect>(50, 20, Color{10, 20, 30, 255}, Color{40, 50, 60, 255});
    std::shared_ptr<Text> text =
        std::make_shared<Text>("Connessione al server...", TextStyle{}, 0, false, measurer);
    std::shared_ptr<Image> image = std::make_shared<Image>("assets/a.png", 30, 30);
    std::shared_ptr<Canvas> canvas = std::make_shared<Canvas>();
    std::shared_ptr<GradientRect> hidden = std::make_shared<GradientRect>(5, 5, Color{}, Color{});

    Scene() {
        stage.screens().insert(group);
        // The order of insertion is the drawing order, and the cases count on it: text is at index
        // 1, image at index 2.
        group->insert(box);
        group->insert(text);
        group->insert(image);
        group->insert(canvas);
        box->set_top_left(10, 10);
        text->set_top_left(10, 40);
        image->set_top_left(100, 10);
        canvas->width = canvas->height = 40;
        hidden->visible = false;
        stage.screens().insert(hidden);
    }
};

// One row of the table: apply makes the change, draws says whether a frame must follow.
struct Case {
    const char* name;
    std::function<void(Scene&)> apply;
    bool draws;
};

TEST(Redraw, AFrameWhenSomethingDrawnChangedAndOnlyThen) {
    const Case cases[] = {
        {"nothing done", [](Scene&) {}, false},
        {"a node moved", [](Scene& s) { s.box->x += 1; }, true},
        {"a node resized", [](Scene& s) { s.box->width = 60; }, true},
        {"a node's anchor", [](Scene& s) { s.box->anchor_x = 0.5f; }, true},
        {"a node scaled", [](Scene& s) { s.box->y_scale = 2; }, true},
        {"a node faded", [](Scene& s) { s.box->alpha = 0.5f; }, true},
        {"a node hidden", [](Scene& s) { s.box->visible = false; }, true},
        {"a hidden node shown", [](Scene& s) { s.hidden->visible = true; }, true},
        {"a text's content", [](Scene& s) { s.text->set_text("2026-05-18"); }, true},
        {"a node added",
         [](Scene& s) { s.group->add(std::make_shared<Image>("assets/b.png", 5, 5)); }, true},
        {"a node removed", [](Scene& s) { s.image->remove_from_parent(); }, true},
        {"another picture in the same place",
         [](Scene& s) {
             // Same size, same corner and, once the old image is out, the same index 2 between
             // text and canvas: only the asset's name differs, so the comparison has to include
             // it.
             auto other = std::make_shared<Image>("assets/b.png", 30, 30);
             other->set_top_left(100, 10);
             s.image->remove_from_parent();
             s.group->insert_at(2, other);
         },
         true},
        {"two nodes swapped in drawing order", [](Scene& s) { s.group->insert_at(0, s.text); },
         true},
        {"the group moved, its children with it", [](Scene& s) { s.group->y = -100; }, true},
        {"the group faded", [](Scene& s) { s.group->alpha = 0.2f; }, true},
        {"a clip set",
         [](Scene& s) {
             s.group->clip = Rect{0, 0, 20, 20};
         },
         true},
        {"a mask set",
         [](Scene& s) {
             s.group->mask = Mask{"assets/m.png", {0, 0, 9, 9}};
         },
         true},
        {"a canvas painted anew", [](Scene& s) { ++s.canvas->version; }, true},
        {"an alert in front",
         [](Scene& s) {
             // Goes into another layer than the one the scene was built in, so the comparison must
             // reach beyond screens().
             s.stage.alerts().add(std::make_shared<GradientRect>(320, 480, Color{}, Color{}));
         },
         true},
        // What changes nothing drawn.
        {"a hidden node moved", [](Scene& s) { s.hidden->x = 300; }, false},
        {"a node moved and back",
         [](Scene& s) {
             // Both writes happen before the stage looks again. It compares states and does not
             // count writes, so a value that is back where it was asks for nothing.
             s.box->x += 5;
             s.box->x -= 5;
         },
         false},
        {"a text given its own content",
         [](Scene& s) { s.text->set_text("Connessione al server..."); }, false},
        {"a listener and an id",
         [](Scene& s) {
             s.box->on_tap = [](const TapEvent&) { return true; };
             s.box->id = "riga3";
         },
         false},
        {"a change inside a transparent group",
         [](Scene& s) {
             s.group->alpha = 0;
             // Takes the frame that the fade itself causes; without this the check in the loop
             // would see the fade and not the two changes after it.
             s.stage.take_dirty();
             s.box->x += 30;
             s.text->set_text("altro");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that no change carries over into the next.
        Scene scene;
        EXPECT_TRUE(scene.stage.take_dirty());  // the first frame
        EXPECT_FALSE(scene.stage.take_dirty());
        c.apply(scene);
        EXPECT_EQ(scene.stage.take_dirty(), c.draws);
        EXPECT_FALSE(scene.stage.take_dirty());  // one frame for one change
    }
}

TEST(Redraw, AFrameAskedForIsDrawnThoughNothingChanged) {
    // A window that lost its pixels asks for them again.
    Scene scene;
    scene.stage.take_dirty();
    // The tree is unchanged, so only the request can make the next call true; that call uses it
    // up.
    scene.stage.mark_dirty();
    EXPECT_TRUE(scene.stage.take_dirty());
    EXPECT_FALSE(scene.stage.take_dirty());
}

}  // namespace
