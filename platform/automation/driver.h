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
#include "platform/core/result.h"
#include "platform/host.h"

namespace platform {

class Driver {
  public:
    // A command holds, or fails with what was expected and what was found.
    using Result = Status;
    using Command = std::function<Result(const ScriptLine&)>;

    // A script is typed by hand; anything larger is not one.
    static constexpr size_t kScriptLimit = size_t{1024} * 1024;

    // Selectors: an object id, text="…", image=PATH, row=N, row=N/ID, or at=X,Y.
    struct Match {
        std::shared_ptr<Node> node;
        Rect visible;  // the part of it that is on screen, in content units
    };
    // A command whose first argument is a selector runs on the frontmost visible match.
    using MatchCommand = std::function<Result(const ScriptLine&, const Match&)>;
    // A touch command runs on the point where its selector's finger comes down.
    using TouchCommand = std::function<Result(const ScriptLine&, float x, float y)>;

    explicit Driver(Host& host);

    // A command that reads its line (l.rest, for JSON) itself.
    void add_command(const std::string& name, Command command);
    // The line fails, naming the command, unless it has exactly `args` arguments (or from
    // min_args to max_args).
    void add_command(const std::string& name, size_t args, Command command);
    void add_command(const std::string& name, size_t min_args, size_t max_args, Command command);
    // The first of exactly `args` arguments is a selector; the line fails when it is malformed or
    // nothing visible matches.
    void add_match_command(const std::string& name, size_t args, MatchCommand command);
    // The first of exactly `args` arguments says where a finger comes down: at=X,Y anywhere in the
    // content area, at any time; any other selector at the centre of the visible part of its
    // frontmost match, which must exist, and never while a transition runs (such input would be
    // dropped, so the line fails instead).
    void add_touch_command(const std::string& name, size_t args, TouchCommand command);
    // `try NAME ...`: a form of a command that does nothing when there is nothing to act on.
    void add_try_command(const std::string& name, Command command);

    // The text of a script file, or the line that says why it cannot be run ("FILE:0: cannot read
    // the script: WHY"): a missing or unreadable file, a folder, a device or pipe, a file over
    // kScriptLimit. Needs no host, so a command line can refuse a script before anything is
    // launched or created.
    static platform::Result<std::string> read_script(const std::filesystem::path& file);
    // Runs the script file; returns 0 when every expectation held, else 1 (after printing
    // "FILE:LINE: ..." to stderr). The host's app is terminated at the end.
    int run_file(const std::filesystem::path& file);
    // The same with the file's text read before (by read_script).
    int run_file(const std::filesystem::path& file, const std::string& text);
    int run_text(const std::string& text, const std::string& name);
    bool quit_requested() const { return quit_; }
    // Ends the launch and the script after the current line.
    void request_quit();

    std::vector<Match> find(const std::string& selector);
    // The frontmost visible match, or why there is none.
    platform::Result<Match> find_one(const std::string& selector);
    nlohmann::json dump() const;

    // A touch as a finger gives it, then everything it caused is run.
    void touch(TouchPhase phase, float x, float y);
    // True while input is dropped (a transition is running).
    bool input_blocked();
    float last_x() const { return last_x_; }
    float last_y() const { return last_y_; }

    Host& host() { return host_; }

    // Runs one line of a script (a tool that generates its lines runs them one by one); the app
    // stays as the line left it.
    Result run_line(const ScriptLine& line);

  private:
    Host& host_;
    std::map<std::string, Command> commands_;
    std::map<std::string, Command> try_commands_;
    bool quit_ = false;
    float last_x_ = 0, last_y_ = 0;
    std::filesystem::path base_;
};

// A JSON string literal for a text, for failure messages.
std::string quote(const std::string& s);

}  // namespace platform
