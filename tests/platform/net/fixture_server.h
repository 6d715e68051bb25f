// A small HTTP server on loopback for the client's tests, on its own thread: each connection gets
// the reply the test chose, sent as steps (bytes, pauses, an early close), so it can misbehave in
// every way a real server or network does.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

struct Step {
    std::string bytes;  // sent as they are
    int pause_ms = 0;   // then this long without sending
};

class FixtureServer {
  public:
    // Listens on 127.0.0.1 on a free port; every request is answered with steps, then closed
    // (or, with hold_open, left open until the server stops).
    explicit FixtureServer(std::vector<Step> steps, bool hold_open = false);
    ~FixtureServer();

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request lines received so far ("GET /path?query HTTP/1.1").
    std::vector<std::string> requests() const;

    // A reply with a status, headers for the body's length and type, and the body.
    static std::string reply(int status, const std::string& body,
                             const std::string& type = "application/json");

  private:
    void serve();

    std::vector<Step> steps_;
    bool hold_open_;
    int listener_ = -1;
    int port_ = 0;
    int stop_pipe_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> open_;
    std::thread thread_;
};

// A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
int refused_port();

}  // namespace net_test
