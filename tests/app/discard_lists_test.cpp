// The discard table: what entering each screen throws away, as the app and its features plan it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/respirello.h"

namespace {

// Every screen's id, each once, in the order the app registers them.
const std::vector<std::string>& screen_names() {
    // Built on the first call and kept for the whole run, so the returned reference stays good and
    // the begin() and end() taken from two separate calls further down belong to the same vector.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& plan : app::all_screen_plans()) out.emplace_back(plan.id);
        return out;
    }();
    return names;
}

// An id that no plan carries yields an empty list, not a failure, so a misspelt name in a test
// reads as a screen that discards nothing.
const std::vector<std::string>& discard_list(const std::string& entered) {
    // Static because the function returns a reference into one of these plans; with a local copy
    // it would dangle on return.
    static const auto plans = app::all_screen_plans();
    for (const auto& plan : plans)
        if (plan.id == entered) return plan.discards;
    static const std::vector<std::string> none;
    return none;
}

TEST(DiscardLists, EveryScreenIsPlannedOnce) {
    const auto& names = screen_names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(names.size(), 20u);
}

// Looks anywhere in the list; the order of the discards is checked only by SelectedRows.
bool discards(const std::string& entered, const std::string& other) {
    const auto& list = discard_list(entered);
    return std::find(list.begin(), list.end(), other) != list.end();
}

TEST(DiscardLists, NoListNamesTheScreenEnteredOrAnUnknownScreen) {
    std::set<std::string> known(screen_names().begin(), screen_names().end());
    for (const auto& name : screen_names()) {
        EXPECT_FALSE(discards(name, name)) << name;
        for (const auto& other : discard_list(name))
            EXPECT_TRUE(known.count(other)) << name << " discards unknown " << other;
        const auto& list = discard_list(name);
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size())
            << name << " lists a screen twice";
    }
}

TEST(DiscardLists, ValutaSurvivesHomeButNotItsSecondPage) {
    // Only these four screens discard valuta.
    for (const auto& name : screen_names()) {
        bool expected =
            name == "valuta2" || name == "notifica" || name == "memo" || name == "etichetta";
        // Compared for every screen, so a fifth screen that discards valuta fails as surely as one
        // of the four that stops doing so.
        EXPECT_EQ(discards(name, "valuta"), expected) << name;
    }
}

TEST(DiscardLists, QuestionsArchiveAndResultGoWheneverTheUserLeavesForHome) {
    for (const auto& name : {"autovaluta1", "autovaluta2", "autovaluta3", "autovaluta4",
                             "autovaluta5", "autovaluta6", "zona", "archivio", "memo", "notifica"})
        EXPECT_TRUE(discards("info", name)) << name;
    EXPECT_FALSE(discards("info", "valuta"));
    EXPECT_FALSE(discards("info", "privacy"));
}

TEST(DiscardLists, SelectedRows) {
    struct Row {
        const char* entered;
        // Only the opening entries are pinned in order, with the full length beside them: for
        // memo, etichetta and then autovaluta1, out of 13.
        std::vector<std::string> first;
        size_t size;
    };
    const Row rows[] = {
        {"memo", {"etichetta", "autovaluta1"}, 13},
        {"autovaluta2", {"autovaluta1", "autovaluta3", "autovaluta4", "autovaluta5", "memo"}, 9},
        {"valuta2",
         {"autovaluta1", "autovaluta2", "autovaluta3", "autovaluta4", "autovaluta5", "memo"},
         12},
        {"etichetta", {"autovaluta1"}, 11},
        {"scelta", {"autovaluta1"}, 17},
    };
    for (const auto& r : rows) {
        const auto& list = discard_list(r.entered);
        // std::equal below reads as many entries from the list as first holds, so a shorter list
        // has to stop the test here.
        ASSERT_GE(list.size(), r.first.size()) << r.entered;
        EXPECT_TRUE(std::equal(r.first.begin(), r.first.end(), list.begin())) << r.entered;
        EXPECT_EQ(list.size(), r.size) << r.entered;
    }
}

}  // namespace
