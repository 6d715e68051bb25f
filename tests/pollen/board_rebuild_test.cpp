// The board built again after a discard, in one launch (as each arrival from the region map
// does): the new view has its title lines and rows, asks again and fills again; a board
// discarded while its request is in flight takes no reply.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/respirello.h"
#include "fixture_server.h"
#include "platform/automation/driver.h"
#include "platform/backend/backend.h"
#include "platform/host.h"

namespace {

using namespace platform;

constexpr const char* kReply = R"({"success": true, "data": {"week": "2026-04-13",
  "previous_week": {"levels": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2]},
  "current_week": {"trend": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1]}}})";

class BoardRebuild : public ::testing::Test {
  protected:
    void SetUp() override {
        HostOptions o;
        o.device = *find_device("iphone5");
        std::filesystem::create_directories(dir_);
        o.folders = make_folders(RESPIRELLO_RESOURCES, dir_);
        o.settings = Settings::from_values(
            {{"push_app_id", "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45"},
             {"push_sender_id", "418236590127"},
             {"url_servizio_pollini", server_.url()},
             {"chiave_servizio_pollini", "45fc6e993c590c519075d3a7b4e4479c"}});
        o.virtual_clock = true;
        o.start_ms = 1'800'000'000'000;
        o.echo_console = false;
        auto backend = make_headless_backend(o.device);
        ASSERT_TRUE(backend) << backend.error();
        host_ = std::make_unique<Host>(std::move(o), std::move(*backend), [](Runtime& rt) {
            return std::make_unique<app::Respirello>(rt);
        });
        host_->launch();
        host_->app().set_state("sigla_regione", "LOM");
        host_->app().set_state("regione_scelta", "Lombardia");
        driver_ = std::make_unique<Driver>(*host_);
    }
    void TearDown() override {
        driver_.reset();
        host_.reset();
        std::filesystem::remove_all(dir_);
    }
    // The text of the visible object with this id, or nothing when none is visible.
    std::optional<std::string> text(const std::string& id) {
        auto m = driver_->find(id);
        if (m.size() != 1) return std::nullopt;
        return m[0].node->text_value();
    }
    bool visible(const std::string& id) { return !driver_->find(id).empty(); }
    void show_board() {
        host_->runtime().scenes.show("manuale");
        host_->settle();
    }
    // Leaves the board and discards it, as the region map does on its entry.
    void leave_and_discard() {
        host_->runtime().scenes.show("info");
        host_->settle();
        host_->runtime().scenes.discard("manuale");
    }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("respirello-board-rebuild-" + std::to_string(getpid()));
    net_test::FixtureServer server_{{{net_test::FixtureServer::reply(200, kReply)}}};
    std::unique_ptr<Host> host_;
    std::unique_ptr<Driver> driver_;
};

TEST_F(BoardRebuild, EachBuildHasItsLinesAndRowsAndAsksAgain) {
    for (uint64_t arrival = 1; arrival <= 3; ++arrival) {
        SCOPED_TRACE("arrival " + std::to_string(arrival));
        show_board();
        EXPECT_EQ(text("riga1"), "Concentrazione Pollini");
        EXPECT_EQ(text("riga2"), "Lombardia");
        EXPECT_EQ(text("riga3"), "Connessione al server...");
        EXPECT_FALSE(visible("betulla_1"));
        EXPECT_EQ(host_->requests_started(), arrival);
        host_->finish_work(10'000);
        host_->advance(300);
        EXPECT_EQ(text("riga3"), "13-04-2026");
        EXPECT_TRUE(visible("betulla_1"));
        EXPECT_TRUE(visible("betulla_su"));
        EXPECT_TRUE(visible("cipresso_2"));
        EXPECT_TRUE(visible("cipresso_giu"));
        EXPECT_FALSE(host_->runtime().alerts.any());
        leave_and_discard();
        EXPECT_FALSE(host_->app().state("settimana")->is_string());
    }
}

TEST_F(BoardRebuild, ABoardDiscardedWhileShownTakesNoReply) {
    show_board();
    host_->advance(10);
    host_->runtime().scenes.discard("manuale");
    EXPECT_EQ(host_->runtime().loop.in_flight(), 0u);  // its request ended with its view
    host_->finish_work(1'000);
    host_->advance(1'000);
    EXPECT_TRUE(host_->app().state("settimana")->is_null());
    EXPECT_FALSE(host_->runtime().alerts.any());
    EXPECT_EQ(host_->runtime().loop.pending_timers(), 0u);
}

}  // namespace
