/*
 * Sets up a throwaway device folder, launches the app headless in it and feeds it script lines one
 * at a time, stopping at the first that goes wrong. The replay function builds a new Session on
 * every call, so no stored row or setting passes from one replay to the next. It runs the preamble
 * lines first, through the same step as the session's own lines, and only then the lines it was
 * given.
 */
#include "session.h"

#include <map>
#include <stdexcept>

#include "app/respirello.h"
#include "platform/automation/script.h"
#include "platform/backend/backend.h"

namespace monkey {

namespace {

// Every session starts at the same instant, so a seed replays exactly.
constexpr int64_t kStartMs = 1'773'900'000'000;  // 2026-03-19, a Thursday

// A name already taken makes create_directory return false without an error, so the loop moves to
// the next suffix: with respirello-monkey-7-0 left behind, seed 7 gets respirello-monkey-7-1.
// Creating the folder is itself the claim on the name, so two runs of one seed never share
// storage.
std::filesystem::path fresh_dir(uint64_t seed) {
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0;; ++i) {
        auto dir = base / ("respirello-monkey-" + std::to_string(seed) + "-" + std::to_string(i));
        std::error_code ec;
        if (std::filesystem::create_directory(dir, ec)) return dir;
        if (ec || i > 10000)
            throw std::runtime_error("cannot make a folder under " + base.string());
    }
}

}  // namespace

Session::Session(const Start& start, const std::filesystem::path& resources)
    : dir_(fresh_dir(start.seed)) {
    platform::HostOptions o;
    auto device = platform::find_device(start.device);
    if (!device) throw std::runtime_error("no device named " + start.device);
    o.device = *device;
    o.folders = platform::make_folders(resources, dir_);
    auto settings = platform::Settings::load(resources / "settings.json", app::setting_rules());
    if (!settings) throw std::runtime_error(settings.error());
    o.settings = *settings;
    // The loaded settings are copied out by rule name and rebuilt, so that only the pollen address
    // differs from the file. Without an address the modes in the start are ignored and
    // pollen_modes_ stays empty.
    if (!start.pollen_url.empty()) {
        std::map<std::string, std::string> values;
        for (const auto& rule : app::setting_rules()) values[rule.name] = settings->get(rule.name);
        values["url_servizio_pollini"] = start.pollen_url;
        o.settings = platform::Settings::from_values(values);
        pollen_modes_ = start.pollen_modes;
    }
    o.virtual_clock = true;
    o.start_ms = kStartMs;
    o.echo_console = false;
    o.app_name = "Respirello";
    // The backend must be made before the Host, since it reads o.device and o is moved from just
    // below.
    auto backend = platform::make_headless_backend(o.device);
    if (!backend) throw std::runtime_error(backend.error());
    host_ = std::make_unique<platform::Host>(
        std::move(o), std::move(*backend),
        [](platform::Runtime& rt) { return std::make_unique<app::Respirello>(rt); });
    host_->launch();
    driver_ = std::make_unique<platform::Driver>(*host_);
}

// The driver goes first because it was built on the host, and the host before the folder that
// holds its storage. The error code keeps a failed removal from throwing out of the destructor.
Session::~Session() {
    driver_.reset();
    host_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// The invariants are checked once, after all that the line parsed into has run; a line that is
// unreadable or refused returns before that check.
std::optional<std::string> Session::step(const std::string& line) {
    ++line_number_;
    auto parsed = platform::parse_script(line);
    if (!parsed) return "the driver could not read the line: " + parsed.error();
    for (const auto& l : *parsed) {
        auto result = driver_->run_line(l);
        if (!result) return "the driver refused the line: expected " + result.error();
    }
    return invariants_.check(*host_, *driver_, line);
}

std::vector<std::string> preamble(const Start& start) {
    std::vector<std::string> lines;
    if (start.accepted) {
        // What a user of some weeks has stored: the notice accepted, two therapies, two tests.
        lines.push_back("sql \"UPDATE archivio2 SET zona = 'letto'\"");
        lines.push_back(
            "sql \"INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Mattina', '08', 30)\"");
        lines.push_back(
            "sql \"INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Sera', '21', 0)\"");
        lines.push_back("sql \"INSERT INTO test (settimane) VALUES (1772000000)\"");
        lines.push_back("sql \"INSERT INTO test (settimane) VALUES (1773000000)\"");
        // The constructor has already launched the app, so it must start again to begin with these
        // rows in place. The show line comes after this, or the restart would undo it.
        lines.push_back("restart");
    }
    if (!start.open.empty()) lines.push_back("show " + start.open);
    return lines;
}

// The step in a Failure counts from the start of lines, not of the preamble. A preamble failure
// also reports step 0, so only its "preamble: " prefix tells it from a failure of the first line.
std::optional<Failure> replay(const Start& start, const std::vector<std::string>& lines,
                              const std::filesystem::path& resources) {
    Session s(start, resources);
    for (const auto& line : preamble(start))
        if (auto f = s.step(line)) return Failure{0, "preamble: " + *f};
    for (size_t i = 0; i < lines.size(); ++i)
        if (auto f = s.step(lines[i])) return Failure{i, *f};
    return std::nullopt;
}

}  // namespace monkey
