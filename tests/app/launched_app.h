// A launched app on the headless backend with its virtual clock, in a data folder of its own that
// is removed afterwards, and a driver on it: what the tests that run the whole app share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/respirello.h"
#include "platform/automation/driver.h"
#include "platform/automation/script.h"
#include "platform/backend/backend.h"
#include "platform/host.h"

namespace test_support {

class LaunchedApp {
  public:
    // The folder's name starts with `name`; settings replace the shipped ones when given.
    LaunchedApp(const std::string& name, const std::string& device,
                std::optional<platform::Settings> settings = std::nullopt)
        : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        platform::HostOptions o;
        o.device = *platform::find_device(device);
        std::filesystem::create_directories(dir_);
        o.folders = platform::make_folders(RESPIRELLO_RESOURCES, dir_);
        if (settings) o.settings = std::move(*settings);
        o.virtual_clock = true;
        o.start_ms = 1'800'000'000'000;
        o.echo_console = false;
        auto backend = platform::make_headless_backend(o.device);
        if (!backend) {
            error_ = backend.error();
            return;
        }
        host_ = std::make_unique<platform::Host>(
            std::move(o), std::move(*backend),
            [](platform::Runtime& rt) { return std::make_unique<app::Respirello>(rt); });
        host_->launch();
        driver_ = std::make_unique<platform::Driver>(*host_);
    }
    ~LaunchedApp() {
        driver_.reset();
        host_.reset();
        std::filesystem::remove_all(dir_);
    }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    // Empty when the app runs, else why it could not start.
    const std::string& error() const { return error_; }
    platform::Host& host() { return *host_; }
    platform::Driver& driver() { return *driver_; }

    // Runs the script's lines in order; the first that fails names its line.
    ::testing::AssertionResult run(const std::string& script) {
        const auto lines = platform::parse_script(script);
        if (!lines) return ::testing::AssertionFailure() << lines.error();
        for (const auto& line : *lines) {
            const auto ran = driver_->run_line(line);
            if (!ran) return ::testing::AssertionFailure() << line.number << ": " << ran.error();
        }
        return ::testing::AssertionSuccess();
    }

  private:
    std::filesystem::path dir_;
    std::string error_;
    std::unique_ptr<platform::Host> host_;
    std::unique_ptr<platform::Driver> driver_;
};

}  // namespace test_support
