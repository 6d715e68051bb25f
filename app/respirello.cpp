#include "app/respirello.h"

#include "app/info_screen.h"
#include "app/push_handler.h"
#include "app/scroll_page_screen.h"
#include "app/tab_bar.h"
#include "app/valuta_screen.h"
#include "appkit/device_rules.h"
#include "appkit/screen_ids.h"
#include "platform/core/clock.h"
#include "pollen/settings.h"

namespace app {

using namespace appkit;
using namespace platform;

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

const std::vector<ScreenPlan>& screen_plans() {
    // Each of them lies outside the self-assessment.
    constexpr bool kEndsTest = true;
    static const std::vector<ScreenPlan> plans = {
        {screen::kInfo,
         joined(question_screens(1, 6), {screen::kMemo, screen::kArchivio, screen::kPresentazione,
                                         screen::kZona, screen::kNotifica, screen::kEtichetta,
                                         screen::kPollini, screen::kScelta, screen::kLocazione}),
         kEndsTest},
        {screen::kPresentazione,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kInfo, screen::kZona, screen::kNotifica,
                 screen::kEtichetta, screen::kPrivacy}),
         kEndsTest},
        {screen::kPrivacy,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kInfo,
                 screen::kZona, screen::kNotifica, screen::kEtichetta}),
         kEndsTest},
        {screen::kValuta,
         joined(question_screens(1, 6),
                {screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kZona,
                 screen::kValuta2, screen::kNotifica, screen::kEtichetta, screen::kPollini,
                 screen::kScelta, screen::kPrivacy, screen::kLocazione}),
         kEndsTest},
        {screen::kValuta2,
         joined(question_screens(1, 5),
                {screen::kMemo, screen::kArchivio, screen::kPresentazione, screen::kZona,
                 screen::kValuta, screen::kNotifica, screen::kEtichetta}),
         kEndsTest},
    };
    return plans;
}

std::vector<ScreenPlan> all_screen_plans() {
    std::vector<ScreenPlan> out = screen_plans();
    for (const auto* plans :
         {&reminders::screen_plans(), &selftest::screen_plans(), &pollen::screen_plans()})
        out.insert(out.end(), plans->begin(), plans->end());
    return out;
}

Respirello::Respirello(Runtime& rt)
    : ctx_(rt),
      registry_(rt.scenes),
      reminders_(ctx_),
      // A result stored (or not) has the re-test reminder armed from what is stored, and
      // delivered reminders handled.
      selftest_(ctx_,
                [this] {
                    reminders_.reminders().rearm_retest();
                    reminders_.reminders().register_handler();
                }),
      pollen_(ctx_) {
    // The screens are made only when first shown; the script values read their owners when asked.
    register_features();
}

Respirello::~Respirello() = default;

void Respirello::start() {
    auto& rt = ctx_.rt;
    // The push client, with the handler of received messages.
    rt.push.init(rt.settings.get("push_app_id"), rt.settings.get("push_sender_id"),
                 [this](const std::string& text, const std::optional<nlohmann::json>& data,
                        bool /*foreground*/) { show_push_message(text, data); });
    // Console lines are written at once: the platform's console is unbuffered. No status bar, a
    // black background.
    rt.hide_status_bar();
    rt.set_background(Color{0, 0, 0, 255});
    // The screen in pixels, and the device's layout: its height and class.
    const auto& m = rt.display.metrics();
    ctx_.trace("Altezza :", std::to_string(m.pixel_height));
    ctx_.trace("Larghezza :", std::to_string(m.pixel_width));
    const DeviceClass dc =
        device_class_for(m.content_width, m.content_height, m.screen_origin_x, m.screen_origin_y,
                         m.content_scale_x, m.content_scale_y);
    ctx_.settle_device(
        {delta_height_for({m.pixel_width, m.pixel_height}), dc.is_tablet, dc.gui_scale});
    // The radio-button kit with its theme, drawn at the device's scale, and the sounds.
    rt.radios.load({"assets/radio_off.png", "assets/radio_on.png", 36}, ctx_.device().gui_scale);
    ctx_.sounds.tick = rt.audio.load("assets/snd_slidertick.mp3");
    ctx_.sounds.button = rt.audio.load("assets/snd_button.mp3");
    ctx_.sounds.release = rt.audio.load("assets/snd_release.mp3");
    // The database, seeded on the first start, closed when the app exits.
    open_database();
    rt.on_system_event([this](SystemEvent ev) {
        if (ev == SystemEvent::ApplicationExit && ctx_.db) ctx_.db->close();
    });
    // The privacy flag decides between the gate and the app.
    read_privacy_flag();
    if (privacy_flag_ == "nonletto") {
        gate_ = std::make_unique<PrivacyGate>(ctx_, [this] { enter_app(); });
        gate_->build();
        return;
    }
    enter_app();
}

void Respirello::register_features() {
    auto& screens = registry_.screens;
    screens.add(screen_plans().at(0),
                [this] { return std::make_unique<InfoScreen>(ctx_, reminders_.reminders()); });
    screens.add(screen_plans().at(1),
                [this] { return std::make_unique<ScrollPageScreen>(ctx_, presentazione_page()); });
    screens.add(screen_plans().at(2),
                [this] { return std::make_unique<ScrollPageScreen>(ctx_, privacy_page()); });
    screens.add(screen_plans().at(3),
                [this] { return std::make_unique<RiskPageScreen>(ctx_, valuta_page()); });
    screens.add(screen_plans().at(4),
                [this] { return std::make_unique<RiskPageScreen>(ctx_, valuta2_page()); });
    add_script_values(registry_.values);
    reminders_.register_into(registry_);
    selftest_.register_into(registry_);
    pollen_.register_into(registry_);
    ctx_.rt.scenes.on_missing = [this](const std::string& name) {
        ctx_.print("Schermata non disponibile in questa versione: " + name);
    };
}

void Respirello::add_script_values(ScriptValues& values) {
    using nlohmann::json;
    const auto& device = ctx_.device();
    values.add("delta_height", [&device] { return json(device.layout_height); });
    values.add("isTablet", [&device] { return json(device.is_tablet); });
    values.add("GUIScale", [&device] { return json(device.gui_scale); });
    values.add("gameDB", [this] { return json(database_path_); });
    values.add("letto_tot", [this] { return json(privacy_flag_); });
    // The privacy gate's: its scroll-height correction, and its check box (as a number and as
    // text).
    values.add("delta_view", [this] { return json(gate_ ? gate_->height_correction() : 0); });
    values.add("accetto_", [this] { return json(gate_ && gate_->ticked() ? 1 : 0); });
    values.add("accetto", [this] { return json(gate_ && gate_->ticked() ? "true" : "false"); });
    // The selected tab, from 1; null before the tab bar exists.
    values.add("tab", [this] { return tab_bar_ ? json(tab_bar_->selected() + 1) : json(nullptr); });
}

void Respirello::open_database() {
    auto& rt = ctx_.rt;
    auto opened = data::Database::open(rt.folders.documents, rt.folders.resources,
                                       format_local_stamp(rt.clock.now_seconds()));
    ctx_.db = std::move(opened.db);
    if (ctx_.db) database_path_ = ctx_.db->path();
    for (const auto& fault : opened.faults) rt.alerts.show(fault.title, fault.message);
    // A sync of the browser's storage that failed is a write that failed: its alert, once.
    storage_failure_ = platform::on_storage_failure([this](const std::string&) {
        if (!ctx_.db) return;
        ctx_.db->note_storage_failure();
        if (auto fault = ctx_.db->take_write_fault())
            ctx_.rt.alerts.show(fault->title, fault->message);
    });
}

void Respirello::read_privacy_flag() {
    std::string flag;
    if (ctx_.db) {
        for (const auto& zona : ctx_.db->read_privacy_flags()) {
            ctx_.trace("y ZONA", zona);
            flag = zona;  // the last row read wins
        }
    }
    privacy_flag_ = flag;
    ctx_.trace("ZONA", flag);
}

void Respirello::enter_app() {
    tab_bar_ = build_tab_bar(ctx_);
    ctx_.print("Finito Main");
    ctx_.rt.scenes.show(screen::kInfo);
}

void Respirello::show_push_message(const std::string& text,
                                   const std::optional<nlohmann::json>& data) {
    if (auto alert = alert_for_push(text, data)) ctx_.rt.alerts.show(alert->title, alert->message);
}

std::optional<std::string> Respirello::run_sql(const std::string& statement, std::string* error) {
    if (!ctx_.db) {
        *error = "no database open";
        return std::nullopt;
    }
    // The hook keeps the driver's shape: the rows, or nothing with *error saying why.
    auto rows = ctx_.db->run_for_script(statement);
    if (!rows) {
        *error = rows.error();
        return std::nullopt;
    }
    return std::move(*rows);
}

std::optional<nlohmann::json> Respirello::state(const std::string& name) const {
    return registry_.values.read(name);
}

std::optional<std::string> Respirello::set_state(const std::string& name,
                                                 const nlohmann::json& value) {
    // The hook keeps the driver's shape: nothing when set, else what was wrong.
    if (auto written = registry_.values.write(name, value); !written) return written.error();
    return std::nullopt;
}

}  // namespace app
