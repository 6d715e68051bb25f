// Deployment settings: a flat JSON object of text values read once at start. Each setting is
// declared with a check; a missing or malformed value stops start-up with one line that names the
// setting and never shows its value.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

struct SettingRule {
    std::string name;
    std::string expected;  // what a valid value looks like, for the error line
    std::function<bool(const std::string&)> valid;
};

class Settings {
  public:
    // A settings file is a few lines; anything larger is not one.
    static constexpr size_t kFileLimit = size_t{64} * 1024;
    // Reads and checks the file; a failure is the one error line.
    static Result<Settings> load(const std::filesystem::path& file,
                                 const std::vector<SettingRule>& rules);
    // Checks the text of a settings file; source names the file in the error line.
    static Result<Settings> decode(std::string_view text, const std::string& source,
                                   const std::vector<SettingRule>& rules);
    static Settings from_values(std::map<std::string, std::string> values);
    const std::string& get(const std::string& name) const;

  private:
    std::map<std::string, std::string> values_;
};

bool is_uuid(const std::string& text);
bool is_digits(const std::string& text, size_t count);

}  // namespace platform
