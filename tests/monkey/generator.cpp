#include "generator.h"

#include <functional>

#include "app/respirello.h"
#include "platform/automation/arguments.h"
#include "screen_actions.h"

namespace monkey {

namespace {

using Rng = std::mt19937_64;

int64_t between(Rng& rng, int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

bool chance(Rng& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}

template <class T>
const T& pick(Rng& rng, const std::vector<T>& v) {
    return v[static_cast<size_t>(between(rng, 0, static_cast<int64_t>(v.size()) - 1))];
}

// A quoted script string: the driver reads \" and \\ inside.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string point(Rng& rng, Session& s) {
    const auto& m = s.host().runtime().display.metrics();
    return "at=" + std::to_string(between(rng, 0, static_cast<int64_t>(m.content_width) - 1)) +
           "," + std::to_string(between(rng, 0, static_cast<int64_t>(m.content_height) - 1));
}

// Selectors of what is in the display tree and shown: object ids and texts.
std::vector<std::string> shown_controls(Session& s) {
    std::vector<std::string> out;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& n) {
        if (n.value("visible", false)) {
            if (n["id"].is_string()) {
                std::string id = n["id"];
                if (!platform::selector_fault(id)) out.push_back(id);
            }
            if (n["text"].is_string() &&
                n["type"].get<std::string>().find("text") != std::string::npos) {
                std::string t = n["text"];
                if (t.find_first_of("\"\\\n") == std::string::npos && platform::valid_utf8(t))
                    out.push_back("text=\"" + t + "\"");
            }
        }
        for (const auto& k : n["children"]) visit(k);
    };
    visit(s.driver().dump());
    return out;
}

// Somewhere to put a finger: a visible control when nothing is moving (input on a named control
// during a transition is refused), else a point.
std::string target(Rng& rng, Session& s) {
    if (!s.driver().input_blocked() && chance(rng, 0.7)) {
        // Any of them alike, but only one the driver finds as the selector names it (a text
        // inside a clipped area may be in the tree and yet nowhere on screen): drawn until one is.
        auto controls = shown_controls(s);
        while (!controls.empty()) {
            auto i =
                static_cast<size_t>(between(rng, 0, static_cast<int64_t>(controls.size()) - 1));
            if (!s.driver().find(controls[i]).empty()) return controls[i];
            controls[i] = controls.back();
            controls.pop_back();
        }
    }
    return point(rng, s);
}

std::string wait_line(Rng& rng) {
    int64_t ms;
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    if (r < 0.4)
        ms = between(rng, 0, 60);
    else if (r < 0.8)
        ms = between(rng, 60, 800);
    else if (r < 0.97)
        ms = between(rng, 800, 10'000);
    else
        ms = between(rng, 3'600'000, 3LL * 24 * 3'600'000);  // hours to days
    return "wait " + std::to_string(ms);
}

std::string push_line(Rng& rng) {
    static const std::vector<std::string> texts = {
        "Oggi la concentrazione di pollini è alta.",
        "",
        std::string(600, 'a'),
        "\xff\xfe non UTF-8",
        "Promemoria \"citato\" \\ con barre",
        "Nuovi contenuti disponibili nella pagina informativa.",
    };
    static const std::vector<std::string> data = {
        "null",
        "{}",
        R"({"scene":"info"})",
        R"({"scene":"presentazione"})",
        R"({"scene":"nessuna"})",
        R"({"actionSelected":"apri"})",
        R"({"discount":"10"})",
        R"([[[[[[[[[[1]]]]]]]]]])",
        R"({"scene":5,"badge":-1})",
    };
    return "push " + quoted(pick(rng, texts)) + " " + pick(rng, data);
}

}  // namespace

std::vector<std::string> next_event(Rng& rng, Session& s) {
    if (!s.host().running())
        return {"restart " + std::to_string(between(rng, 0, int64_t{5} * 86'400'000))};
    // Some of the events touch what the screen shown is for; the rest land anywhere.
    if (chance(rng, 0.4)) {
        auto lines = screen_action(rng, s);
        if (!lines.empty()) return lines;
    }
    const int r = static_cast<int>(between(rng, 0, 999));
    if (r < 300) return {"tap " + target(rng, s)};
    if (r < 360) return {"double-tap " + target(rng, s)};
    if (r < 420) {
        return {"press " + target(rng, s), "wait " + std::to_string(between(rng, 0, 1500)),
                "release"};
    }
    if (r < 520) {
        // Drags, and flings: long and fast.
        int64_t reach = chance(rng, 0.3) ? 1500 : 300;
        return {"drag " + target(rng, s) + " " + std::to_string(between(rng, -reach, reach)) + " " +
                std::to_string(between(rng, -reach, reach))};
    }
    if (r < 760) return {wait_line(rng)};
    if (r < 790) return {"wait-idle"};
    if (r < 830) return {push_line(rng)};
    if (r < 860) return {"try deliver-next"};
    if (r < 920) return {"try dismiss"};
    if (r < 935)
        return {"restart " +
                std::to_string(chance(rng, 0.5) ? 0 : between(rng, 0, int64_t{5} * 86'400'000))};
    if (r < 940) return {"quit"};
    if (r < 960) {
        switch (between(rng, 0, 2)) {
            case 0:
                return {"location " + std::to_string(between(rng, 36, 47)) + "." +
                        std::to_string(between(rng, 0, 99)) + " " +
                        std::to_string(between(rng, 6, 18)) + "." +
                        std::to_string(between(rng, 0, 99))};
            case 1:
                return {"location-error"};
            default:
                return {"geocode-error \"kCLErrorNetwork\""};
        }
    }
    if (r < 975) {
        // Typing and editing keys, when something focused takes text.
        auto focused = s.host().runtime().stage.focused();
        if (!focused || !focused->on_text) return {wait_line(rng)};
        static const std::vector<std::string> texts = {"a", "Mattina", "è",
                                                       "🌿", " ",       std::string(300, 'x')};
        static const std::vector<std::string> keys = {"backspace", "left", "right", "return",
                                                      "delete",    "home", "end"};
        if (chance(rng, 0.6)) return {"type " + quoted(pick(rng, texts))};
        return {"key " + pick(rng, keys)};
    }
    // Jumps, once past the privacy gate and while nothing moves: to any screen that exists (as
    // --open does at start-up), or to the pollen board of a region (of a mode of the fixture
    // service, when one answers).
    auto& scenes = s.host().runtime().scenes;
    if (s.driver().input_blocked() || scenes.current().empty()) return {wait_line(rng)};
    if (r < 990 && scenes.available("manuale")) {
        static const std::vector<std::string> regions = {"LOM", "LAZ", "SIC", "VDA", "TAA", "XXX"};
        const auto& codes = s.pollen_modes().empty() ? regions : s.pollen_modes();
        return {"set-state sigla_regione " + quoted(pick(rng, codes)),
                "set-state regione_scelta \"Lombardia\"", "show manuale"};
    }
    std::vector<std::string> screens;
    static const auto plans = app::all_screen_plans();
    for (const auto& plan : plans)
        if (scenes.available(plan.id)) screens.emplace_back(plan.id);
    if (screens.empty()) return {wait_line(rng)};
    return {"show " + pick(rng, screens)};
}

}  // namespace monkey
