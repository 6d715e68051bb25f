// The values a script may read (expect-state) and the few it may set (set-state), by the names the
// driver uses. Each feature adds its own; a value is read from its owner at the moment it is asked
// for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace appkit {

class ScriptValues {
  public:
    using Reader = std::function<nlohmann::json()>;
    // Sets the value, or fails saying what the value should have been.
    using Writer = std::function<platform::Status(const nlohmann::json&)>;

    // A name added twice is a fault of the app's wiring, refused with std::logic_error.
    void add(const std::string& name, Reader read, Writer write = {});

    // Nothing for a name no feature added.
    std::optional<nlohmann::json> read(const std::string& name) const;
    // Sets the value, or fails saying what was wrong (for a name that cannot be set, naming the
    // values that may be).
    platform::Status write(const std::string& name, const nlohmann::json& value) const;

  private:
    struct Value {
        std::string name;
        Reader read;
        Writer write;
    };
    const Value* find(const std::string& name) const;

    std::vector<Value> values_;  // in the order they were added
};

// The JSON of an optional value: null when it is absent.
template <class T>
nlohmann::json optional_json(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// A writer for an optional text that a script sets to a text of at most 256 bytes or to null.
ScriptValues::Writer optional_text_writer(const std::string& name,
                                          std::optional<std::string>& target);

}  // namespace appkit
