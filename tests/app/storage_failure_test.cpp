// A sync of the browser's storage that failed after a write (its quota reached) is a write that
// failed: the app shows the storage alert once, and the device's notifications go on in memory.
#include <gtest/gtest.h>

#include <string>

#include "data/faults.h"
#include "platform/core/storage_sync.h"
#include "tests/app/launched_app.h"

namespace {

using namespace platform;

class StorageFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        app_ = std::make_unique<test_support::LaunchedApp>("storage-failure", "iphone5");
        ASSERT_TRUE(app_->error().empty()) << app_->error();
    }
    void run(const std::string& steps) { ASSERT_TRUE(app_->run(steps)); }

    std::unique_ptr<test_support::LaunchedApp> app_;
};

TEST_F(StorageFailure, TheStorageAlertShowsOnceAndTheNotificationsGoOnInMemory) {
    const auto fault = data::cannot_store_fault();
    // Past the privacy notice: its acceptance is the first write.
    run("drag informativa 0 -1500\ntap Checkbox\ntap privacy\nwait 100\nexpect-screen info\n"
        "expect-no-alert\n");
    report_storage_failure("quota reached");
    app_->host().settle();
    run("expect-alert \"" + fault.title + "\" \"" + fault.message + "\"\ndismiss\n");
    EXPECT_TRUE(app_->host().notifications().kept_in_memory());
    // A second failure in the same launch says nothing more.
    report_storage_failure("quota reached");
    app_->host().settle();
    run("expect-no-alert\n");
}

TEST_F(StorageFailure, NothingIsHeardOnceTheLaunchIsOver) {
    app_->host().terminate();
    // The app is gone: a late failure reaches no screen of it.
    report_storage_failure("quota reached");
    EXPECT_FALSE(app_->host().running());
}

}  // namespace
