/*
 * Ties the therapy screens and the reminder state into the app's registry, pairing each screen
 * plan with a factory and adding named values for scripts. The factories hand each screen a
 * reference to the same shared state, so what one screen sets the next one sees. Factories and
 * value readers capture this object and run later, so it must outlive their use.
 */
#include "reminders/therapy_reminders.h"

#include "appkit/screen_ids.h"
#include "reminders/label_screen.h"
#include "reminders/memo_screen.h"
#include "reminders/therapy_list_screen.h"
#include "reminders/therapy_time.h"

namespace reminders {

namespace screen = appkit::screen;
using appkit::joined;
using appkit::question_screens;

const std::vector<appkit::ScreenPlan>& screen_plans() {
    // Built on the first call and kept, so the returned reference stays valid. Order matters:
    // register_into picks plans by position.
    static const std::vector<appkit::ScreenPlan> plans = {
        {screen::kNotifica,
         joined(question_screens(1, 6),
                {screen::kArchivio, screen::kPresentazione, screen::kZona, screen::kValuta,
                 screen::kValuta2, screen::kMemo, screen::kEtichetta, screen::kInfo,
                 screen::kPollini, screen::kScelta, screen::kPrivacy, screen::kLocazione}),
         true},
        {screen::kMemo,
         joined(joined({screen::kEtichetta}, question_screens(1, 6)),
                {screen::kArchivio, screen::kPresentazione, screen::kZona, screen::kValuta,
                 screen::kValuta2, screen::kInfo}),
         true},
        {screen::kEtichetta,
         joined(question_screens(1, 5), {screen::kArchivio, screen::kPresentazione, screen::kZona,
                                         screen::kValuta, screen::kValuta2, screen::kInfo})},
    };
    return plans;
}

void TherapyReminders::register_into(appkit::Registry& registry) {
    const auto& plans = screen_plans();
    registry.screens.add(plans.at(0), [this] {
        return std::make_unique<TherapyListScreen>(ctx_, reminders_, screens_);
    });
    registry.screens.add(
        plans.at(1), [this] { return std::make_unique<MemoScreen>(ctx_, reminders_, screens_); });
    registry.screens.add(plans.at(2),
                         [this] { return std::make_unique<LabelScreen>(ctx_, screens_); });
    add_script_values(registry.values);
}

void TherapyReminders::add_script_values(appkit::ScriptValues& values) {
    using nlohmann::json;
    values.add("tipo_terapia", [this] { return json(screens_.next_label); });
    // Can differ from listRecs: a list entry that finds no records leaves the earlier count
    // standing.
    values.add("max_terapie", [this] { return json(screens_.counted); });
    // The minutes of the latest save as the wheel showed them ("05"); empty before one.
    values.add("min_terapia", [this] {
        return json(screens_.last_saved ? two_digits(screens_.last_saved->minute) : "");
    });
    // The number of the therapy list's records.
    values.add("listRecs", [this] { return json(screens_.records.size()); });
    values.add("badge_count", [this] { return json(reminders_.badge_count()); });
    values.add("notificationId", [this] {
        // A therapy with nothing armed still adds an entry, so positions keep matching the stored
        // order.
        auto out = json::array();
        for (const auto& handle : reminders_.therapy_handles())
            out.push_back(appkit::optional_json(handle));
        return out;
    });
    values.add("notifica_4sett",
               [this] { return appkit::optional_json(reminders_.retest_handle()); });
    // Reloading computes one delay per valid row in turn, so this holds the last row's, not the
    // soonest: 600 then 3600 leaves 3600.
    values.add("seg_reg", [this] { return json(reminders_.last_delay()); });
}

}  // namespace reminders
