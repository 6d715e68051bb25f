// Asynchronous HTTP GET on the event loop, through libcurl's multi interface: libcurl's sockets
// and time-outs become the loop's watched descriptors and real-time deadlines, so a request wakes
// the loop only when something arrives or falls due, and its completion runs on the event thread.
// No thread of our own; libcurl resolves names in its own resolver, which it wakes us from. The
// web build has the same class on the browser's fetch (web_http_client.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/event_loop.h"
#include "platform/core/result.h"

namespace platform {

// What a phone's HTTP client allows a request by default.
struct HttpLimits {
    int64_t connect_timeout_ms = 10'000;  // to have the connection made
    int64_t idle_timeout_ms = 30'000;     // with nothing arriving, at any stage
    int64_t total_timeout_ms = 60'000;    // from the start to the whole reply, however it trickles
    size_t max_body_bytes = 1 << 20;      // a longer body is a transport failure
};

// A whole reply, of any status.
struct HttpReply {
    long status = 0;
    std::string body;
};

// What a request is answered with: a whole reply, or a failure without one (no connection, no
// such host, a time-out, a body over the limit, a broken transfer: a head cut short, a body
// shorter than it declared), saying what went wrong in a few words and never the URL.
using HttpResponse = Result<HttpReply>;

class HttpClient;
struct CurlLibrary;

// A request in flight; destroying the handle (or cancel()) cancels it, and its completion never
// runs. Safe to keep after the client is gone.
class HttpRequest {
  public:
    HttpRequest() = default;
    HttpRequest(HttpRequest&& other) noexcept;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest() { cancel(); }

    void cancel();
    // In flight: sent and neither completed nor cancelled.
    bool pending() const;

  private:
    friend class HttpClient;
    HttpRequest(std::weak_ptr<HttpClient*> client, uint64_t id)
        : client_(std::move(client)), id_(id) {}
    std::weak_ptr<HttpClient*> client_;
    uint64_t id_ = 0;
};

class HttpClient {
  public:
    explicit HttpClient(EventLoop& loop, HttpLimits limits = {});
    ~HttpClient();  // cancels every request in flight
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    using Completion = std::function<void(const HttpResponse&)>;
    // Starts a GET of url with no headers or body of our own. The completion runs later on the
    // event thread, exactly once, unless the request is cancelled first; never from inside get().
    [[nodiscard]] HttpRequest get(const std::string& url, Completion done);

    size_t in_flight() const { return transfers_.size(); }
    // How many requests were started since the client was made.
    uint64_t started() const { return started_; }
    const HttpLimits& limits() const { return limits_; }

  private:
    friend class HttpRequest;
    struct Transfer;
    struct Callbacks;  // libcurl's socket, timer, header and body callbacks

    // Loads libcurl and makes the multi handle, the first time; false when it cannot.
    bool ready();
    void cancel(uint64_t id);
    bool pending(uint64_t id) const { return transfers_.count(id) > 0; }
    void watch_socket(Transfer* owner, int fd, int what);
    void set_timer(long timeout_ms);
    void drive(int fd, int flags);
    void finish_done();
    // The web build's (web_http_client.cpp): takes in the events fetch queued on the channel.
    void take_events(int channel);
    void finish(uint64_t id, const HttpResponse& response);
    void arm_idle(Transfer& t);
    void arm_deadline(Transfer& t);
    // Ends a transfer's time-outs; they never run for a transfer that is gone.
    void disarm(Transfer& t);

    EventLoop& loop_;
    HttpLimits limits_;
    const CurlLibrary* curl_ = nullptr;  // once a request was made
    void* multi_ = nullptr;              // CURLM*
    struct Socket {
        WatchId watch;
        uint64_t transfer;  // whose bytes arrive on it
    };
    std::map<int, Socket> sockets_;
    std::optional<TimerId> timer_;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    uint64_t next_id_ = 1;
    uint64_t started_ = 0;
    std::shared_ptr<HttpClient*> self_;  // handles hold it weakly
};

}  // namespace platform
