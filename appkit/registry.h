// What a feature registers itself into as the app starts: its screens with their plans, and the
// values of its state that scripts may read or set.
#pragma once

#include "appkit/screen_table.h"
#include "appkit/script_values.h"

namespace appkit {

struct Registry {
    explicit Registry(platform::SceneManager& scenes) : screens(scenes) {}

    ScreenTable screens;
    ScriptValues values;
};

}  // namespace appkit
