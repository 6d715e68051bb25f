// One monkey session: the real app on a fresh device storage, headless on a virtual clock, driven
// line by line through the automation driver, with the invariants checked after every line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "invariants.h"
#include "platform/automation/driver.h"
#include "platform/host.h"

namespace monkey {

// How a session starts; written at the top of a replay file.
struct Start {
    uint64_t seed = 1;
    std::string device = "iphone4";
    bool accepted = false;  // the privacy notice already accepted, with therapies and tests stored
    std::string open;       // a screen shown right after start-up, as --open does; "" for none
    // Where the pollen service answers (a fixture service), and the region codes that name its
    // modes; empty for the settings' own address.
    std::string pollen_url;
    std::vector<std::string> pollen_modes;
};

class Session {
  public:
    Session(const Start& start, const std::filesystem::path& resources);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs one script line; what went wrong (the driver refused the line, or an invariant broke
    // after it), or nothing.
    std::optional<std::string> step(const std::string& line);

    platform::Host& host() { return *host_; }
    platform::Driver& driver() { return *driver_; }
    const std::vector<std::string>& pollen_modes() const { return pollen_modes_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<platform::Host> host_;
    std::unique_ptr<platform::Driver> driver_;
    Invariants invariants_;
    std::vector<std::string> pollen_modes_;
    int line_number_ = 0;
};

// The lines every session of this start begins with (the accepted notice and stored rows, the
// screen to open).
std::vector<std::string> preamble(const Start& start);

struct Failure {
    size_t step;  // index of the failing line
    std::string what;
};

// Runs the preamble and then the lines in a fresh session; the first failure, if any.
std::optional<Failure> replay(const Start& start, const std::vector<std::string>& lines,
                              const std::filesystem::path& resources);

}  // namespace monkey
