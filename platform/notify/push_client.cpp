#include "platform/notify/push_client.h"

namespace platform {

void PushClient::init(const std::string& application_id, const std::string& sender_id,
                      Handler handler) {
    application_id_ = application_id;
    sender_id_ = sender_id;
    handler_ = std::move(handler);
}

std::optional<std::string> PushClient::refusal(const std::string& text,
                                               const std::optional<nlohmann::json>& data) {
    if (text.size() > kTextLimit)
        return "text longer than " + std::to_string(kTextLimit) + " bytes";
    if (!is_utf8(text)) return "text that is not UTF-8";
    if (data) {
        if (auto why = json_outside(*data, kDataBounds)) return "data " + *why;
        // The channel carries at most as much data as text.
        if (dump_json(*data).size() > kTextLimit)
            return "data longer than " + std::to_string(kTextLimit) + " bytes";
    }
    return std::nullopt;
}

bool PushClient::deliver(const std::string& text, const std::optional<nlohmann::json>& data) {
    if (!handler_) return false;
    // Checked before anything copies or prints the data: both recurse into it.
    if (auto why = refusal(text, data)) {
        if (on_refused) on_refused(*why);
        return false;
    }
    // A JSON null carries no additional data.
    std::optional<nlohmann::json> extra;
    if (data && !data->is_null()) extra = data;
    handler_(text, extra, true);
    return true;
}

}  // namespace platform
