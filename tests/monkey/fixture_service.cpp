/*
 * Runs a Python script as a child process for as long as the object lives. The constructor forks,
 * sends the child's output to a log file and polls that file until its first line gives the
 * address; the destructor stops the child and deletes the log.
 */
#include "fixture_service.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace monkey {

FixtureService::FixtureService(const std::filesystem::path& script)
    : log_(std::filesystem::temp_directory_path() /
           ("respirello-monkey-fixture-" + std::to_string(getpid()) + ".log")) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot start the fixture service");
    if (pid_ == 0) {
        int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            close(fd);
        }
        // Port 0 lets the system choose a free one, which is why the address has to be read back
        // from the log.
        execlp("python3", "python3", script.c_str(), "--port", "0", "--stall-seconds", "1",
               "--slow-ms", "300", static_cast<char*>(nullptr));
        // Reached only when python3 cannot be started; _exit skips the exit handlers copied from
        // the parent.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log_);
        std::string line;
        if (std::getline(in, line) && line.rfind("listening on ", 0) == 0) {
            url_ = line.substr(13);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the fixture service did not start: " + script.string());
}

FixtureService::~FixtureService() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Collects the ended child, which would otherwise stay as a zombie.
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove(log_, ec);
}

const std::vector<std::string>& FixtureService::modes() {
    // Repeats are weights: an even pick gives "good" 3 times in 16.
    static const std::vector<std::string> m = {"good",          "good",    "good",    "no-success",
                                               "success-false", "http500", "no-data", "odd-entries",
                                               "array",         "garbage", "html",    "truncated",
                                               "close",         "slow",    "stall",   "huge"};
    return m;
}

}  // namespace monkey
