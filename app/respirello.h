// The app: start-up, in order, then the privacy gate or the tab bar and the home screen. It owns
// the features and registers them, and answers the driver's questions through what they
// registered.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/privacy_gate.h"
#include "appkit/context.h"
#include "appkit/registry.h"
#include "platform/runtime.h"
#include "platform/widget/tab_bar.h"
#include "pollen/pollen_flow.h"
#include "reminders/therapy_reminders.h"
#include "selftest/self_assessment.h"

namespace app {

// The home cover and the pages reached from it.
const std::vector<appkit::ScreenPlan>& screen_plans();
// Every screen of the app: the app's own, then each feature's, in the order they register.
std::vector<appkit::ScreenPlan> all_screen_plans();

class Respirello final : public platform::Application {
  public:
    explicit Respirello(platform::Runtime& rt);
    ~Respirello() override;
    void start() override;
    std::optional<nlohmann::json> state(const std::string& name) const override;
    std::optional<std::string> set_state(const std::string& name,
                                         const nlohmann::json& value) override;
    std::optional<std::string> run_sql(const std::string& statement, std::string* error) override;

    appkit::AppContext& context() { return ctx_; }

  private:
    void register_features();
    void add_script_values(appkit::ScriptValues& values);
    void open_database();
    void read_privacy_flag();
    void enter_app();
    void show_push_message(const std::string& text, const std::optional<nlohmann::json>& data);

    appkit::AppContext ctx_;
    appkit::Registry registry_;
    reminders::TherapyReminders reminders_;
    selftest::SelfAssessment selftest_;
    pollen::PollenFlow pollen_;
    // Start-up's own: the privacy flag read at start and the database file's full path.
    std::string privacy_flag_;
    std::string database_path_;
    std::unique_ptr<PrivacyGate> gate_;
    std::shared_ptr<platform::TabBar> tab_bar_;
    platform::StorageFailureListener storage_failure_;
};

// The settings start-up needs, each with its check.
const std::vector<platform::SettingRule>& setting_rules();

}  // namespace app
