/*
 * Keeps named reader and writer callbacks in a list searched from the front; the values themselves
 * stay with their owners.
 */
#include "appkit/script_values.h"

#include <stdexcept>

namespace appkit {

namespace {
constexpr size_t kLongestScriptText = 256;
}

void ScriptValues::add(const std::string& name, Reader read, Writer write) {
    if (find(name)) throw std::logic_error("a script value added twice: " + name);
    values_.push_back({name, std::move(read), std::move(write)});
}

const ScriptValues::Value* ScriptValues::find(const std::string& name) const {
    for (const auto& v : values_)
        if (v.name == name) return &v;
    return nullptr;
}

std::optional<nlohmann::json> ScriptValues::read(const std::string& name) const {
    const Value* v = find(name);
    // An unknown name gives nullopt, whereas a known but absent value can still give a JSON null.
    if (!v) return std::nullopt;
    return v->read();
}

platform::Status ScriptValues::write(const std::string& name, const nlohmann::json& value) const {
    const Value* v = find(name);
    // An empty writer marks a read-only value, which fails with the same message as an unknown
    // name.
    if (v && v->write) return v->write(value);
    std::string settable;
    for (const auto& other : values_)
        if (other.write) settable += (settable.empty() ? "" : ", ") + other.name;
    return platform::Error("a state value a script may set (" + settable + "), found " + name);
}

ScriptValues::Writer optional_text_writer(const std::string& name,
                                          std::optional<std::string>& target) {
    // `target` is captured by reference and must outlive the writer. A refused value leaves it
    // unchanged. The limit counts bytes, so 256 pass and 257 fail; the message spells the number
    // out and must change with the constant.
    return [name, &target](const nlohmann::json& value) -> platform::Status {
        if (value.is_null()) {
            target.reset();
        } else if (value.is_string() && value.get<std::string>().size() <= kLongestScriptText) {
            target = value.get<std::string>();
        } else {
            return platform::Error(name + " as a text of at most 256 bytes or null, found " +
                                   value.dump());
        }
        return {};
    };
}

}  // namespace appkit
