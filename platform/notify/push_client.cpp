#include "platform/notify/push_client.h"

namespace platform {

void PushClient::init(const std::string& application_id, const std::string& sender_id,
                      Handler handler) {
    application_id_ = application_id;
    sender_id_ = sender_id;
    handler_ = std::move(handler);
}

void PushClient::deliver(const std::string& text, const std::optional<nlohmann::json>& data) {
    if (!handler_) return;
    // A JSON null carries no additional data.
    std::optional<nlohmann::json> extra;
    if (data && !data->is_null()) extra = data;
    handler_(text, extra, true);
}

}  // namespace platform
