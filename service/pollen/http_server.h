// The pollen service's HTTP side on libmicrohttpd: listens on 127.0.0.1 only, answers on a pool
// of threads, each with its own cache of prepared replies (reply_cache.h: the library queues a
// kept response as it is, so a request costs no report, no JSON and no copy), and logs one access
// line per request to standard output, written in batches off the request path (access_log.h).
// Outside the library it judges the first bytes of each connection (garbage is refused with 400 and
// closed), gives each request head a deadline of its own and keeps its connections below the
// open-file limit with room for new ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/access_log.h"
#include "service/pollen/civil_date.h"
#include "service/pollen/head_watch.h"

struct MHD_Daemon;

namespace pollini {

struct ServerOptions {
    std::uint16_t port = 8095;  // 0 picks a free port
    AcceptedKeys keys;
    std::optional<Date> today;  // nothing: the local date at each request
};

class HttpServer {
  public:
    // Starts listening; on failure returns nothing and puts the reason in *error.
    static std::optional<HttpServer> start(ServerOptions options, std::string* error);
    HttpServer(HttpServer&& other) noexcept;
    HttpServer& operator=(HttpServer&&) = delete;
    HttpServer(const HttpServer&) = delete;
    ~HttpServer();

    std::uint16_t port() const { return port_; }

    // Stops accepting, finishes the requests under way and joins the threads.
    void stop();

    // What a request handler reads; lives as long as the daemon.
    struct Shared {
        Shared(AcceptedKeys accepted, std::optional<Date> fixed_today, HeadWatch::Limits limits,
               int log_fd)
            : keys(std::move(accepted)), today(fixed_today), heads(limits), log(log_fd) {}
        AcceptedKeys keys;
        std::optional<Date> today;
        HeadWatch heads;
        AccessLog log;
    };

  private:
    HttpServer() = default;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::unique_ptr<Shared> shared_;
};

}  // namespace pollini
