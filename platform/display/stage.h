// The stage: the root of the display tree, in layers (screens, the overlay, what lies in front of
// every screen, alerts, the device's own banners), the dispatch of touches and taps to the
// frontmost node that takes them, and the keyboard focus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/composition.h"
#include "platform/display/frame_fingerprint.h"
#include "platform/display/node.h"
#include "platform/display/text_input.h"

namespace platform {

class Stage {
  public:
    Stage();

    Group& root() { return *root_; }
    const Group& root() const { return *root_; }
    Group& screens() { return *screens_; }
    Group& overlay() { return *overlay_; }
    Group& front() { return *front_; }
    Group& alerts() { return *alerts_; }
    // The device's own pictures above the app (a notification banner); touches on them never
    // reach the app.
    Group& system() { return *system_; }

    // Input is dropped while this says so (a transition is running).
    std::function<bool()> input_blocked;

    // One phase of the finger. A touch whose owner is no longer shown (its screen hidden or
    // discarded), has something new in front of it where the finger came down (a modal alert, the
    // notification banner, an overlay) or is cut short by a transition is cancelled: its owner
    // gets Cancelled and the rest of the touch acts on nothing, taps included.
    void touch(TouchPhase phase, float x, float y, int64_t time_ms);
    bool touch_in_progress() const { return down_; }
    // Cancels the touch in progress now if it can no longer act (see touch), and takes the focus
    // from a node no longer shown; the host calls it after each event, so a button that lost its
    // touch stops looking pressed at once.
    void review_touch();

    // The keyboard focus: the node that receives keys, text and compositions. Focusing another
    // node (or nothing) tells the old one on_focus(false), the new one on_focus(true), and ends
    // any text input; a focused node that is no longer shown loses the focus at the next review.
    void focus(const NodePtr& node);
    void blur() { focus(nullptr); }
    NodePtr focused() const;
    // To the focused node; false when there is none or it did not use the key.
    bool key(const KeyEvent& ev);
    bool text(const TextEvent& ev);
    bool editing(const EditingEvent& ev);

    // Asks the device for its keyboard (and input method) while the focused node takes text; the
    // area (content units) is what is being typed into, which the input method keeps clear.
    // Ignored without a focused node; ends when the focus moves or goes. The content is what the
    // node holds, for a device that types into a copy of it (see text_input.h); asking again while
    // text input is on tells the new area and content.
    void start_text_input(const Rect& area, TextInputContent content = {});
    void stop_text_input();
    const std::optional<Rect>& text_input_area() const { return text_input_; }
    const TextInputContent& text_input_content() const { return text_input_content_; }
    // Told each time text input starts (with its area) or stops (nothing): the host passes it on
    // to the backend.
    std::function<void(const std::optional<Rect>& area)> on_text_input;

    // The frontmost shown node under (x, y) that wants touches or taps.
    std::shared_ptr<Node> hit(float x, float y, bool taps) const;
    std::vector<NodePtr> hits(float x, float y, bool taps) const;

    // Asks for the next frame whatever it shows (the window lost its pixels, say).
    void mark_dirty() { dirty_ = true; }
    // The text measurer measures some characters otherwise now (a font face arrived): every text
    // on the stage, shown or not, is measured and wrapped again (Text::measure_again), and the
    // next frame is drawn. Where a text's size was used to place other nodes, they stay where
    // they were until their screen lays them out again.
    void measure_texts_again();
    // Whether a frame must be drawn now: what the tree draws differs from what it drew when this
    // last answered (see frame_fingerprint), or a frame was asked for. A handler that changed
    // nothing drawn (a byte from the network, a timer that found nothing to do) costs no frame.
    bool take_dirty();
    // How the frame take_dirty last looked at is to be composed: while the overlay or the alerts
    // draw anything, the layers behind the backmost of them are drawn from a kept picture (see
    // Composition), keyed by the fingerprint take_dirty took of them; otherwise nothing is kept.
    // The host draws right after take_dirty, with nothing run between.
    const Composition& composition() const { return composition_; }

  private:
    void tap_at(float x, float y, int64_t time_ms);
    // Whether node is on this stage and shown.
    bool on_stage(const Node& node) const;
    // Whether anchor still answers a finger where the touch came down: on the stage, shown, and
    // the frontmost listener there is it, inside it or holding it.
    bool reachable(const Node& anchor) const;
    bool touch_can_act() const;
    void cancel_touch(int64_t time_ms);

    std::shared_ptr<Group> root_, screens_, overlay_, front_, alerts_, system_;
    std::weak_ptr<Node> focused_;
    std::optional<Rect> text_input_;
    TextInputContent text_input_content_;
    std::weak_ptr<Node> owner_;
    // For a touch nobody took: the frontmost tap listener where it came down.
    std::weak_ptr<Node> tap_anchor_;
    bool had_tap_anchor_ = false;
    // What already lay in front of the owner where the touch came down (nodes that declined it).
    std::vector<std::weak_ptr<Node>> in_front_at_start_;
    int64_t last_time_ms_ = 0;
    bool down_ = false;
    bool moved_far_ = false;
    float start_x_ = 0, start_y_ = 0;
    int64_t began_ms_ = 0;
    bool had_owner_ = false;
    // Tap counting: a tap soon after and near the previous one counts one more.
    int64_t last_tap_ms_ = -1'000'000;
    float last_tap_x_ = 0, last_tap_y_ = 0;
    int tap_count_ = 0;
    // What each layer draws, as take_dirty last found it (one print of the whole root when the
    // root is clipped or masked), and the composition that follows from it.
    void fingerprint_layers();
    std::vector<Fingerprint> layer_prints_, drawn_prints_;
    Composition composition_;
    bool dirty_ = true;
};

}  // namespace platform
