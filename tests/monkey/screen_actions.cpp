#include "screen_actions.h"

#include <cstdio>

namespace monkey {

namespace {

using Rng = std::mt19937_64;

int64_t between(Rng& rng, int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

std::string two_digits(int64_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(n));
    return text;
}

// Labels a user may type: plain, accented, quoted, SQL-looking, emoji, empty, very long.
const std::vector<std::string>& labels() {
    static const std::vector<std::string> texts = {"Ventolin",
                                                   "Seretide 2 puff",
                                                   "l'inalatore",
                                                   "\\\"citato\\\"",
                                                   "100% ; DROP TABLE",
                                                   "è già ora 🌿",
                                                   "",
                                                   std::string(200, 'z')};
    return texts;
}

// One touch: the selector that must be visible for it, and how its lines are made.
struct Action {
    std::string needs;
    std::vector<std::string> (*lines)(Rng&, const std::string& needs);
    bool typing = false;  // only while something focused takes text
};

std::vector<std::string> tap(Rng&, const std::string& sel) {
    return {"tap " + sel};
}

// A choice and the step forward at once, so that tests get finished.
std::vector<std::string> answer(Rng& rng, const std::string& sel) {
    return {"tap " + sel, between(rng, 0, 3) ? "tap avanti" : "wait 200"};
}

// The wheel turned to a random hour or minute (each turn is many frames: one column at a time).
std::vector<std::string> pick_time(Rng& rng, const std::string&) {
    if (between(rng, 0, 1)) return {"pick 1 \"" + two_digits(between(rng, 0, 23)) + "\""};
    return {"pick 2 \"" + two_digits(between(rng, 0, 59)) + "\""};
}

std::vector<std::string> type_label(Rng& rng, const std::string&) {
    const auto& texts = labels();
    std::vector<std::string> out;
    // Sometimes the field's own text goes first, character by character.
    if (between(rng, 0, 2) == 0)
        for (int64_t i = between(rng, 1, 30); i > 0; --i) out.push_back("key backspace");
    out.push_back("type \"" + texts[static_cast<size_t>(between(rng, 0, 7))] + "\"");
    if (between(rng, 0, 1)) out.push_back("key return");
    return out;
}

std::vector<std::string> scroll(Rng& rng, const std::string& sel) {
    return {"drag " + sel + " 0 " + std::to_string(between(rng, -600, 600))};
}

// Each screen's controls; a row of the therapy list by its number, among those shown.
const std::vector<std::pair<std::string, std::vector<Action>>>& table() {
    static const std::vector<Action> radio_question = {
        {"dom_1A", answer}, {"dom_1B", answer}, {"avanti", tap}};
    static const std::vector<std::pair<std::string, std::vector<Action>>> t = {
        // The privacy notice before the tabs: read it down, tick the box, go on.
        {"(gate)", {{"informativa", scroll}, {"Checkbox", tap}, {"privacy", tap}}},
        {"autovaluta1", radio_question},
        {"autovaluta2", radio_question},
        {"autovaluta3", radio_question},
        {"autovaluta4", radio_question},
        {"autovaluta5", {{"image=\"assets/SI.png\"", tap}, {"image=\"assets/NO.png\"", tap}}},
        {"autovaluta6", radio_question},
        {"zona", {{"indietro", tap}, {"text=\"Memo terap.\"", tap}}},
        {"notifica",
         {{"add_ora", tap},
          {"add_ora", tap},
          {"row=1/delete", tap},
          {"row=2/delete", tap},
          {"row=3/delete", tap},
          {"row=4/delete", tap},
          {"row=1", tap},
          {"tableView", scroll},
          {"text=\"Autovaluta\"", tap}}},
        {"memo",
         {{"picker", pick_time},
          {"terapia", tap},
          {"image=\"assets/salva.png\"", tap},
          {"image=\"assets/salva.png\"", tap},
          {"image=\"assets/giu.png\"", tap},
          {"archivio", tap}}},
        {"etichetta",
         {{"defaultField", type_label, true}, {"defaultField", tap}, {"indietro", tap}}},
        {"archivio", {{"archivio", scroll}, {"indietro", tap}, {"text=\"Autovaluta\"", tap}}},
        // Elsewhere, the tabs of the screens above.
        {"", {{"text=\"Autovaluta\"", tap}, {"text=\"Memo terap.\"", tap}}},
    };
    return t;
}

}  // namespace

std::vector<std::string> screen_action(Rng& rng, Session& s) {
    if (!s.host().running() || s.driver().input_blocked()) return {};
    // An alert first: nothing behind it takes a touch.
    if (s.host().runtime().alerts.any()) return {"try dismiss"};
    const auto& scenes = s.host().runtime().scenes;
    const std::string shown = scenes.current().empty()   ? "(gate)"
                              : scenes.overlay().empty() ? scenes.current()
                                                         : scenes.overlay();
    const std::vector<Action>* actions = nullptr;
    for (const auto& [screen, list] : table()) {
        if (screen == shown || (screen.empty() && !actions)) actions = &list;
        if (screen == shown) break;
    }
    const auto focused = s.host().runtime().stage.focused();
    const bool takes_text = focused && focused->on_text;
    std::vector<const Action*> possible;
    for (const auto& a : *actions)
        if (!a.typing || takes_text) possible.push_back(&a);
    // Any of them alike, among those whose control is visible: drawn until one is.
    while (!possible.empty()) {
        auto i = static_cast<size_t>(between(rng, 0, static_cast<int64_t>(possible.size()) - 1));
        const Action& a = *possible[i];
        if (!s.driver().find(a.needs).empty()) return a.lines(rng, a.needs);
        possible[i] = possible.back();
        possible.pop_back();
    }
    return {};
}

}  // namespace monkey
