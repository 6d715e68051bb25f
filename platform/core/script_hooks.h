// What a script may ask of an app beyond what it shows: its named state values, read and set, and
// statements on its database. The script driver reaches the app through this alone; an app that
// keeps no values a test may set, or no database, says so.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class ScriptHooks {
  public:
    virtual ~ScriptHooks() = default;
    // An app-wide state value by name, as JSON (null for "no value"); nothing when unknown.
    virtual std::optional<nlohmann::json> state(const std::string& name) const = 0;
    // Sets an app-wide value a test may set; nothing when it was set, else what a valid name and
    // value would be.
    virtual std::optional<std::string> set_state(const std::string& name,
                                                 const nlohmann::json& value) {
        (void)value;
        return "a state value that can be set, found " + name;
    }
    // Runs one SQL statement on the app's database for a script, between its steps: the rows it
    // gave ("|" between columns, ";" between rows, NULL as empty), or nothing with *error saying
    // why. An app without a database says so.
    virtual std::optional<std::string> run_sql(const std::string& statement, std::string* error) {
        (void)statement;
        *error = "no database in this app";
        return std::nullopt;
    }
};

}  // namespace platform
