// The app: start-up, in order, then the privacy gate or the tab bar and the home screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/privacy_gate.h"
#include "appkit/context.h"
#include "platform/runtime.h"
#include "platform/widget/tab_bar.h"

namespace reminders {
class Reminders;
}

namespace app {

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
    void register_screens();
    std::optional<nlohmann::json> pollen_state(const std::string& name) const;
    void open_database();
    void read_privacy_flag();
    void enter_app();
    void DidReceiveRemoteNotification(const std::string& text,
                                      const std::optional<nlohmann::json>& data, bool foreground);

    appkit::AppContext ctx_;
    std::unique_ptr<reminders::Reminders> reminders_;
    std::unique_ptr<PrivacyGate> gate_;
    std::shared_ptr<platform::TabBar> tab_bar_;
};

// The settings start-up needs, each with its check.
const std::vector<platform::SettingRule>& setting_rules();

}  // namespace app
