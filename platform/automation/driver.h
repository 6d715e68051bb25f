// The scripted driver: runs a script against a launched app on a virtual clock and checks what it
// expects. Each command is a row of one table, filled by the command families in commands/;
// features may add their own commands to it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/automation/script.h"
#include "platform/host.h"

namespace platform {

class Driver {
  public:
    // A command returns nothing when it held, or what was expected and what was found.
    using Result = std::optional<std::string>;
    using Command = std::function<Result(const ScriptLine&)>;

    // A script is typed by hand; anything larger is not one.
    static constexpr size_t kScriptLimit = 1024 * 1024;

    // Selectors: an object id, text="…", row=N, row=N/delete, or at=X,Y.
    struct Match {
        std::shared_ptr<Node> node;
        Rect visible;  // the part of it that is on screen, in content units
    };
    // A command whose first argument is a selector runs on the frontmost visible match.
    using MatchCommand = std::function<Result(const ScriptLine&, const Match&)>;

    explicit Driver(Host& host);

    void add_command(const std::string& name, Command command);
    // The command fails, naming itself, when the line has fewer than min_args arguments.
    void add_command(const std::string& name, size_t min_args, Command command);
    // The command's first argument is a selector; the line fails when it has fewer than
    // min_args arguments or nothing visible matches.
    void add_match_command(const std::string& name, size_t min_args, MatchCommand command);

    // Runs the script file; returns 0 when every expectation held, else 1 (after printing
    // "FILE:LINE: ..." to stderr). The host's app is terminated at the end.
    int run_file(const std::filesystem::path& file);
    int run_text(const std::string& text, const std::string& name);
    bool quit_requested() const { return quit_; }
    // Ends the launch and the script after the current line.
    void request_quit();

    std::vector<Match> find(const std::string& selector);
    // The frontmost visible match, or nothing with *error saying why.
    std::optional<Match> find_one(const std::string& selector, std::string* error);
    nlohmann::json dump() const;

    // A touch as a finger gives it, then everything it caused is run.
    void touch(TouchPhase phase, float x, float y);
    float last_x() const { return last_x_; }
    float last_y() const { return last_y_; }

    Host& host() { return host_; }

  private:
    Host& host_;
    std::map<std::string, Command> commands_;
    bool quit_ = false;
    float last_x_ = 0, last_y_ = 0;
    std::filesystem::path base_;
};

// A JSON string literal for a text, for failure messages.
std::string quote(const std::string& s);

}  // namespace platform
