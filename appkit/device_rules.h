// The rules that adapt the app to a device's screen, each one a table: the layout height, the
// device class, the privacy gate's scroll height, the home cover and the full-screen artwork.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace appkit {

struct PixelSize {
    int width, height;
};

int delta_height_for(PixelSize screen);

// Whether the device runs Android: any model whose name does not begin with "iP" (iPhone, iPad,
// iPod run iOS).
bool is_android(const std::string& model);

struct DeviceClass {
    bool is_tablet;
    double gui_scale;
};
// From the content metrics: the visible screen in pixels is (content − 2 × origin) ÷ scale, each
// side rounded; either side of 1024 or more makes a tablet.
DeviceClass device_class_for(float content_width, float content_height, float screen_origin_x,
                             float screen_origin_y, float content_scale_x, float content_scale_y);

int delta_view_for(PixelSize screen);

struct Cover {
    std::string image;
    float height;
};
Cover cover_for(PixelSize screen, int delta_height);

// Full-screen artwork: a screen names its base and taller images, and what each known device
// changes. Rows are tried in order and a later match overrides an earlier one.
enum class DeviceRow {
    Height800,
    Height960,
    Height1280Width800,
    Height1980,
    Height1920Width1200,
    Height1024Or2048
};

struct ArtworkChoice {
    std::string image;
    float offset = 0;  // how far below the content centre the image's centre sits
};

struct ArtworkRule {
    std::string base_image;
    std::string tall_image;  // when delta_height > 567
    struct Override {
        DeviceRow row;
        std::optional<std::string> image;
        float offset;
    };
    std::vector<Override> overrides;
};

ArtworkChoice adapt_artwork(const ArtworkRule& rule, PixelSize screen, int delta_height);
bool device_row_matches(DeviceRow row, PixelSize screen);

}  // namespace appkit
