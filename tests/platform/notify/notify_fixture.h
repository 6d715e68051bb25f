// A device folder for the notification tests, and a payload to arm.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/console.h"
#include "platform/notify/notification_center.h"
#include "test_files.h"

namespace notify_test {

inline platform::NotificationPayload payload(const std::string& alert, int badge = 1) {
    platform::NotificationPayload p;
    p.alert = alert;
    p.badge = badge;
    p.sound = "alarm.caf";
    p.data = {{"scene", "info"}};
    return p;
}

// 2026-03-02T07:10:42Z
inline constexpr int64_t kNow = 1772435442;

class DeviceFolder : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return tmp.path() / "notifications.json"; }
    // The console lines a centre printed that say its notifications live in memory.
    int memory_lines() const {
        int n = 0;
        for (const auto& line : console.lines())
            if (line.find("kept in memory") != std::string::npos) ++n;
        return n;
    }

    data_test::TempDir tmp;
    platform::Console console{false};
};

}  // namespace notify_test
