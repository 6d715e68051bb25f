// What start-up works out about the device once, before any screen is made: the height the
// screens are laid out in, whether it is a tablet and the scale the kit's controls are drawn at.
// Every screen reads it; none changes it.
#pragma once

namespace appkit {

struct DeviceLayout {
    int layout_height = 480;  // in content units
    bool is_tablet = false;
    double gui_scale = 1;
};

}  // namespace appkit
