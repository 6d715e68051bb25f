// The pollen service's HTTP side on libmicrohttpd: listens on 127.0.0.1 only, answers on a pool
// of threads (each request is a short computation with no shared state but the read-only keys),
// writes one access line per request to standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/civil_date.h"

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
        AcceptedKeys keys;
        std::optional<Date> today;
    };

  private:
    HttpServer() = default;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::unique_ptr<Shared> shared_;
};

}  // namespace pollini
