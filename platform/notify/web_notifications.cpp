// The web build's system notifications (platform/notify/web_notifications.js): the browser's
// Notification, its permission (asked at the page's first touch or key, since browsers ask only
// from one) and navigator.setAppBadge / clearAppBadge where the browser has them. Under Node there
// are none.
#include <emscripten.h>

#include "platform/notify/system_notifications.h"

extern "C" {
int respirello_notify_available();
int respirello_notify_permission();
void respirello_notify_ask();
int respirello_notify_show(const char* title, const char* body);
void respirello_notify_badge(int badge);
}

namespace platform {

namespace {

class WebNotifications;
WebNotifications* g_notifications = nullptr;  // the page has one

// The JS side's codes: 0 no Notification, 1 "default", 2 "granted", 3 "denied".
SystemPermission permission_of(int code) {
    switch (code) {
        case 1:
            return SystemPermission::NotAsked;
        case 2:
            return SystemPermission::Granted;
        case 3:
            return SystemPermission::Denied;
        default:
            return SystemPermission::Unavailable;
    }
}

class WebNotifications final : public SystemNotifications {
  public:
    WebNotifications() { g_notifications = this; }
    ~WebNotifications() override {
        if (g_notifications == this) g_notifications = nullptr;
    }
    SystemPermission permission() const override {
        return permission_of(respirello_notify_permission());
    }
    void ask(std::function<void(SystemPermission)> answered) override {
        answered_ = std::move(answered);
        respirello_notify_ask();
    }
    bool show(const std::string& title, const std::string& body) override {
        return respirello_notify_show(title.c_str(), body.c_str()) != 0;
    }
    void set_badge(std::optional<int> badge) override {
        const int shown = badge.value_or(0);
        if (badge_ == shown) return;
        badge_ = shown;
        respirello_notify_badge(shown);
    }
    void answer(int code) {
        auto answered = std::move(answered_);
        answered_ = nullptr;
        if (answered) answered(permission_of(code));
    }

  private:
    std::function<void(SystemPermission)> answered_;
    std::optional<int> badge_;  // what the icon shows, as far as this launch told it
};

}  // namespace

std::unique_ptr<SystemNotifications> make_system_notifications() {
    if (!respirello_notify_available()) return nullptr;
    return std::make_unique<WebNotifications>();
}

}  // namespace platform

// From platform/notify/web_notifications.js, when the browser's prompt is answered.
extern "C" EMSCRIPTEN_KEEPALIVE void respirello_notify_answered(int code) {
    if (platform::g_notifications) platform::g_notifications->answer(code);
}
