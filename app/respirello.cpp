#include "app/respirello.h"

#include <map>

#include "app/info_screen.h"
#include "app/push_handler.h"
#include "app/scroll_page_screen.h"
#include "app/tab_bar.h"
#include "app/valuta_screen.h"
#include "appkit/device_rules.h"
#include "appkit/screen_names.h"
#include "platform/core/clock.h"
#include "pollen/board_screen.h"
#include "pollen/locator_screen.h"
#include "pollen/mode_choice_screen.h"
#include "pollen/region_map_screen.h"
#include "pollen/settings.h"
#include "reminders/reminders.h"
#include "selftest/question_screen.h"
#include "selftest/zona_screen.h"

namespace app {

using namespace appkit;
using namespace platform;

namespace {
template <class T>
nlohmann::json optional_json(const std::optional<T>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
}

nlohmann::json handles_json(const std::vector<std::optional<uint64_t>>& handles) {
    auto out = nlohmann::json::array();
    for (const auto& h : handles) out.push_back(optional_json(h));
    return out;
}
}  // namespace

const std::vector<SettingRule>& setting_rules() {
    static const std::vector<SettingRule> rules = {
        {"push_app_id", "a UUID in its 36-character form",
         [](const std::string& v) { return is_uuid(v); }},
        {"push_sender_id", "a 12-digit project number",
         [](const std::string& v) { return is_digits(v, 12); }},
    };
    static const std::vector<SettingRule> all = [] {
        auto out = rules;
        for (const auto& r : pollen::setting_rules()) out.push_back(r);
        return out;
    }();
    return all;
}

Respirello::Respirello(Runtime& rt)
    : ctx_{rt, AppState{}, nullptr, Sounds{}},
      reminders_(std::make_unique<reminders::Reminders>(ctx_)) {}

Respirello::~Respirello() = default;

void Respirello::start() {
    auto& rt = ctx_.rt;
    // 1. The push client, with the handler of received messages.
    rt.push.init(rt.settings.get("push_app_id"), rt.settings.get("push_sender_id"),
                 [this](const std::string& text, const std::optional<nlohmann::json>& data,
                        bool foreground) { DidReceiveRemoteNotification(text, data, foreground); });
    // 2. Console lines are written at once: the platform's console is unbuffered.
    // 3. No status bar, a black background.
    rt.hide_status_bar();
    rt.set_background(Color{0, 0, 0, 255});
    // 4. The screen in pixels.
    const auto& m = rt.display.metrics();
    ctx_.trace("Altezza :", std::to_string(m.pixel_height));
    ctx_.trace("Larghezza :", std::to_string(m.pixel_width));
    // 5.-6. The app-wide state.
    ctx_.state = AppState{};
    ctx_.state.delta_height = delta_height_for({m.pixel_width, m.pixel_height});
    // 7. The device class.
    DeviceClass dc = device_class_for(m.content_width, m.content_height, m.screen_origin_x,
                                      m.screen_origin_y, m.content_scale_x, m.content_scale_y);
    ctx_.state.isTablet = dc.isTablet;
    ctx_.state.GUIScale = dc.GUIScale;
    // 8. The radio-button kit with its theme, drawn at the device's scale; the screens and the
    // sounds.
    rt.radios.load({"assets/radio_off.png", "assets/radio_on.png", 36}, ctx_.state.GUIScale);
    register_screens();
    ctx_.sounds.tick = rt.audio.load("assets/snd_slidertick.mp3");
    ctx_.sounds.button = rt.audio.load("assets/snd_button.mp3");
    ctx_.sounds.release = rt.audio.load("assets/snd_release.mp3");
    // 9. The database, seeded on the first start.
    open_database();
    // 10. Closing the database when the app exits.
    rt.on_system_event([this](SystemEvent ev) {
        if (ev == SystemEvent::ApplicationExit && ctx_.db) ctx_.db->close();
    });
    // 11.-12. The privacy flag decides between the gate and the app.
    read_privacy_flag();
    if (ctx_.state.letto_tot == "nonletto") {
        gate_ = std::make_unique<PrivacyGate>(ctx_, [this] { enter_app(); });
        gate_->build();
        return;
    }
    enter_app();
}

void Respirello::register_screens() {
    auto& scenes = ctx_.rt.scenes;
    for (const auto& name : screen_names()) scenes.register_screen(name, nullptr);
    scenes.register_screen("info",
                           [this] { return std::make_unique<InfoScreen>(ctx_, *reminders_); });
    scenes.register_screen("presentazione", [this] {
        return std::make_unique<ScrollPageScreen>(ctx_, presentazione_page());
    });
    scenes.register_screen(
        "privacy", [this] { return std::make_unique<ScrollPageScreen>(ctx_, privacy_page()); });
    scenes.register_screen(
        "valuta", [this] { return std::make_unique<RiskPageScreen>(ctx_, valuta_page()); });
    scenes.register_screen(
        "valuta2", [this] { return std::make_unique<RiskPageScreen>(ctx_, valuta2_page()); });
    for (const auto& question : selftest::questions())
        scenes.register_screen(question.name, [this, &question] {
            return std::make_unique<selftest::QuestionScreen>(ctx_, question);
        });
    scenes.register_screen(
        "zona", [this] { return std::make_unique<selftest::ZonaScreen>(ctx_, *reminders_); });
    scenes.register_screen("manuale",
                           [this] { return std::make_unique<pollen::BoardScreen>(ctx_); });
    scenes.register_screen("scelta",
                           [this] { return std::make_unique<pollen::ModeChoiceScreen>(ctx_); });
    scenes.register_screen("pollini",
                           [this] { return std::make_unique<pollen::RegionMapScreen>(ctx_); });
    scenes.register_screen("locazione",
                           [this] { return std::make_unique<pollen::LocatorScreen>(ctx_); });
    scenes.on_missing = [this](const std::string& name) {
        ctx_.print("Schermata non disponibile in questa versione: " + name);
    };
}

void Respirello::open_database() {
    auto& rt = ctx_.rt;
    auto opened = data::Database::open(rt.folders.documents, rt.folders.resources,
                                       format_local_stamp(rt.clock.now_seconds()));
    ctx_.db = std::move(opened.db);
    if (ctx_.db) ctx_.state.gameDB = ctx_.db->path();
    for (const auto& fault : opened.faults) rt.alerts.show(fault.title, fault.message);
}

void Respirello::read_privacy_flag() {
    std::string flag;
    if (ctx_.db) {
        for (const auto& zona : ctx_.db->read_privacy_flags()) {
            ctx_.trace("y ZONA", zona);
            flag = zona;  // the last row read wins
        }
    }
    ctx_.state.letto_tot = flag;
    ctx_.trace("ZONA", flag);
}

void Respirello::enter_app() {
    tab_bar_ = build_tab_bar(ctx_);
    ctx_.print("Finito Main");
    ctx_.rt.scenes.show("info");
}

void Respirello::DidReceiveRemoteNotification(const std::string& text,
                                              const std::optional<nlohmann::json>& data,
                                              bool /*foreground*/) {
    if (auto alert = alert_for_push(text, data)) ctx_.rt.alerts.show(alert->title, alert->message);
}

std::optional<std::string> Respirello::run_sql(const std::string& statement, std::string* error) {
    if (!ctx_.db) {
        *error = "no database open";
        return std::nullopt;
    }
    return ctx_.db->run_for_script(statement, error);
}

std::optional<nlohmann::json> Respirello::state(const std::string& name) const {
    using Getter = nlohmann::json (*)(const Respirello&);
    // The app-wide values a script may read, by their names.
    static const std::map<std::string, Getter> getters = {
        {"delta_height",
         [](const Respirello& a) { return nlohmann::json(a.ctx_.state.delta_height); }},
        {"scelta", [](const Respirello& a) { return optional_json(a.ctx_.state.scelta); }},
        {"risposta", [](const Respirello& a) { return optional_json(a.ctx_.state.risposta); }},
        {"totale", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.totale); }},
        {"tipo_terapia",
         [](const Respirello& a) { return nlohmann::json(a.ctx_.state.tipo_terapia); }},
        {"max_terapie",
         [](const Respirello& a) { return nlohmann::json(a.ctx_.state.max_terapie); }},
        {"accetto_", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.accetto_); }},
        {"accetto", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.accetto); }},
        {"isTablet", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.isTablet); }},
        {"GUIScale", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.GUIScale); }},
        {"gameDB", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.gameDB); }},
        {"letto_tot", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.letto_tot); }},
        {"delta_view", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.delta_view); }},
        {"badge_count",
         [](const Respirello& a) { return nlohmann::json(a.ctx_.state.badge_count); }},
        {"notificationId",
         [](const Respirello& a) { return handles_json(a.ctx_.state.notificationId); }},
        {"notifica_4sett",
         [](const Respirello& a) { return optional_json(a.ctx_.state.notifica_4sett); }},
        {"seg_reg", [](const Respirello& a) { return nlohmann::json(a.ctx_.state.seg_reg); }},
        // The selected tab, from 1; null before the tab bar exists.
        {"tab",
         [](const Respirello& a) {
             return a.tab_bar_ ? nlohmann::json(a.tab_bar_->selected() + 1)
                               : nlohmann::json(nullptr);
         }},
    };
    auto it = getters.find(name);
    if (it != getters.end()) return it->second(*this);
    return pollen_state(name);
}

std::optional<nlohmann::json> Respirello::pollen_state(const std::string& name) const {
    const auto& s = ctx_.state;
    if (name == "regione_scelta") return optional_json(s.regione_scelta);
    if (name == "sigla_regione") return optional_json(s.sigla_regione);
    const auto& report = s.pollen;
    if (name == "settimana") return optional_json(report.settimana);
    if (name == "localita") return optional_json(report.localita);
    // The 33 taxon variables: a taxon's name, then _valore, _livello or _trend.
    for (size_t k = 0; k < kTaxa; ++k) {
        const std::string stem = kTaxonNames[k];
        if (name == stem + "_valore") return optional_json(report.valore[k]);
        if (name == stem + "_livello") return optional_json(report.livello[k]);
        if (name == stem + "_trend") return optional_json(report.trend[k]);
    }
    return std::nullopt;
}

std::optional<std::string> Respirello::set_state(const std::string& name,
                                                 const nlohmann::json& value) {
    // The region, as the screens before the board set it: a text, or null for unset.
    std::optional<std::string>* region = name == "regione_scelta"  ? &ctx_.state.regione_scelta
                                         : name == "sigla_regione" ? &ctx_.state.sigla_regione
                                                                   : nullptr;
    if (!region)
        return "a state value a script may set (regione_scelta, sigla_regione), found " + name;
    if (value.is_null()) {
        region->reset();
    } else if (value.is_string() && value.get<std::string>().size() <= 256) {
        *region = value.get<std::string>();
    } else {
        return name + " as a text of at most 256 bytes or null, found " + value.dump();
    }
    return std::nullopt;
}

}  // namespace app
