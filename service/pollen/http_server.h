// The pollen service's HTTP side on libmicrohttpd: listens on one IPv4 address (127.0.0.1 unless
// told another), over plain HTTP or TLS (GnuTLS, through the library), answers on a pool
// of threads, each with its own cache of prepared replies (reply_cache.h: the library queues a
// kept response as it is, so a request costs no report, no JSON and no copy), and logs one access
// line per request to standard output, written in batches off the request path (access_log.h).
// Outside the library it judges the first bytes of each connection (garbage is refused with 400 and
// closed), gives each request head a deadline of its own and keeps its connections below the
// open-file limit with room for new ones. Given a site's folder, it answers every other path with
// the site's files beside the API (site_replies.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/access_log.h"
#include "service/pollen/civil_date.h"
#include "service/pollen/head_watch.h"
#include "service/pollen/site_replies.h"

struct MHD_Daemon;

namespace pollini {

// A certificate (with the chain after it, if any) and its private key, both PEM.
struct TlsPair {
    std::string certificate;
    std::string key;
};

struct ServerOptions {
    std::string host = "127.0.0.1";  // an IPv4 address; 0.0.0.0 is every interface
    std::uint16_t port = 8095;       // 0 picks a free port
    AcceptedKeys keys;
    std::optional<Date> today;                      // nothing: the local date at each request
    std::optional<std::filesystem::path> web_root;  // the site's folder, served beside the API
    std::optional<TlsPair> tls;                     // HTTPS with this pair, else plain HTTP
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
    // The address to print: http://HOST:PORT or https://HOST:PORT.
    std::string address() const;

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
        std::unique_ptr<SiteReplies> site;  // none without a site's folder
        bool tls = false;
    };

  private:
    HttpServer() = default;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
    std::string host_;
    std::unique_ptr<TlsPair> tls_;  // the library reads the pair while it runs
    std::unique_ptr<Shared> shared_;
};

}  // namespace pollini
