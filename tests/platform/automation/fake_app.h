// A small app on the platform alone for the driver's tests: two screens that slide between each
// other, a button that counts taps, a picture, a check box, a text, and a database hook that
// records the statements it was given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/widget/checkbox.h"

namespace driver_test {

class FakeApp final : public platform::Application {
  public:
    explicit FakeApp(platform::Runtime& rt) : rt_(rt) {}

    void start() override;
    std::optional<nlohmann::json> state(const std::string& name) const override;
    std::optional<std::string> run_sql(const std::string& statement, std::string* error) override;

    int taps = 0;
    std::string last_push;
    std::string refused_push;  // why the push channel refused the latest message it refused
    std::vector<std::string> statements;

  private:
    class Page;
    platform::Runtime& rt_;
};

}  // namespace driver_test
