// The misbehaving pollen service of the tests (tests/fixture/pollen_fixture.py), started for a
// monkey run: it answers each request in the mode the request's region code names.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace monkey {

class FixtureService {
  public:
    // Starts the script with python3; throws when it does not say where it listens within 10 s.
    explicit FixtureService(const std::filesystem::path& script);
    ~FixtureService();
    FixtureService(const FixtureService&) = delete;
    FixtureService& operator=(const FixtureService&) = delete;

    const std::string& url() const { return url_; }
    // The modes a session picks from: each answers at once or within a second.
    static const std::vector<std::string>& modes();

  private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
    std::string url_;
};

}  // namespace monkey
