// The label screen `etichetta`, shown over the therapy list in place of the new-reminder screen:
// one text field, focused as the screen comes on so the keyboard is up at once, holding "Inserire
// qui la terapia" until the user changes it. Return and the back button both take the field's text
// as the next therapy's label and show the new-reminder screen again.
#pragma once

#include <memory>

#include "appkit/app_screen.h"
#include "platform/widget/text_field.h"
#include "reminders/therapy_screens_state.h"

namespace reminders {

inline constexpr const char* kFieldStartText = "Inserire qui la terapia";

// The field's height and font size on a device family.
struct FieldLook {
    float height;
    float font_size;
};
FieldLook field_look(bool android);

class LabelScreen final : public appkit::AppScreen {
  public:
    LabelScreen(appkit::AppContext& ctx, TherapyScreensState& shared)
        : appkit::AppScreen(ctx), shared_(shared) {}
    void build(platform::Group& view) override;
    // Gives the field the keyboard; on a view kept from an earlier visit, whose exit took the
    // field away, it makes the field again first.
    void enter() override;
    void exit() override;
    void destroy() override;

  private:
    void add_field();
    void take_label_and_leave();

    TherapyScreensState& shared_;
    platform::Group* view_ = nullptr;
    std::shared_ptr<platform::TextField> field_;
};

}  // namespace reminders
