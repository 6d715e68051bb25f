// A request's handle, whichever client carries it (libcurl on the desktop, fetch in the browser).
#include <utility>

#include "platform/net/http_client.h"

namespace platform {

HttpRequest::HttpRequest(HttpRequest&& other) noexcept
    : client_(std::move(other.client_)), id_(std::exchange(other.id_, 0)) {}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
        cancel();
        client_ = std::move(other.client_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void HttpRequest::cancel() {
    if (auto c = client_.lock()) (*c)->cancel(id_);
    client_.reset();
    id_ = 0;
}

bool HttpRequest::pending() const {
    auto c = client_.lock();
    return c && (*c)->pending(id_);
}

}  // namespace platform
