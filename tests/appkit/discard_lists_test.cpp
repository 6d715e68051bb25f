// The discard table: what entering each screen throws away.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "appkit/screen_names.h"

namespace {

// True wherever the name stands in the list; order matters only to SelectedRows, which checks how
// a list begins.
bool discards(const std::string& entered, const std::string& other) {
    const auto& list = appkit::discard_list(entered);
    return std::find(list.begin(), list.end(), other) != list.end();
}

TEST(DiscardLists, NoListNamesTheScreenEnteredOrAnUnknownScreen) {
    // begin() and end() come from two calls, so screen_names() has to hand back one lasting
    // container, not a fresh copy each time.
    std::set<std::string> known(appkit::screen_names().begin(), appkit::screen_names().end());
    for (const auto& name : appkit::screen_names()) {
        // A screen on its own list would be thrown away by the very act of entering it.
        EXPECT_FALSE(discards(name, name)) << name;
        for (const auto& other : appkit::discard_list(name))
            EXPECT_TRUE(known.count(other)) << name << " discards unknown " << other;
        const auto& list = appkit::discard_list(name);
        // A set drops repeats, so the sizes differ as soon as one name is listed twice.
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size())
            << name << " lists a screen twice";
    }
}

TEST(DiscardLists, ValutaSurvivesHomeButNotItsSecondPage) {
    // Only these four screens discard valuta.
    for (const auto& name : appkit::screen_names()) {
        bool expected =
            name == "valuta2" || name == "notifica" || name == "memo" || name == "etichetta";
        // Checked in both directions: the four screens must discard valuta and no other may.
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
        std::vector<std::string> first;
        size_t size;
    };
    // The size covers what the opening entries leave open: scelta pins just autovaluta1 by name,
    // but its list must hold 17 screens.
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
        const auto& list = appkit::discard_list(r.entered);
        // Guards the std::equal below, which would read past the end of a list shorter than the
        // expected opening.
        ASSERT_GE(list.size(), r.first.size()) << r.entered;
        EXPECT_TRUE(std::equal(r.first.begin(), r.first.end(), list.begin())) << r.entered;
        EXPECT_EQ(list.size(), r.size) << r.entered;
    }
}

}  // namespace
