// The radio-button kit: themed radio buttons created and destroyed by identifier, each one in an
// exclusive group (selecting one clears the others of its group), with an initial state, an
// optional caption to the right of the disc (aligned left) and an action that runs as the finger
// lands. The kit is loaded once with its visual theme and a drawing scale (0.5 on tablets); every
// button it makes is drawn at the theme's size times that scale, centred where its creator says,
// and takes touches over at least the theme's smallest target around its disc, over its caption,
// over the width its creator gives it and over any area its creator names (an answer that a
// picture draws beside it): a hit area of its own, while its bounds stay what it draws.
//
// Use:
//     kit.load({"assets/radio_off.png", "assets/radio_on.png", 36}, 1.0);
//     kit.create(view, {"dom_1A", "RadioGroup1", 46, 245, false, "", [] { ... }});
//     spec.width = 250;                        // touches across 250 units from the disc's left
//     spec.touch_area = Rect{16, 224, 288, 42};  // and over the answer drawn beside it
//     kit.find("dom_1A")->selected();
//     kit.destroy("dom_1A");
//
// Identifiers are unique among the living buttons: creating a button under an identifier that is
// still alive is a programming error, which a debug build stops on (a release build destroys the
// older button first, so two never live at once).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/display.h"
#include "platform/display/hit_area.h"
#include "platform/display/node.h"
#include "platform/widget/button_behavior.h"

namespace platform {

struct RadioTheme {
    std::string off_image;  // the unselected look
    std::string on_image;   // the selected look
    float size = 36;        // side of the disc at scale 1, in content units
    // The caption, to the right of the disc, left-aligned; its size is scaled with the disc.
    TextStyle caption{FontStyle::Regular, 14, Color{0x1B, 0x2A, 0x41, 255}, TextAlign::Left};
    float caption_gap = 8;
    // The least a finger has to hit, in content units, however small the disc is drawn: the
    // button's bounds grow around the disc to this square (a disc drawn 18 units wide on a
    // phone's 1136-pixel screen would be a target under 3 mm).
    float min_touch = 44;
};

struct RadioSpec {
    std::string id;
    std::string group;      // buttons of the same group exclude each other
    float x = 0, y = 0;     // the disc's centre, in the parent's coordinates
    bool selected = false;  // the initial state
    std::string caption;    // empty: no caption
    // Runs as the finger lands, once the group shows the new selection.
    std::function<void()> on_press;
    // The button's width with its caption, from the disc's left edge: the caption's field takes
    // touches over that width, drawn or not (an empty caption beside a picture's text). 0: only
    // what is drawn.
    float width = 0;
    // A further area that takes the button's touches, in the parent's coordinates.
    std::optional<Rect> touch_area = std::nullopt;
};

class RadioKit;

class RadioButton : public Group, public HitArea {
  public:
    std::string_view type() const override { return "radio"; }
    std::optional<std::string> text_value() const override {
        return caption_.empty() ? std::nullopt : std::optional(caption_);
    }
    std::optional<bool> selected_state() const override { return selected_; }
    // The target around the disc, the caption and its field, and the creator's area.
    Rect hit_bounds() const override { return hit_; }

    bool selected() const { return selected_; }
    const std::string& group() const { return group_; }
    // Presses the button as a finger would.
    void press() { behavior_->click(); }

  private:
    friend class RadioKit;
    RadioButton() = default;
    void show_selected(bool selected);

    RadioKit* kit_ = nullptr;  // cleared when the kit goes first
    std::string group_;
    std::string caption_;
    bool selected_ = false;
    Rect hit_;
    std::shared_ptr<Image> off_, on_;
    std::shared_ptr<ButtonBehavior> behavior_;
    std::function<void()> on_press_;
};

class RadioKit {
  public:
    explicit RadioKit(const Display& display) : display_(display) {}
    ~RadioKit();
    RadioKit(const RadioKit&) = delete;
    RadioKit& operator=(const RadioKit&) = delete;

    // The visual theme and the drawing scale; buttons made afterwards use them.
    void load(RadioTheme theme, double scale);
    bool loaded() const { return loaded_; }
    double scale() const { return scale_; }
    // The side of a button's disc as drawn, in content units.
    float disc_size() const { return theme_.size * static_cast<float>(scale_); }

    // Makes a button and adds it to `parent` (in front of its other children).
    std::shared_ptr<RadioButton> create(Group& parent, RadioSpec spec);
    // The living button of that identifier, or null.
    RadioButton* find(const std::string& id) const;
    // Takes the button off the display and forgets it; false when no button has that identifier.
    bool destroy(const std::string& id);
    // Selects the button and clears the others of its group, without running any action.
    void select(RadioButton& button);
    // How many buttons are alive.
    size_t count() const { return buttons_.size(); }

  private:
    const Display& display_;
    RadioTheme theme_;
    double scale_ = 1;
    bool loaded_ = false;
    std::map<std::string, std::shared_ptr<RadioButton>> buttons_;
};

}  // namespace platform
