// Durable writes and the storage under them: a file saved whole asks for a sync, and a sync that
// failed reaches every listener alive, in the order they came, and no listener that is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/storage_sync.h"
#include "platform/core/temp_file.h"

namespace {

using platform::on_storage_failure;
using platform::report_storage_failure;
using platform::StorageFailureListener;

TEST(StorageSync, AFileSavedWholeAsksForASyncAndOneCutShortDoesNot) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("storage-sync-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        auto kept = platform::TempFile::create(dir, "saved.tmp-");
        ASSERT_TRUE(kept);
        ASSERT_TRUE(kept->write(std::string("whole")));
        const auto before = platform::storage_syncs_requested();
        ASSERT_TRUE(kept->commit_as(dir / "saved"));
        EXPECT_EQ(platform::storage_syncs_requested(), before + 1);

        auto dropped = platform::TempFile::create(dir, "dropped.tmp-");
        ASSERT_TRUE(dropped);
        ASSERT_TRUE(dropped->write(std::string("half")));
        const auto unchanged = platform::storage_syncs_requested();
        // A rename that cannot happen (a folder that does not exist) is no durable write.
        EXPECT_FALSE(dropped->commit_as(dir / "missing" / "saved"));
        EXPECT_EQ(platform::storage_syncs_requested(), unchanged);
    }
    std::filesystem::remove_all(dir);
}

TEST(StorageSync, AFailureReachesTheListenersAliveInTheOrderTheyCame) {
    std::vector<std::string> heard;
    auto first = on_storage_failure([&](const std::string& why) { heard.push_back("1 " + why); });
    auto second = on_storage_failure([&](const std::string& why) { heard.push_back("2 " + why); });
    StorageFailureListener gone;
    {
        auto scoped = on_storage_failure([&](const std::string&) { heard.push_back("scoped"); });
        gone = std::move(scoped);  // the moved-from handle ends nothing
    }
    auto third = on_storage_failure([&](const std::string&) { heard.push_back("3"); });
    report_storage_failure("quota");
    EXPECT_EQ(heard, (std::vector<std::string>{"1 quota", "2 quota", "scoped", "3"}));

    heard.clear();
    gone.reset();
    second = StorageFailureListener();
    report_storage_failure("again");
    EXPECT_EQ(heard, (std::vector<std::string>{"1 again", "3"}));
}

TEST(StorageSync, AListenerMayDropOthersAndItselfWhileItIsTold) {
    std::vector<std::string> heard;
    StorageFailureListener second, third;
    auto first = on_storage_failure([&](const std::string&) {
        heard.push_back("1");
        second.reset();  // not yet told: it hears nothing
    });
    second = on_storage_failure([&](const std::string&) { heard.push_back("2"); });
    third = on_storage_failure([&](const std::string&) {
        heard.push_back("3");
        third.reset();
    });
    report_storage_failure("x");
    report_storage_failure("y");
    EXPECT_EQ(heard, (std::vector<std::string>{"1", "3", "1"}));
}

}  // namespace
