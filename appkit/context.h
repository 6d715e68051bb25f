// What every screen of the app reaches: the platform's runtime, the app-wide state and the
// database.
#pragma once

#include <memory>
#include <string>

#include "appkit/state.h"
#include "data/database.h"
#include "platform/runtime.h"

namespace appkit {

struct Sounds {
    platform::SoundHandle tick = -1;  // the tab bar and the privacy gate
    platform::SoundHandle button = -1;
    platform::SoundHandle release = -1;
};

struct AppContext {
    platform::Runtime& rt;
    AppState state;
    std::unique_ptr<data::Database> db;
    Sounds sounds;

    void print(const std::string& line) { rt.console.print(line); }
    // A label and its value on one console line.
    void trace(const std::string& label, const std::string& value);
    void play(platform::SoundHandle sound) { rt.audio.play(sound); }
};

}  // namespace appkit
