// respirello-pollini: the stand-in pollen service the app asks for the weekly report of a region.
//   respirello-pollini [--host ADDR] [--port N] [--keys FILE] [--today YYYY-MM-DD]
//                      [--web-root DIR] [--tls CERT KEY]
// Prints "listening on http://HOST:PORT" (https with --tls) first, then one access line per
// request, and stops cleanly on SIGINT or SIGTERM.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "service/pollen/accepted_keys.h"
#include "service/pollen/civil_date.h"
#include "service/pollen/http_server.h"
#include "service/pollen/small_file.h"

namespace {

constexpr std::string_view kUsage =
    "usage: respirello-pollini [--host ADDR] [--port N] [--keys FILE] [--today YYYY-MM-DD]\n"
    "                          [--web-root DIR] [--tls CERT KEY]\n"
    "  --host ADDR          the IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
    "  --port N             TCP port (default 8095; 0 picks a free one)\n"
    "  --keys FILE          the accepted service keys, one a line (default pollini_keys.txt\n"
    "                       beside the binary)\n"
    "  --today YYYY-MM-DD   the date to report for (default the local date of each request)\n"
    "  --web-root DIR       serve the site in DIR beside the API (/ is DIR/index.html)\n"
    "  --tls CERT KEY       serve HTTPS with this certificate and private key (PEM files)\n";

// A certificate or key file is a regular file of at most this many bytes.
constexpr std::size_t kTlsFileLimit = std::size_t{64} * 1024;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "respirello-pollini: %s\n%s", message.c_str(), kUsage.data());
    return 2;
}

std::filesystem::path beside_binary(const char* name) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return name;
    return self.parent_path() / name;
}

std::optional<std::uint16_t> port_of(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    pollini::ServerOptions options;
    std::filesystem::path keys_file = beside_binary("pollini_keys.txt");
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        }
        if (i + 1 >= argc)
            return usage_error("unknown option or missing value: " + std::string(arg));
        std::string_view value = argv[++i];
        if (arg == "--tls") {
            if (i + 1 >= argc) return usage_error("--tls needs a certificate file and a key file");
            const std::string_view key_file = argv[++i];
            std::string why;
            auto certificate = pollini::read_small_file(std::string(value), kTlsFileLimit, &why);
            if (!certificate)
                return usage_error("cannot read the certificate " + std::string(value) + ": " +
                                   why);
            auto key = pollini::read_small_file(std::string(key_file), kTlsFileLimit, &why);
            if (!key)
                return usage_error("cannot read the key " + std::string(key_file) + ": " + why);
            options.tls = pollini::TlsPair{std::move(*certificate), std::move(*key)};
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--web-root") {
            options.web_root = std::filesystem::path(value);
        } else if (arg == "--port") {
            auto port = port_of(value);
            if (!port) return usage_error("--port needs a number from 0 to 65535");
            options.port = *port;
        } else if (arg == "--keys") {
            keys_file = value;
        } else if (arg == "--today") {
            options.today = pollini::parse_date(value);
            if (!options.today) return usage_error("--today needs a date YYYY-MM-DD");
        } else {
            return usage_error("unknown option: " + std::string(arg));
        }
    }

    std::string error;
    auto keys = pollini::AcceptedKeys::load(keys_file, &error);
    if (!keys) {
        std::fprintf(stderr, "respirello-pollini: %s\n", error.c_str());
        return 2;
    }
    options.keys = std::move(*keys);

    // The stop signals are taken by sigwait below; every thread the server starts inherits the
    // blocked mask, so none of them is interrupted by one. A write to a client that hung up
    // must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto server = pollini::HttpServer::start(std::move(options), &error);
    if (!server) {
        std::fprintf(stderr, "respirello-pollini: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", server->address().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    server->stop();
    std::printf("stopped on %s\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    return 0;
}
