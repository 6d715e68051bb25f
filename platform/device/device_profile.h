// The devices the simulator can pretend to be, and the display configuration each one gets: the
// content area is 320 units wide, its height and scaling follow the device's model and shape.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DeviceProfile {
    std::string name;   // what --device takes
    std::string model;  // the model name the device reports
    int pixel_width;
    int pixel_height;
};

const std::vector<DeviceProfile>& device_profiles();
std::optional<DeviceProfile> find_device(const std::string& name);

enum class Scaling { Letterbox, ZoomStretch };

struct DisplayConfig {
    float content_height;
    Scaling scaling;
    // Image suffixes by scale, tried from the largest threshold the scale reaches.
    struct Variant {
        std::string suffix;
        float min_scale;
    };
    std::vector<Variant> variants;  // ascending min_scale
    bool asks_notification_permission;
};

DisplayConfig display_config_for(const std::string& model, int pixel_width, int pixel_height);

// Where the content area lands on the screen.
struct DisplayMetrics {
    int pixel_width, pixel_height;
    float content_width, content_height;
    float scale_x, scale_y;                     // device pixels per content unit
    float origin_px_x, origin_px_y;             // pixel position of content (0,0)
    float screen_origin_x, screen_origin_y;     // content position of the screen's top-left corner
    float content_scale_x, content_scale_y;     // content units per device pixel
    std::string image_suffix;                   // variant suffix for this scale, "" for the base
    std::vector<std::string> suffix_fallbacks;  // the suffix, then smaller ones, then ""
};

DisplayMetrics compute_metrics(const DisplayConfig& config, int pixel_width, int pixel_height);

}  // namespace platform
