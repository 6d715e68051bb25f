// Frames drawn while the app waits on the network and on its timers: a server that wakes the loop
// a thousand times a second with 100 Continue heads costs no frame until the reply changes what is
// shown, and timers that change nothing drawn cost none either. A small app shows one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_server.h"
#include "platform/backend/backend.h"
#include "platform/host.h"

namespace {

using namespace platform;
using net_test::FixtureServer;
using net_test::Step;

// Shows "Connessione al server..." and, with a url, asks it; the reply's status replaces the line.
// A timer every 100 ms does nothing drawn; one at 1 s moves the line.
class Waiter final : public Application {
  public:
    Waiter(Runtime& rt, std::string url) : rt_(rt), url_(std::move(url)) {}
    void start() override {
        line_ = rt_.display.new_text("Connessione al server...", TextStyle{}, 0);
        line_->set_top_left(10, 10);
        rt_.stage.screens().insert(line_);
        rt_.loop.every(100, [this] { ++ticks_; });
        rt_.loop.after(1'000, [this] { line_->y = 40; });
        if (url_.empty()) return;
        request_ = rt_.http.get(url_, [this](const HttpResponse& r) {
            line_->set_text(r ? std::to_string(r->status) : "Network error!");
        });
    }
    std::optional<nlohmann::json> state(const std::string&) const override { return std::nullopt; }
    const Text& line() const { return *line_; }

  private:
    Runtime& rt_;
    std::string url_;
    std::shared_ptr<Text> line_;
    HttpRequest request_;
    int ticks_ = 0;
};

class FramesWhileWaiting : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("respirello-frames-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<Host> launch(const std::string& url) {
        HostOptions o;
        o.device = *find_device("iphone5");
        o.folders = make_folders(dir_, dir_);
        o.virtual_clock = true;
        o.start_ms = 1'800'000'000'000;
        o.echo_console = false;
        auto backend = make_headless_backend(o.device);
        EXPECT_TRUE(backend) << backend.error();
        auto host = std::make_unique<Host>(std::move(o), std::move(*backend), [url](Runtime& rt) {
            return std::make_unique<Waiter>(rt, url);
        });
        host->launch();
        return host;
    }

    std::filesystem::path dir_;
};

TEST_F(FramesWhileWaiting, AFloodOf100ContinueDrawsNothingUntilTheReply) {
    // 400 heads of 100 Continue a millisecond or so apart, then the reply.
    std::vector<Step> steps(400, Step{"HTTP/1.1 100 Continue\r\n\r\n", 1});
    steps.push_back({FixtureServer::reply(200, "{}")});
    FixtureServer server(steps);
    auto host = launch(server.url() + "/");
    const uint64_t frames = host->stats().frames;
    const uint64_t wakeups = host->stats().wakeups;
    EXPECT_EQ(frames, 1u);  // the first frame
    ASSERT_TRUE(host->finish_work(10'000));
    EXPECT_GT(host->stats().wakeups - wakeups, 100u);  // the flood did wake the loop
    EXPECT_EQ(host->stats().frames - frames, 1u);      // the reply's line, once
    EXPECT_EQ(dynamic_cast<Waiter&>(host->app()).line().text(), "200");
}

TEST_F(FramesWhileWaiting, TimersDrawOnlyWhatTheyChange) {
    auto host = launch("");
    const uint64_t frames = host->stats().frames;
    ASSERT_TRUE(host->advance(900));  // nine ticks that change nothing
    EXPECT_EQ(host->stats().frames, frames);
    ASSERT_TRUE(host->advance(200));  // the line moves
    EXPECT_EQ(host->stats().frames, frames + 1);
    ASSERT_TRUE(host->advance(5'000));
    EXPECT_EQ(host->stats().frames, frames + 1);
}

}  // namespace
