// A sync of the browser's storage that failed after a write (its quota reached) is a write that
// failed: the app shows the storage alert once, and the device's notifications go on in memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/respirello.h"
#include "data/faults.h"
#include "platform/automation/driver.h"
#include "platform/automation/script.h"
#include "platform/core/storage_sync.h"
#include "platform/host.h"

namespace {

using namespace platform;

class StorageFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        HostOptions o;
        o.device = *find_device("iphone5");
        std::filesystem::create_directories(dir_);
        o.folders = make_folders(RESPIRELLO_RESOURCES, dir_);
        o.virtual_clock = true;
        o.start_ms = 1'800'000'000'000;
        o.echo_console = false;
        auto backend = make_headless_backend(o.device);
        ASSERT_TRUE(backend) << backend.error();
        host_ = std::make_unique<Host>(std::move(o), std::move(*backend), [](Runtime& rt) {
            return std::make_unique<app::Respirello>(rt);
        });
        host_->launch();
        driver_ = std::make_unique<Driver>(*host_);
    }
    void TearDown() override {
        driver_.reset();
        host_.reset();
        std::filesystem::remove_all(dir_);
    }
    void run(const std::string& steps) {
        const auto lines = parse_script(steps);
        ASSERT_TRUE(lines) << lines.error();
        for (const auto& line : *lines) {
            const auto ran = driver_->run_line(line);
            ASSERT_TRUE(ran) << line.number << ": " << ran.error();
        }
    }

    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("storage-failure-" + std::to_string(getpid()));
    std::unique_ptr<Host> host_;
    std::unique_ptr<Driver> driver_;
};

TEST_F(StorageFailure, TheStorageAlertShowsOnceAndTheNotificationsGoOnInMemory) {
    const auto fault = data::cannot_store_fault();
    // Past the privacy notice: its acceptance is the first write.
    run("drag informativa 0 -1500\ntap Checkbox\ntap privacy\nwait 100\nexpect-screen info\n"
        "expect-no-alert\n");
    report_storage_failure("quota reached");
    host_->settle();
    run("expect-alert \"" + fault.title + "\" \"" + fault.message + "\"\ndismiss\n");
    EXPECT_TRUE(host_->notifications().kept_in_memory());
    // A second failure in the same launch says nothing more.
    report_storage_failure("quota reached");
    host_->settle();
    run("expect-no-alert\n");
}

TEST_F(StorageFailure, NothingIsHeardOnceTheLaunchIsOver) {
    host_->terminate();
    // The app is gone: a late failure reaches no screen of it.
    report_storage_failure("quota reached");
    EXPECT_FALSE(host_->running());
}

}  // namespace
