// What the pollen flow has chosen so far: the mode (on the map or from the device's position) and
// the region, by its name and its three-letter code. Each stays unset until a screen, or a
// script, sets it; the board asks for the code and shows the name.
#pragma once

#include <optional>
#include <string>

namespace pollen {

enum class Mode { Map = 0, Position = 1 };

struct PollenChoice {
    std::optional<Mode> mode;
    std::optional<std::string> region_name;
    std::optional<std::string> region_code;
};

}  // namespace pollen
