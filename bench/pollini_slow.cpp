// Slow clients against the pollen service: N connections that each send a request line and then
// one header line every few seconds, never ending their head (any the service closes is opened
// again at once), while a good client asks for a report now and then. Prints how long each good
// request took while the slow ones were held, and how many slow connections the service closed.
//   bench_pollini_slow --port P --key KEY [--slow 1100] [--every-ms 2000] [--asks 10]
//                      [--ask-every-ms 1500]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 0;
    std::string key;
    int slow = 1100;
    int every_ms = 2000;
    int asks = 10;
    int ask_every_ms = 1500;
};

int connect_to(int port, bool blocking) {
    int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The slow side: opens its connections, then every few seconds sends each one header line and
// opens again any that the service closed (a read that ends, or a send that fails).
class SlowClients {
  public:
    explicit SlowClients(const Options& options) : options_(options) {}

    void open_all() {
        fds_.assign(static_cast<std::size_t>(options_.slow), -1);
        for (int& fd : fds_) open_one(fd);
    }

    void run(const std::atomic<bool>& stop) {
        int round = 0;
        while (!stop) {
            auto next = Clock::now() + std::chrono::milliseconds(options_.every_ms);
            while (!stop && Clock::now() < next) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::string line = "X-Slow-" + std::to_string(round++) + ": y\r\n";
            for (int& fd : fds_) {
                if (closed_by_peer(fd) || ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
                    ++reopened_;
                    ::close(fd);
                    open_one(fd);
                }
            }
        }
        for (int fd : fds_) ::close(fd);
    }

    long reopened() const { return reopened_; }
    std::size_t open_count() const {
        return static_cast<std::size_t>(
            std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; }));
    }

  private:
    void open_one(int& fd) {
        fd = connect_to(options_.port, false);
        if (fd < 0) return;
        // The request line goes once the connection is up; poll for it briefly.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 1000);
        const char* first = "GET /floravento/service HTTP/1.1\r\n";
        ::send(fd, first, std::strlen(first), MSG_NOSIGNAL);
    }

    static bool closed_by_peer(int fd) {
        if (fd < 0) return true;
        char byte;
        ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || n > 0;
    }

    const Options& options_;
    std::vector<int> fds_;
    long reopened_ = 0;
};

// One good request over a new connection; the time to its whole reply, or a negative number.
double good_request(const Options& options) {
    auto sent = Clock::now();
    int fd = connect_to(options.port, true);
    if (fd < 0) return -1;
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request = "GET /floravento/service?loc=LOM&key=" + options.key +
                          "&t=wpt,r HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (reply.compare(0, 13, "HTTP/1.1 200 ") != 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

bool enough_open_files(int wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < static_cast<rlim_t>(wanted)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(wanted));
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur >= static_cast<rlim_t>(wanted);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", arg.c_str());
            return 2;
        }
        std::string value = argv[++i];
        if (arg == "--port")
            options.port = std::atoi(value.c_str());
        else if (arg == "--key")
            options.key = value;
        else if (arg == "--slow")
            options.slow = std::atoi(value.c_str());
        else if (arg == "--every-ms")
            options.every_ms = std::atoi(value.c_str());
        else if (arg == "--asks")
            options.asks = std::atoi(value.c_str());
        else if (arg == "--ask-every-ms")
            options.ask_every_ms = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.port <= 0 || options.key.empty() || options.slow <= 0 || options.asks <= 0) {
        std::fprintf(stderr,
                     "usage: bench_pollini_slow --port P --key KEY [--slow N] [--every-ms MS] "
                     "[--asks N] [--ask-every-ms MS]\n");
        return 2;
    }
    if (!enough_open_files(options.slow + 64)) {
        std::fprintf(stderr, "bench_pollini_slow: %d open files are needed\n", options.slow + 64);
        return 2;
    }

    SlowClients slow(options);
    slow.open_all();
    std::printf("slow=%d open=%zu header line every %d ms\n", options.slow, slow.open_count(),
                options.every_ms);
    std::atomic<bool> stop = false;
    std::thread dribble([&] { slow.run(stop); });

    std::vector<double> times;
    int failed = 0;
    for (int i = 0; i < options.asks; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.ask_every_ms));
        double ms = good_request(options);
        if (ms < 0)
            ++failed;
        else
            times.push_back(ms);
        std::printf("good request %d: %s\n", i + 1,
                    ms < 0 ? "failed" : (std::to_string(ms) + " ms").c_str());
        std::fflush(stdout);
    }
    stop = true;
    dribble.join();
    std::sort(times.begin(), times.end());
    std::printf("good requests=%zu failed=%d median=%.1fms max=%.1fms slow reopened=%ld\n",
                times.size(), failed, times.empty() ? 0.0 : times[times.size() / 2],
                times.empty() ? 0.0 : times.back(), slow.reopened());
    return failed == 0 ? 0 : 1;
}
