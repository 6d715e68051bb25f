// Display objects: a tree of groups, images, gradient rectangles and texts, positioned in content
// units. Each node has a position (of its anchor point, in its parent's coordinates), a size, an
// anchor (0..1 of its size), a scale, an alpha and a visibility; any node may listen to touches and
// taps, and the focused node to keys and text. Children are drawn in order, so the last child is
// the frontmost.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/keyboard.h"
#include "platform/display/painter.h"
#include "platform/display/touch.h"

namespace platform {

class Group;

class Node : public std::enable_shared_from_this<Node> {
  public:
    virtual ~Node() = default;

    std::string id;
    float x = 0, y = 0;
    float width = 0, height = 0;
    float anchor_x = 0.5f, anchor_y = 0.5f;
    float x_scale = 1, y_scale = 1;
    float alpha = 1;
    bool visible = true;

    // Return true to take the touch: the node then gets the rest of its phases.
    std::function<bool(const TouchEvent&)> on_touch;
    std::function<bool(const TapEvent&)> on_tap;
    // Asked when a finger that some descendant owns moves; returning true takes the touch over
    // (the descendant gets Cancelled). Scroll areas use it to scroll from a button inside them.
    std::function<bool(const TouchEvent&)> on_intercept;
    // Keyboard input, for the node that has the focus (Stage::focus). on_key returns true when it
    // used the key; a key it leaves goes on to the simulator's shortcuts.
    std::function<bool(const KeyEvent&)> on_key;
    std::function<void(const TextEvent&)> on_text;
    std::function<void(const EditingEvent&)> on_editing;
    // Told when the node gains (true) or loses (false) the focus.
    std::function<void(bool focused)> on_focus;

    virtual std::string_view type() const = 0;
    virtual std::optional<std::string> text_value() const { return std::nullopt; }
    virtual std::optional<std::string> image_path() const { return std::nullopt; }
    // Whether a control with a selected state (a check box, a radio button) is selected; nothing
    // for objects without one.
    virtual std::optional<bool> selected_state() const { return std::nullopt; }
    virtual void draw(Painter& painter, const Transform& world) const = 0;
    virtual Group* as_group() { return nullptr; }

    Group* parent() const { return parent_; }
    void remove_from_parent();

    void set_top_left(float left, float top) {
        anchor_x = 0;
        anchor_y = 0;
        x = left;
        y = top;
    }

    // Bounds in the node's own coordinates, before its position and scale.
    virtual Rect local_bounds() const {
        return {-anchor_x * width, -anchor_y * height, width, height};
    }
    // The transform of the node's own coordinates into the world, with its alpha.
    Transform world_transform() const;
    Rect world_bounds() const { return world_transform().map(local_bounds()); }
    // Shown: this node and every ancestor visible and not transparent.
    bool shown() const;

  private:
    friend class Group;
    Group* parent_ = nullptr;
};

using NodePtr = std::shared_ptr<Node>;

class Group : public Node {
  public:
    Group() {
        anchor_x = 0;
        anchor_y = 0;
    }
    // Children that outlive their group (held elsewhere) are left without a parent.
    ~Group() override;
    std::string_view type() const override { return "group"; }
    Group* as_group() override { return this; }
    void draw(Painter& painter, const Transform& world) const override;

    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> child) {
        insert(child);
        return child;
    }
    void insert(const NodePtr& child);
    void insert_at(size_t index, const NodePtr& child);
    void remove(Node* child);
    void clear();
    const std::vector<NodePtr>& children() const { return children_; }

    // A group with a size of its own (width and height > 0) has those bounds; otherwise its
    // bounds enclose its children.
    Rect local_bounds() const override;
    // Children are drawn and hit only inside this rectangle of the group's coordinates.
    std::optional<Rect> clip;
    // Children are drawn through this mask, and hit only inside its area.
    std::optional<Mask> mask;

  private:
    // The children, inside the clip (once for each part of the mask the painter asks for).
    void draw_children(Painter& painter, const Transform& world) const;

    std::vector<NodePtr> children_;
};

class Image : public Node {
  public:
    Image(std::string path, float w, float h) : path_(std::move(path)) {
        width = w;
        height = h;
    }
    std::string_view type() const override { return "image"; }
    std::optional<std::string> image_path() const override { return path_; }
    const std::string& path() const { return path_; }
    void draw(Painter& painter, const Transform& world) const override;

  private:
    std::string path_;
};

class GradientRect : public Node {
  public:
    GradientRect(float w, float h, Color top, Color bottom) : top_(top), bottom_(bottom) {
        width = w;
        height = h;
    }
    std::string_view type() const override { return "rect"; }
    void draw(Painter& painter, const Transform& world) const override;

  private:
    Color top_, bottom_;
};

// A text in one style, broken into lines no wider than its wrap width (0: only at line breaks) and
// sized to them. Its content may change after it is made: set_text measures and wraps it again,
// keeping its position and anchor (a centred clock stays centred), and it draws the new content.
// With a fitting width (> 0), a line wider than it is drawn cut at a character's boundary and
// ended by an ellipsis, the two together no wider than it, and the text is as wide as its widest
// line drawn; text_value stays the whole text.
class Text : public Node {
  public:
    Text(std::string text, TextStyle style, float wrap_width, bool embossed, TextMeasurer& measurer,
         float fit_width = 0);
    std::string_view type() const override { return embossed_ ? "embossed-text" : "text"; }
    std::optional<std::string> text_value() const override { return text_; }
    void draw(Painter& painter, const Transform& world) const override;
    const TextStyle& style() const { return style_; }
    const std::string& text() const { return text_; }
    size_t line_count() const { return lines_.size(); }

    // New content, measured and wrapped as when the text was made. Returns true when it changed.
    bool set_text(std::string text);
    // The same content measured and wrapped again, for a measurer that now measures some
    // characters otherwise (a font face that arrived late). Returns true when its lines or size
    // changed.
    bool measure_again();
    float fit_width() const { return fit_width_; }
    // The lines as they are drawn (cut and ended by the ellipsis where they do not fit).
    std::vector<std::string> drawn_lines() const;

  private:
    struct Line {
        std::string text;
        float width;
    };
    void layout();

    std::string text_;
    TextStyle style_;
    float wrap_width_;
    float fit_width_;
    bool embossed_;
    TextMeasurer& measurer_;
    std::vector<Line> lines_;
    float line_height_ = 0;
};

}  // namespace platform
