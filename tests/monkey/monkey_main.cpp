// The seeded monkey: random sessions against the real app through the automation driver, the
// invariants checked after every line. A failure prints its seed and the shrunk session, and
// writes it as a replay file.
//
//   monkey --resources DIR [--seed N] [--seeds K] [--events N] [--device NAME] [--out DIR]
//   monkey --resources DIR --replay FILE
//
// Exit status 0 when every session held, 1 when an invariant broke, 2 on a usage error.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "fixture_service.h"
#include "generator.h"
#include "platform/automation/arguments.h"
#include "session.h"
#include "shrink.h"

namespace {

struct Options {
    std::filesystem::path resources;
    uint64_t seed = 1;
    uint64_t seeds = 1;
    uint64_t events = 1000;
    std::string device = "iphone4";
    std::filesystem::path out = ".";
    std::filesystem::path replay;
    std::filesystem::path pollen_fixture;  // the fixture service's script, to start for the run
    // A line put into every session after this many events: how the suite proves that a broken
    // invariant is caught and shrunk.
    std::string inject;
    uint64_t inject_at = 0;
};

constexpr const char* kUsage =
    "usage: monkey --resources DIR [--seed N] [--seeds K] [--events N] [--device NAME] [--out "
    "DIR]\n"
    "       monkey --resources DIR --replay FILE\n"
    "  --inject 'LINE@N' puts LINE into every session after N events (to see a failure caught)\n";

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        auto number = [&](uint64_t& out) {
            auto n = platform::parse_integer(v, 0, 1'000'000'000'000);
            if (n) out = static_cast<uint64_t>(*n);
            return n.has_value();
        };
        if (a == "--resources")
            o.resources = v;
        else if (a == "--seed") {
            if (!number(o.seed)) return false;
        } else if (a == "--seeds") {
            if (!number(o.seeds)) return false;
        } else if (a == "--events") {
            if (!number(o.events)) return false;
        } else if (a == "--device")
            o.device = v;
        else if (a == "--out")
            o.out = v;
        else if (a == "--replay")
            o.replay = v;
        else if (a == "--pollen-fixture")
            o.pollen_fixture = v;
        else if (a == "--inject") {
            auto at = v.rfind('@');
            if (at == std::string::npos) return false;
            auto n = platform::parse_integer(v.substr(at + 1), 0, 1'000'000'000);
            if (!n) return false;
            o.inject = v.substr(0, at);
            o.inject_at = static_cast<uint64_t>(*n);
        } else
            return false;
    }
    return !o.resources.empty();
}

// Each seed decides how its session starts: half of them past the notice with rows stored, some
// on a screen of their own.
monkey::Start start_for(uint64_t seed, const std::string& device,
                        const monkey::FixtureService* fixture) {
    std::mt19937_64 rng(seed ^ 0x5eed);
    monkey::Start s;
    s.seed = seed;
    s.device = device;
    s.accepted = rng() % 2 == 0;
    if (s.accepted && rng() % 4 == 0) s.open = rng() % 2 ? "presentazione" : "privacy";
    if (fixture) {
        s.pollen_url = fixture->url();
        s.pollen_modes = monkey::FixtureService::modes();
    }
    return s;
}

std::string header(const monkey::Start& s) {
    return "# monkey seed=" + std::to_string(s.seed) + " device=" + s.device +
           " accepted=" + (s.accepted ? "1" : "0") + " open=" + s.open +
           " pollen-fixture=" + (s.pollen_url.empty() ? "0" : "1");
}

std::optional<monkey::Start> read_header(const std::string& line) {
    monkey::Start s;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != "#") return std::nullopt;
    in >> word;
    if (word != "monkey") return std::nullopt;
    while (in >> word) {
        auto eq = word.find('=');
        if (eq == std::string::npos) return std::nullopt;
        auto key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "seed") {
            auto n = platform::parse_integer(value, 0, INT64_MAX);
            if (!n) return std::nullopt;
            s.seed = static_cast<uint64_t>(*n);
        } else if (key == "device") {
            s.device = value;
        } else if (key == "accepted") {
            s.accepted = value == "1";
        } else if (key == "open") {
            s.open = value;
        } else if (key == "pollen-fixture") {
            s.pollen_modes =
                value == "1" ? monkey::FixtureService::modes() : std::vector<std::string>{};
        }
    }
    return s;
}

int replay_file(const Options& o) {
    std::ifstream in(o.replay, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first)) {
        std::cerr << "monkey: cannot read " << o.replay << "\n";
        return 2;
    }
    auto start = read_header(first);
    if (!start) {
        std::cerr << "monkey: " << o.replay << " does not begin with a \"# monkey ...\" line\n";
        return 2;
    }
    std::unique_ptr<monkey::FixtureService> fixture;
    if (!start->pollen_modes.empty()) {
        if (o.pollen_fixture.empty()) {
            std::cerr << "monkey: this session had the fixture service: give --pollen-fixture\n";
            return 2;
        }
        fixture = std::make_unique<monkey::FixtureService>(o.pollen_fixture);
        start->pollen_url = fixture->url();
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    auto f = monkey::replay(*start, lines, o.resources);
    if (!f) {
        std::cout << "monkey: the replay holds (" << lines.size() << " lines)\n";
        return 0;
    }
    std::cout << "monkey: line " << f->step + 2 << " (" << lines[f->step] << "): " << f->what
              << "\n";
    return 1;
}

// What the walk counts across its seeds.
struct Tally {
    uint64_t events = 0;
    std::map<std::string, uint64_t> screens;
    // The time steps took, by the screen (or overlay) each began on.
    std::map<std::string, std::pair<double, uint64_t>> step_ms;
};

// The screen a step begins on, as the tally names it.
std::string screen_on(monkey::Session& s) {
    if (!s.host().running()) return "(gate)";
    const auto& scenes = s.host().runtime().scenes;
    if (!scenes.overlay().empty()) return "overlay-" + scenes.overlay();
    return scenes.current().empty() ? "(gate)" : scenes.current();
}

// Runs one line of the walk, timing it and counting the screens it leaves shown.
std::optional<std::string> step(monkey::Session& s, const std::string& line, Tally& tally) {
    ++tally.events;
    const std::string on = screen_on(s);
    const auto stepped = std::chrono::steady_clock::now();
    auto failed = s.step(line);
    auto& [ms, count] = tally.step_ms[on];
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepped)
              .count();
    ++count;
    if (failed) return failed;
    if (s.host().running()) {
        const auto& scenes = s.host().runtime().scenes;
        ++tally.screens[scenes.current().empty() ? "(gate)" : scenes.current()];
        if (!scenes.overlay().empty()) ++tally.screens["overlay-" + scenes.overlay()];
    }
    return std::nullopt;
}

// One seed's session: the lines it ran, and the invariant it broke, if one.
std::optional<monkey::Failure> walk(const Options& o, const monkey::Start& start, uint64_t seed,
                                    std::vector<std::string>& lines, Tally& tally) {
    std::mt19937_64 rng(seed);
    monkey::Session s(start, o.resources);
    for (const auto& line : monkey::preamble(start))
        if (auto f = s.step(line)) return monkey::Failure{0, "preamble: " + *f};
    bool injected = false;
    while (lines.size() < o.events) {
        auto next = monkey::next_event(rng, s);
        // The first event at or after the count (an event of several lines may step over it).
        if (!o.inject.empty() && !injected && lines.size() >= o.inject_at) {
            next = {o.inject};
            injected = true;
        }
        for (const auto& line : next) {
            lines.push_back(line);
            if (auto f = step(s, line, tally)) return monkey::Failure{lines.size() - 1, *f};
        }
    }
    return std::nullopt;
}

// Says where the seed failed, shrinks its session and writes the script that replays it.
void report(const Options& o, const monkey::Start& start, uint64_t seed,
            const std::vector<std::string>& lines, const monkey::Failure& failure) {
    std::cout << "monkey: seed " << seed << " failed at event " << failure.step + 1 << ": "
              << failure.what << "\n";
    auto shrunk = monkey::shrink(start, lines, failure, o.resources);
    auto file = o.out / ("monkey-seed-" + std::to_string(seed) + ".script");
    std::ofstream out(file, std::ios::binary);
    out << header(start) << "\n";
    for (const auto& l : shrunk) out << l << "\n";
    std::cout << "monkey: shrunk to " << shrunk.size() << " events, replay with --replay "
              << file.string() << ":\n"
              << header(start) << "\n";
    for (const auto& l : shrunk) std::cout << "  " << l << "\n";
}

void print_figures(const Options& o, const Tally& tally, uint64_t failures, double seconds) {
    std::printf(
        "monkey: seeds=%llu events=%llu invariant-failures=%llu seconds=%.1f "
        "events-per-second=%.0f\n",
        static_cast<unsigned long long>(o.seeds), static_cast<unsigned long long>(tally.events),
        static_cast<unsigned long long>(failures), seconds,
        seconds > 0 ? static_cast<double>(tally.events) / seconds : 0.0);
    std::printf("monkey: screens reached (steps on each):");
    for (const auto& [name, n] : tally.screens)
        std::printf(" %s=%llu", name.c_str(), static_cast<unsigned long long>(n));
    std::printf("\n");
    std::printf("monkey: milliseconds a step, by the screen it began on:");
    for (const auto& [name, taken] : tally.step_ms)
        std::printf(" %s=%.1f", name.c_str(), taken.first / static_cast<double>(taken.second));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << kUsage;
        return 2;
    }
    if (!o.replay.empty()) return replay_file(o);

    std::unique_ptr<monkey::FixtureService> fixture;
    if (!o.pollen_fixture.empty())
        fixture = std::make_unique<monkey::FixtureService>(o.pollen_fixture);
    Tally tally;
    uint64_t failures = 0;
    const auto began = std::chrono::steady_clock::now();
    for (uint64_t seed = o.seed; seed < o.seed + o.seeds; ++seed) {
        const auto start = start_for(seed, o.device, fixture.get());
        std::vector<std::string> lines;
        if (auto failure = walk(o, start, seed, lines, tally)) {
            ++failures;
            report(o, start, seed, lines, *failure);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    print_figures(o, tally, failures, seconds);
    return failures ? 1 : 0;
}
