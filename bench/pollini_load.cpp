// Load for the pollen service: N clients at once, each asking for region reports one after the
// other for a fixed time, over a new connection per request (as the app does) or one kept-alive
// connection per client. Prints requests per second, latency percentiles and errors.
//   bench_pollini_load --port P --key KEY [--clients 200] [--seconds 10] [--keep-alive]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/result.h"

namespace {

using platform::Error;
using platform::Status;

using Clock = std::chrono::steady_clock;

// The index into this table is a request counter modulo 20, so that modulus must change together
// with the number of codes.
const char* const kRegions[] = {"ABR", "BAS", "CAL", "CAM", "EMR", "FVG", "LAZ",
                                "LIG", "LOM", "MAR", "MOL", "PIE", "PUG", "SAR",
                                "SIC", "TAA", "TOS", "UMB", "VDA", "VEN"};

// Filled by main before any client starts, then shared by reference among the client threads,
// which only read it. Port 0 and an empty key stand for not given and are refused.
struct Options {
    int port = 0;
    std::string key;
    int clients = 200;
    int seconds = 10;
    bool keep_alive = false;
};

// One per client thread, which alone writes it, so no lock is needed; main reads it after the
// join.
struct Tally {
    std::vector<std::uint32_t> micros;  // latency of each good reply
    long errors = 0;
    std::string first_error;
};

// Returns a connected loopback socket that the caller must close, or -1 with nothing left open.
int connect_to(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Sends small requests at once, so Nagle's delay does not enter the latencies.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A recv that gets nothing for 10 s fails and is counted as an error, instead of blocking the
    // thread and main's join. The limit applies to each recv, not to the whole reply.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends one request and reads its whole reply; done for a 200 with a report in it.
Status request_reply(int fd, const std::string& request) {
    // With MSG_NOSIGNAL a connection closed by the service gives an error here rather than a
    // SIGPIPE that would end the whole process. A partial send counts as a failure too.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        return Error("send failed");
    std::string reply;
    char buffer[8192];
    std::size_t body_start = std::string::npos, length = 0;
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return Error(n == 0 ? "closed before the whole reply" : std::strerror(errno));
        reply.append(buffer, static_cast<std::size_t>(n));
        // The blank line may be split between two reads, so the search runs over all bytes so far.
        // With it at offset 120 and a length of 500, the body starts at 124 and the reply is whole
        // at 624 bytes.
        if (body_start == std::string::npos) {
            auto end = reply.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            body_start = end + 4;
            auto field = reply.find("Content-Length: ");
            // A match past the blank line belongs to the body and does not count.
            if (field == std::string::npos || field > end) return Error("no Content-Length");
            length = std::strtoul(reply.c_str() + field + 16, nullptr, 10);
        }
        if (reply.size() >= body_start + length) break;
    }
    if (reply.compare(0, 13, "HTTP/1.1 200 ") != 0 ||
        reply.compare(body_start, 15, "{\"success\":true") != 0)
        return Error(reply.substr(0, reply.find("\r\n")));
    return {};
}

void client(const Options& options, int index, Clock::time_point start, Clock::time_point end,
            Tally* tally) {
    std::this_thread::sleep_until(start);
    int fd = -1;
    // Starting at the client's index spreads the regions: client 0 begins with ABR, client 23 with
    // CAM (23 % 20 = 3). The end is checked only between requests, so the last one may finish
    // after it.
    for (long i = index; Clock::now() < end; ++i) {
        std::string request = std::string("GET /floravento/service?loc=") + kRegions[i % 20] +
                              "&key=" + options.key + "&t=wpt,r HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              (options.keep_alive ? "" : "Connection: close\r\n") + "\r\n";
        // Taken before connecting, so the latency includes the connection's set-up whenever a new
        // one is opened.
        auto sent = Clock::now();
        if (fd < 0) fd = connect_to(options.port);
        const Status exchanged = fd >= 0 ? request_reply(fd, request) : Error("connect failed");
        const bool ok = exchanged.ok();
        if (ok) {
            tally->micros.push_back(static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent)
                    .count()));
        } else {
            if (tally->errors++ == 0) tally->first_error = exchanged.error();
        }
        // After a failure even a kept-alive connection is dropped, since unread bytes of the old
        // reply could be taken for the next one.
        if (!ok || !options.keep_alive) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0) ::close(fd);
}

// Needs ascending input and rounds the rank down: with 200 values, p 0.99 gives 197.01, so index
// 197. Microseconds become milliseconds.
double percentile(const std::vector<std::uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[at] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Advances the loop's own i, so the value is not then read as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port")
            options.port = std::atoi(value().c_str());
        else if (arg == "--key")
            options.key = value();
        else if (arg == "--clients")
            options.clients = std::atoi(value().c_str());
        else if (arg == "--seconds")
            options.seconds = std::atoi(value().c_str());
        else if (arg == "--keep-alive")
            options.keep_alive = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.port <= 0 || options.key.empty() || options.clients <= 0 || options.seconds <= 0) {
        std::fprintf(stderr,
                     "usage: bench_pollini_load --port P --key KEY [--clients N] "
                     "[--seconds S] [--keep-alive]\n");
        return 2;
    }

    // Sized before the threads start and never resized, as each thread holds a pointer to its
    // element.
    std::vector<Tally> tallies(static_cast<std::size_t>(options.clients));
    std::vector<std::thread> threads;
    // The 200 ms lead gives time to create the threads, so that the clients begin together.
    auto start = Clock::now() + std::chrono::milliseconds(200);
    auto end = start + std::chrono::seconds(options.seconds);
    for (int c = 0; c < options.clients; ++c) {
        threads.emplace_back(client, std::cref(options), c, start, end,
                             &tallies[static_cast<std::size_t>(c)]);
    }
    for (auto& t : threads) t.join();
    // Measured to the last join, so requests that overrun the end are counted with the time they
    // took.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<std::uint32_t> all;
    long errors = 0;
    std::string first_error;
    for (auto& t : tallies) {
        all.insert(all.end(), t.micros.begin(), t.micros.end());
        errors += t.errors;
        // The first in client order, not necessarily the earliest.
        if (first_error.empty()) first_error = t.first_error;
    }
    std::sort(all.begin(), all.end());
    std::printf("clients=%d seconds=%d connection=%s\n", options.clients, options.seconds,
                options.keep_alive ? "keep-alive" : "new-per-request");
    std::printf("requests=%zu requests/s=%.0f p50=%.3fms p99=%.3fms max=%.3fms errors=%ld\n",
                all.size(), static_cast<double>(all.size()) / elapsed, percentile(all, 0.50),
                percentile(all, 0.99), all.empty() ? 0.0 : all.back() / 1000.0, errors);
    if (errors) std::printf("first error: %s\n", first_error.c_str());
    return errors == 0 ? 0 : 1;
}
