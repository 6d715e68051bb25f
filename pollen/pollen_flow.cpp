/*
 * Ties the four pollen screens to the app's registry and exposes their state to scripts.
 * Registration pairs each plan with a factory, and the factories hand the same choice object to
 * the screens they make, so what one screen sets the next one reads. The board's factory also
 * notes the board's address, through which the report values are read. Factories and readers
 * capture the flow itself, so it must outlive the registry's use of them.
 */
#include "pollen/pollen_flow.h"

#include "appkit/screen_ids.h"
#include "pollen/board_screen.h"
#include "pollen/locator_screen.h"
#include "pollen/mode_choice_screen.h"
#include "pollen/region_map_screen.h"

namespace pollen {

namespace screen = appkit::screen;
using appkit::joined;
using appkit::optional_json;
using appkit::question_screens;

const std::vector<appkit::ScreenPlan>& screen_plans() {
    // Built on the first call and kept for the run, so references to the plans stay valid. The id
    // lists differ from screen to screen (kPollini's has neither kScelta nor kLocazione), so they
    // can't be folded into one.
    static const std::vector<appkit::ScreenPlan> plans = {
        {screen::kScelta,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kZona,
                 screen::kValuta2, screen::kNotifica, screen::kEtichetta, screen::kPollini,
                 screen::kManuale, screen::kPrivacy, screen::kLocazione})},
        {screen::kPollini,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kZona,
                 screen::kValuta2, screen::kNotifica, screen::kEtichetta, screen::kManuale})},
        {screen::kLocazione,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kInfo, screen::kZona, screen::kNotifica,
                 screen::kEtichetta, screen::kPollini, screen::kScelta, screen::kManuale})},
        {screen::kManuale,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kInfo, screen::kZona, screen::kNotifica,
                 screen::kEtichetta, screen::kPollini, screen::kScelta, screen::kLocazione})},
    };
    return plans;
}

void PollenFlow::register_into(appkit::Registry& registry) {
    const auto& plans = screen_plans();
    auto& screens = registry.screens;
    // Plans are picked by position: the order in screen_plans() must match these four factories,
    // or a screen is registered under another's plan.
    screens.add(plans.at(0), [this] { return std::make_unique<ModeChoiceScreen>(ctx_, choice_); });
    screens.add(plans.at(1), [this] { return std::make_unique<RegionMapScreen>(ctx_, choice_); });
    screens.add(plans.at(2), [this] { return std::make_unique<LocatorScreen>(ctx_, choice_); });
    screens.add(plans.at(3), [this] {
        auto board = std::make_unique<BoardScreen>(ctx_, choice_);
        // Noted before the return gives the board's ownership away; the flow only looks at it
        // through this pointer.
        board_ = board.get();
        return board;
    });
    add_script_values(registry.values);
}

void PollenFlow::add_script_values(appkit::ScriptValues& values) {
    values.add("scelta", [this] {
        // Map reads as 0 and Position as 1, while null means that no mode has been chosen yet.
        return choice_.mode ? nlohmann::json(static_cast<int>(*choice_.mode))
                            : nlohmann::json(nullptr);
    });
    // The region, as the screens before the board set it: a text, or null for unset.
    for (auto [name, field] : {std::pair{"regione_scelta", &PollenChoice::region_name},
                               std::pair{"sigla_regione", &PollenChoice::region_code}}) {
        // Refers to the field inside choice_, not to a copy, so the reader that captures it sees
        // whatever a screen has set since registration.
        auto& target = choice_.*field;
        values.add(
            name, [&target] { return optional_json(target); },
            appkit::optional_text_writer(name, target));
    }
    // The report of the latest good reply, as the board holds it: the week, the locality, and for
    // each taxon its name followed by _valore, _livello or _trend.
    auto report = [this]() -> const PollenReport& {
        // The lambda returns a reference, so the empty report used before the board exists must
        // outlive the call.
        static const PollenReport none;
        return board_ ? board_->report() : none;
    };
    values.add("settimana", [report] { return optional_json(report().settimana); });
    values.add("localita", [report] { return optional_json(report().localita); });
    // Adds 11 x 3 = 33 values. Each reader keeps its own k and calls report() when it is read, so
    // a board made after registration is still found.
    for (size_t k = 0; k < kTaxa; ++k) {
        const std::string stem = kTaxonNames[k];
        values.add(stem + "_valore", [report, k] { return optional_json(report().valore[k]); });
        values.add(stem + "_livello", [report, k] { return optional_json(report().livello[k]); });
        values.add(stem + "_trend", [report, k] { return optional_json(report().trend[k]); });
    }
}

}  // namespace pollen
