// Choosing the process's time zone by name: only zones the system's database holds, never a path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/core/clock.h"

namespace {

// TZ belongs to the whole process, so each case puts back what it found, or later tests would run
// in the wrong zone.
class TimeZone : public testing::Test {
  protected:
    void SetUp() override {
        // The text is copied because a later setenv may invalidate the pointer getenv returned.
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library may go on using the previous zone until tzset reads TZ again.
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(TimeZone, ANamedZoneDecidesLocalTime) {
    ASSERT_TRUE(platform::set_time_zone("America/New_York"));
    // New York is at UTC-5 in January, so 14 - 5 = 9; Rome, at UTC+1, gives 15.
    EXPECT_EQ(platform::to_local(1'768'485'600).hour, 9);  // 2026-01-15T14:00:00Z
    ASSERT_TRUE(platform::set_time_zone("Europe/Rome"));
    EXPECT_EQ(platform::to_local(1'768'485'600).hour, 15);
    ASSERT_TRUE(platform::set_time_zone("UTC"));
    EXPECT_EQ(platform::to_local(1'768'485'600).hour, 14);
}

TEST_F(TimeZone, WhatIsNotAZoneChangesNothing) {
    // A valid zone is set first, so that a refused name has something to leave untouched.
    ASSERT_TRUE(platform::set_time_zone("Europe/Rome"));
    for (const char* bad : {"", "Nowhere/City", "../../etc/passwd", "/etc/localtime",
                            "Europe//Rome", "Europe/", "Europe", "Europe/Rome\n", "CET;rm"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::set_time_zone(bad));
        EXPECT_STREQ(std::getenv("TZ"), "Europe/Rome");
    }
}

}  // namespace
