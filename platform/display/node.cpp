/*
 * Keeps the display tree linked, composes transforms down it, draws it through a Painter, and
 * breaks text into lines. Children are owned by their group through shared pointers and point back
 * with a raw parent pointer, so insertion, removal and destruction keep the two in step. Drawing
 * goes down from the root, each group passing a child the world transform that already includes
 * that child's own position, scale and alpha. Text lays its lines out when made or changed and
 * keeps them, so drawing only places lines already measured.
 */
#include "platform/display/node.h"

#include <algorithm>

#include "platform/core/utf8.h"

namespace platform {

void Node::remove_from_parent() {
    // If the parent held the last reference, this node is destroyed before remove returns, so
    // nothing may touch its members afterwards.
    if (parent_) parent_->remove(this);
}

Transform Node::world_transform() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
    // The chain was gathered from the node upwards and is applied from the root down, as an offset
    // is scaled by the ancestors' scales: a parent at x 10 with scale 2 puts a child at x 5 at 10
    // + 5 * 2 = 20.
    Transform t;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        t = t.child((*it)->x, (*it)->y, (*it)->x_scale, (*it)->y_scale, (*it)->alpha);
    return t;
}

bool Node::shown() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible || n->alpha <= 0) return false;
    return true;
}

Group::~Group() {
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(const NodePtr& child) {
    insert_at(children_.size(), child);
}

void Group::insert_at(size_t index, const NodePtr& child) {
    // Detaching first keeps a node in one group at a time, and a later remove from the old group
    // cannot clear the new parent.
    if (child->parent_) child->parent_->remove(child.get());
    child->parent_ = this;
    // Clamped after the removal, which may have shortened this very list: moving the first of
    // three children to index 3 leaves two, so it goes in at 2, the end.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
}

void Group::remove(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const NodePtr& c) { return c.get() == child; });
    // A node that is not a child here keeps whatever parent it has.
    if (it == children_.end()) return;
    NodePtr keep = *it;  // the caller may be running inside the child
    keep->parent_ = nullptr;
    children_.erase(it);
}

void Group::clear() {
    // The list is emptied before the children are released, so the group no longer lists them
    // while they go.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) c->parent_ = nullptr;
}

Rect Group::local_bounds() const {
    if (width > 0 && height > 0) return Node::local_bounds();
    Rect r;
    for (const auto& c : children_) {
        // Only the visible flag counts: a child faded to alpha 0 still widens the bounds, though
        // it is not drawn.
        if (!c->visible) continue;
        Transform t = Transform{}.child(c->x, c->y, c->x_scale, c->y_scale, 1);
        r = r.unite(t.map(c->local_bounds()));
    }
    return r;
}

void Group::draw(Painter& painter, const Transform& world) const {
    if (!mask) {
        draw_children(painter, world);
        return;
    }
    painter.push_mask(mask->image, world.map(mask->area), mask->mode);
    // The children are drawn at least once, then again for as long as the painter asks; each pass
    // pushes and pops its own clip, so the two stay balanced inside the mask.
    do draw_children(painter, world);
    while (painter.next_mask_pass());
    painter.pop_mask();
}

void Group::draw_children(Painter& painter, const Transform& world) const {
    if (clip) painter.push_clip(world.map(*clip));
    for (const auto& c : children_) {
        if (!c->visible || c->alpha <= 0) continue;
        c->draw(painter, world.child(c->x, c->y, c->x_scale, c->y_scale, c->alpha));
    }
    if (clip) painter.pop_clip();
}

void Image::draw(Painter& painter, const Transform& world) const {
    painter.image(path_, world.map(local_bounds()), world.alpha);
}

void GradientRect::draw(Painter& painter, const Transform& world) const {
    painter.gradient(world.map(local_bounds()), top_, bottom_, world.alpha);
}

Text::Text(std::string text, TextStyle style, float wrap_width, bool embossed,
           TextMeasurer& measurer, float fit_width)
    : text_(std::move(text)),
      style_(style),
      wrap_width_(wrap_width),
      fit_width_(fit_width),
      embossed_(embossed),
      measurer_(measurer) {
    // Runs in the body because it needs the style, both widths and the measurer already set.
    layout();
}

bool Text::set_text(std::string text) {
    if (text == text_) return false;
    text_ = std::move(text);
    layout();
    return true;
}

// The old lines are copied first because layout overwrites them; comparing the counts before
// std::equal keeps it from reading past the end of a shorter new list.
bool Text::measure_again() {
    const auto before = lines_;
    const float w = width, h = height;
    layout();
    return w != width || h != height || before.size() != lines_.size() ||
           !std::equal(
               before.begin(), before.end(), lines_.begin(),
               [](const Line& a, const Line& b) { return a.text == b.text && a.width == b.width; });
}

namespace {
// Lines are laid out down to this far below a text's top, as a line is laid out only as far as it
// can be drawn across: no screen shows more, and a text of millions of lines (a label of line
// breaks from a damaged database) would otherwise place each one.
constexpr float kTallestText = 16384;
}  // namespace

void Text::layout() {
    lines_.clear();
    float widest = 0;
    line_height_ = measurer_.line_height(style_);
    // With a line height of 20 this allows 16384 / 20 = 819 whole lines plus one, 820; a height of
    // zero or less allows a single line instead of dividing by it.
    const size_t most_lines =
        line_height_ > 0 ? static_cast<size_t>(kTallestText / line_height_) + 1 : 1;
    // Each line keeps only the start that is laid out: a label of megabytes (a damaged database)
    // is neither measured nor drawn past what any screen shows. text_ stays whole.
    auto add = [&](std::string_view line) {
        if (fit_width_ > 0) {
            // Fitting places only as much of the line as its box holds.
            const LineFit fitted = measurer_.fit(line, style_, fit_width_);
            std::string kept(line.substr(0, fitted.bytes));
            if (fitted.ellipsis) kept += kEllipsis;
            widest = std::max(widest, fitted.width);
            lines_.push_back({std::move(kept), fitted.width});
            return;
        }
        const LineLayout laid = measurer_.lay_out(line, style_);
        widest = std::max(widest, laid.width);
        lines_.push_back({std::string(line.substr(0, laid.bytes)), laid.width});
    };
    if (wrap_width_ > 0) {
        for (const auto& line : wrap_text(text_, style_, wrap_width_, measurer_)) {
            if (lines_.size() == most_lines) break;
            add(line);
        }
    } else {
        // Only at line breaks: the lines are parts of the text, without a copy of each.
        const std::string_view all = text_;
        // A break at the very end still adds an empty line, so "a\n" gives two lines, and an empty
        // text gives one.
        for (size_t start = 0; lines_.size() < most_lines;) {
            const size_t nl = all.find('\n', start);
            add(all.substr(start,
                           nl == std::string_view::npos ? std::string_view::npos : nl - start));
            if (nl == std::string_view::npos) break;
            start = nl + 1;
        }
    }
    // A wrapped text takes the full wrap width even if its lines are narrower, which gives centred
    // and right-aligned lines a fixed box to align in.
    width = wrap_width_ > 0 ? wrap_width_ : widest;
    height = line_height_ * static_cast<float>(std::max<size_t>(1, lines_.size()));
}

std::vector<std::string> Text::drawn_lines() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& line : lines_) out.push_back(line.text);
    return out;
}

void Text::draw(Painter& painter, const Transform& world) const {
    Rect box = local_bounds();
    float top = box.y;
    for (const auto& line : lines_) {
        float left = box.x;
        // In a box 100 wide, a line of 60 starts 20 in when centred and 40 in when aligned right.
        if (style_.align == TextAlign::Center) left = box.x + (box.w - line.width) / 2;
        if (style_.align == TextAlign::Right) left = box.right() - line.width;
        Rect r = world.map(Rect{left, top, line.width, line_height_});
        if (embossed_) {
            // A light edge below and a dark edge above make the text look pressed into the bar.
            TextStyle light = style_;
            light.color = {255, 255, 255, 90};
            TextStyle dark = style_;
            dark.color = {0, 0, 0, 140};
            // Both edges go before the text itself, which covers them except where they stick out.
            // The shift is applied after mapping, so it stays one content unit whatever the node's
            // scale.
            painter.text_line(line.text, dark, Rect{r.x, r.y - 1, r.w, r.h}, world.alpha);
            painter.text_line(line.text, light, Rect{r.x, r.y + 1, r.w, r.h}, world.alpha);
        }
        painter.text_line(line.text, style_, r, world.alpha);
        top += line_height_;
    }
}

LineFit TextMeasurer::fit(std::string_view line, const TextStyle& style, float max_width) {
    const LineLayout whole = lay_out(line, style);
    // A narrow enough width is not sufficient: if lay_out stopped before the end of the line, the
    // rest would go missing without an ellipsis.
    if (whole.bytes == line.size() && whole.width <= max_width)
        return {line.size(), whole.width, false};
    // The characters' boundaries of the start that is laid out, and the widest start of them
    // that fits with the ellipsis.
    std::vector<size_t> bounds{0};
    for (size_t pos = 0; pos < whole.bytes;) {
        decode_character(line, pos);
        bounds.push_back(std::min(pos, whole.bytes));
    }
    // The start and the ellipsis are measured as one string, just as they will be drawn, rather
    // than as two widths added up.
    auto with_ellipsis = [&](size_t bytes) {
        std::string start(line.substr(0, bytes));
        start += kEllipsis;
        return lay_out(start, style).width;
    };
    // When not even the ellipsis fits, the line is drawn empty. Passing this check also
    // establishes that index 0 fits, which the search below starts from.
    if (with_ellipsis(0) > max_width) return {0, 0, false};
    size_t fits = 0, fails = bounds.size();  // indices into bounds
    // Binary search relying on longer starts not being narrower: fits is known to fit, fails is
    // known not to or lies past the end. Five one-byte characters give six bounds; if 3 fits and 4
    // does not, the steps try 3, then 4, and keep 3 bytes.
    while (fails - fits > 1) {
        const size_t mid = fits + (fails - fits) / 2;
        if (with_ellipsis(bounds[mid]) <= max_width)
            fits = mid;
        else
            fails = mid;
    }
    return {bounds[fits], with_ellipsis(bounds[fits]), true};
}

std::vector<std::string> wrap_text(const std::string& text, const TextStyle& style, float max_width,
                                   TextMeasurer& measurer) {
    std::vector<std::string> out;
    size_t start = 0;
    // Equality is allowed so that an empty text, or the part after a final line break, still
    // yields an empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (max_width <= 0) {
            out.push_back(para);
        } else {
            std::string line;
            size_t pos = 0;
            while (pos < para.size()) {
                size_t sp = para.find(' ', pos);
                std::string word =
                    para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                std::string candidate = line;
                // A leading space is dropped because the line is still empty, while doubled spaces
                // within a line survive through an empty word.
                if (!candidate.empty()) candidate += ' ';
                candidate += word;
                // Words are added while they fit: at 10 units a character and a limit of 50, "aa
                // bb cc" keeps "aa bb" at exactly 50 and moves "cc" down. A single word wider than
                // the limit stays whole on its own line, as an empty line is never pushed to make
                // room.
                if (!line.empty() && measurer.line_width(candidate, style) > max_width) {
                    out.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace platform
