// The fixture server: one thread that accepts, reads a request's head and plays the steps.
#include "fixture_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace net_test {

namespace {

// Plays scripted bytes to clients over a loopback socket, one connection at a time, from a single
// thread. The constructor opens the listener and the stop pipe before starting serve(), which
// reads a request's head, records its first line under the mutex and then sends the steps. The
// destructor wakes the thread through the pipe and joins it before closing the descriptors the
// thread uses.
int listen_loopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    a.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

}  // namespace

FixtureServer::FixtureServer(std::vector<Step> steps, bool hold_open)
    : steps_(std::move(steps)), hold_open_(hold_open) {
    listener_ = listen_loopback(&port_);
    if (pipe(stop_pipe_) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
    thread_ = std::thread([this] { serve(); });
}

FixtureServer::~FixtureServer() {
    stopping_ = true;
    if (write(stop_pipe_[1], "x", 1) != 1) {
    }
    thread_.join();
    // After the join no other thread touches open_, so it needs no lock.
    for (int fd : open_) close(fd);
    close(listener_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

std::vector<std::string> FixtureServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string FixtureServer::reply(int status, const std::string& body, const std::string& type) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

void FixtureServer::serve() {
    // Waits up to ms for the stop signal; true when stopping.
    auto rest = [this](int ms) {
        // The stop byte is never read out of the pipe, so the pipe stays readable and each later
        // poll also returns at once.
        pollfd p{stop_pipe_[0], POLLIN, 0};
        return poll(&p, 1, ms) > 0 || stopping_;
    };
    while (!stopping_) {
        pollfd p[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) break;
        int c = accept(listener_, nullptr, nullptr);
        if (c < 0) continue;
        // The request's head, up to the blank line.
        std::string head;
        char buf[4096];
        // Reading ends at the blank line, at 64 KiB, on a close or error, or after 2 s without
        // data; whatever arrived by then is still recorded and answered.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd q{c, POLLIN, 0};
            if (poll(&q, 1, 2000) <= 0) break;
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // If no line end came, find gives npos and substr keeps the whole head.
            requests_.push_back(head.substr(0, head.find("\r\n")));
        }
        bool stop = false;
        for (const auto& step : steps_) {
            size_t sent = 0;
            // send may take only part of the bytes, so it repeats from where it stopped. A step
            // with empty bytes skips this and only pauses.
            while (sent < step.bytes.size()) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return;
                // otherwise SIGPIPE could end the test process.
                ssize_t n =
                    send(c, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            if (sent < step.bytes.size()) break;  // the client went away
            if (step.pause_ms > 0 && rest(step.pause_ms)) {
                stop = true;
                break;
            }
        }
        if (hold_open_) {
            open_.push_back(c);
        } else {
            close(c);
        }
        if (stop) break;
    }
}

int refused_port() {
    int port = 0;
    int fd = listen_loopback(&port);
    close(fd);
    return port;
}

}  // namespace net_test
