// The driver and the network: wait lets a request in flight finish before the virtual clock moves,
// advance moves the clock without taking in the reply, expect-requests counts what was sent
// across launches. A small app sends one request as it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "fixture_server.h"
#include "platform/automation/driver.h"
#include "platform/backend/backend.h"
#include "platform/host.h"

namespace {

using namespace platform;

// Starts one GET as it starts; its state "status" is the reply's status, or null until then.
class Fetcher final : public Application {
  public:
    Fetcher(Runtime& rt, std::string url) : rt_(rt), url_(std::move(url)) {}
    void start() override {
        request_ = rt_.http.get(url_, [this](const HttpResponse& r) {
            status_ = r ? r->status : -1;
            // A timer after the reply, on the virtual clock.
            rt_.loop.after(100, [this] { later_ = true; });
        });
    }
    std::optional<nlohmann::json> state(const std::string& name) const override {
        if (name == "status") return status_ ? nlohmann::json(*status_) : nlohmann::json(nullptr);
        if (name == "later") return later_;
        return std::nullopt;
    }

  private:
    Runtime& rt_;
    std::string url_;
    HttpRequest request_;
    std::optional<long> status_;
    bool later_ = false;
};

class DriverWait : public ::testing::Test {
  protected:
    int run(const std::string& url, const std::string& script) {
        HostOptions o;
        o.device = *find_device("iphone5");
        auto dir = std::filesystem::temp_directory_path() /
                   ("respirello-driver-wait-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        o.folders = make_folders(dir, dir);
        o.virtual_clock = true;
        o.start_ms = 1'800'000'000'000;
        o.echo_console = false;
        auto backend = make_headless_backend(o.device);
        EXPECT_TRUE(backend) << backend.error();
        Host host(std::move(o), std::move(*backend),
                  [url](Runtime& rt) { return std::make_unique<Fetcher>(rt, url); });
        host.launch();
        Driver driver(host);
        int rc = driver.run_text(script, "net.script");
        std::filesystem::remove_all(dir);
        return rc;
    }
};

TEST_F(DriverWait, WaitTakesInTheReplyFirstAdvanceDoesNot) {
    net_test::FixtureServer server({{net_test::FixtureServer::reply(200, "{}")}});
    EXPECT_EQ(run(server.url() + "/",
                  "expect-requests 1\n"
                  "advance 5000\n"
                  "expect-state status null\n"
                  "wait 0\n"
                  "expect-state status 200\n"
                  "expect-state later false\n"
                  "advance 100\n"
                  "expect-state later true\n"
                  "restart\n"
                  "wait 0\n"
                  "expect-requests 2\n"),
              0);
}

TEST_F(DriverWait, ExpectationsOnRequestsCanFail) {
    net_test::FixtureServer server({{net_test::FixtureServer::reply(200, "{}")}});
    EXPECT_EQ(run(server.url() + "/", "expect-requests 2\n"), 1);
    EXPECT_EQ(run(server.url() + "/", "advance 100\nexpect-state status 200\n"), 1);
    EXPECT_EQ(run(server.url() + "/", "wait soon\n"), 1);
    EXPECT_EQ(run(server.url() + "/", "advance -5\n"), 1);
}

}  // namespace
