// The therapy list's build, entry, rows, deletion and exit.
#include "reminders/therapy_list_screen.h"

#include "appkit/frame.h"
#include "reminders/moves.h"
#include "reminders/therapy_rows.h"

namespace reminders {

using namespace platform;

namespace {
constexpr float kListTop = 50;
constexpr float kListWidth = 320;
constexpr float kListHeight = 410;
constexpr float kAddSize = 30;
}  // namespace

void TherapyListScreen::build(Group& view) {
    view_ = &view;
    appkit::add_generic_background(ctx_, view);
    appkit::add_title_bar(ctx_, view, "Memo Terapia");
    auto add = view.add(
        std::make_shared<ImageButton>("assets/piu.png", "assets/piu_over.png", kAddSize, kAddSize));
    add->id = "add_ora";
    add->set_top_left(ctx_.rt.display.content_width() - kAddSize - 8, (44 - kAddSize) / 2);
    add->on_click = [this] { add_pressed(); };
}

void TherapyListScreen::enter() {
    // The discard list has run; the records are read afresh, in stored order.
    shared_.records = ctx_.db ? ctx_.db->read_therapies() : std::vector<data::TherapyRow>{};
    const auto count = static_cast<int>(shared_.records.size());
    if (count >= 1) shared_.counted = count;

    ListView::Style style;
    style.row_height = kTherapyRowHeight;
    style.fill = kTherapyRowFill;
    style.pressed_fill = kTherapyRowFill;
    style.separator = kTherapyRowSeparator;
    style.scroll_bar = true;
    style.mask = "assets/mask_archivio_.png";
    list_ = std::make_shared<ListView>(ctx_.rt.loop, ctx_.rt.clock, kListWidth, kListHeight, style);
    list_->id = "tableView";
    list_->set_top_left(0, kListTop);
    list_->render_row = [this](ListRow& row, size_t index) { render(row, index); };
    view_->insert(list_);
    list_->insert_rows(0, shared_.records.size());
    ctx_.rt.stage.mark_dirty();
}

void TherapyListScreen::render(ListRow& row, size_t index) {
    const auto& recs = shared_.records;
    if (index >= recs.size()) return;
    auto del = fill_therapy_row(ctx_.rt.display, row, recs[index]);
    std::weak_ptr<Node> weak = row.weak_from_this();
    del->on_click = [this, weak] {
        auto node = weak.lock();
        if (auto* r = dynamic_cast<ListRow*>(node.get())) delete_therapy(r->index());
    };
}

void TherapyListScreen::add_pressed() {
    ctx_.play(ctx_.sounds.button);
    if (shared_.counted > kMostTherapies - 1) {
        ctx_.rt.alerts.show(kTherapyLimitTitle, kTherapyLimitMessage);
        return;
    }
    go(ctx_, kOpenNewReminder);
}

void TherapyListScreen::delete_therapy(size_t index) {
    ctx_.play(ctx_.sounds.button);
    if (index >= shared_.records.size() || !ctx_.db) return;
    // The row goes only with its therapy: a delete the database refused leaves both, and says so.
    if (!ctx_.db->delete_therapy(shared_.records[index].id)) {
        if (auto fault = ctx_.db->take_write_fault())
            ctx_.rt.alerts.show(fault->title, fault->message);
        return;
    }
    list_->remove_row(index);
    // Row n shows record n again, so every delete button deletes the therapy its row shows.
    shared_.records = ctx_.db->read_therapies();
    if (shared_.counted > 0) --shared_.counted;
    // The deleted therapy's reminder goes with it; the others are armed again for their next time.
    reminders_.reload();
    ctx_.rt.stage.mark_dirty();
}

void TherapyListScreen::exit() {
    if (list_) list_->remove_from_parent();
    list_.reset();
    appkit::AppScreen::exit();
}

}  // namespace reminders
