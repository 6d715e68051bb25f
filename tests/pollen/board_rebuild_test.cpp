// The board built again after a discard, in one launch (as each arrival from the region map
// does): the new view has its title lines and rows, asks again and fills again; a board
// discarded while its request is in flight takes no reply.
#include <gtest/gtest.h>

#include "fixture_server.h"
#include "tests/app/launched_app.h"

namespace {

using namespace platform;

constexpr const char* kReply = R"({"success": true, "data": {"week": "2026-04-13",
  "previous_week": {"levels": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2]},
  "current_week": {"trend": [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1]}}})";

class BoardRebuild : public ::testing::Test {
  protected:
    void SetUp() override {
        app_ = std::make_unique<test_support::LaunchedApp>(
            "board-rebuild", "iphone5",
            Settings::from_values(
                {{"push_app_id", "5b0c7d2e-8a41-4f3b-9c6d-2e7f1a9b3c45"},
                 {"push_sender_id", "418236590127"},
                 {"url_servizio_pollini", server_.url()},
                 {"chiave_servizio_pollini", "45fc6e993c590c519075d3a7b4e4479c"}}));
        ASSERT_TRUE(app_->error().empty()) << app_->error();
        app_->host().app().set_state("sigla_regione", "LOM");
        app_->host().app().set_state("regione_scelta", "Lombardia");
    }
    void TearDown() override { app_.reset(); }  // before the server it asks
    // The text of the visible object with this id, or nothing when none is visible.
    std::optional<std::string> text(const std::string& id) {
        auto m = app_->driver().find(id);
        if (m.size() != 1) return std::nullopt;
        return m[0].node->text_value();
    }
    bool visible(const std::string& id) { return !app_->driver().find(id).empty(); }
    void show_board() {
        app_->host().runtime().scenes.show("manuale");
        app_->host().settle();
    }
    // Leaves the board and discards it, as the region map does on its entry.
    void leave_and_discard() {
        app_->host().runtime().scenes.show("info");
        app_->host().settle();
        app_->host().runtime().scenes.discard("manuale");
    }

    net_test::FixtureServer server_{{{net_test::FixtureServer::reply(200, kReply)}}};
    std::unique_ptr<test_support::LaunchedApp> app_;
};

TEST_F(BoardRebuild, EachBuildHasItsLinesAndRowsAndAsksAgain) {
    for (uint64_t arrival = 1; arrival <= 3; ++arrival) {
        SCOPED_TRACE("arrival " + std::to_string(arrival));
        show_board();
        EXPECT_EQ(text("riga1"), "Concentrazione Pollini");
        EXPECT_EQ(text("riga2"), "Lombardia");
        EXPECT_EQ(text("riga3"), "Connessione al server...");
        EXPECT_FALSE(visible("betulla_1"));
        EXPECT_EQ(app_->host().requests_started(), arrival);
        app_->host().finish_work(10'000);
        app_->host().advance(300);
        EXPECT_EQ(text("riga3"), "13-04-2026");
        EXPECT_TRUE(visible("betulla_1"));
        EXPECT_TRUE(visible("betulla_su"));
        EXPECT_TRUE(visible("cipresso_2"));
        EXPECT_TRUE(visible("cipresso_giu"));
        EXPECT_FALSE(app_->host().runtime().alerts.any());
        leave_and_discard();
        EXPECT_FALSE(app_->host().app().state("settimana")->is_string());
    }
}

TEST_F(BoardRebuild, ABoardDiscardedWhileShownTakesNoReply) {
    show_board();
    app_->host().advance(10);
    app_->host().runtime().scenes.discard("manuale");
    EXPECT_EQ(app_->host().runtime().loop.in_flight(), 0u);  // its request ended with its view
    app_->host().finish_work(1'000);
    app_->host().advance(1'000);
    EXPECT_TRUE(app_->host().app().state("settimana")->is_null());
    EXPECT_FALSE(app_->host().runtime().alerts.any());
    EXPECT_EQ(app_->host().runtime().loop.pending_timers(), 0u);
}

}  // namespace
