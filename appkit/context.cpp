// The device's layout, settled once, and the console lines that join a label and its value.
#include "appkit/context.h"

namespace appkit {

void AppContext::settle_device(const DeviceLayout& layout) {
    if (device_settled_) return;
    device_ = layout;
    device_settled_ = true;
}

void AppContext::trace(const std::string& label, const std::string& value) {
    // The label and the value are one line, one space apart unless the label ends in one.
    const bool joined = !label.empty() && (label.back() == ' ' || label.back() == '=');
    print(joined ? label + value : label + " " + value);
}

}  // namespace appkit
