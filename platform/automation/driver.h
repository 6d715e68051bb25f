// The scripted driver: runs a script against a launched app on a virtual clock and checks what it
// expects. Each command is a row of one table; features add their own commands to it.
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

    explicit Driver(Host& host);
    void add_command(const std::string& name, Command command);

    // Runs the script file; returns 0 when every expectation held, else 1 (after printing
    // "FILE:LINE: ..." to stderr). The host's app is terminated at the end.
    int run_file(const std::filesystem::path& file);
    int run_text(const std::string& text, const std::string& name);
    bool quit_requested() const { return quit_; }

    // Selectors: an object id, text="…", row=N, row=N/delete, or at=X,Y.
    struct Match {
        std::shared_ptr<Node> node;
        Rect visible;  // the part of it that is on screen, in content units
    };
    std::vector<Match> find(const std::string& selector);
    nlohmann::json dump() const;

  private:
    void register_builtins();
    // The frontmost visible match, or nothing with *error saying why.
    std::optional<Match> find_one(const std::string& selector, std::string* error);
    void touch(TouchPhase phase, float x, float y);

    Host& host_;
    std::map<std::string, Command> commands_;
    size_t console_mark_ = 0;
    size_t sound_mark_ = 0;
    bool quit_ = false;
    float last_x_ = 0, last_y_ = 0;
    std::filesystem::path base_;
};

}  // namespace platform
