/*
 * Turns a device model and a pixel size into the numbers needed to lay out content 320 units wide.
 * A table of rules, tried in order, picks a display configuration, from which the metrics derive
 * scales, origins and the image suffixes to try. Named profiles are a fixed list searched by exact
 * name.
 */
#include "platform/device/device_profile.h"

#include <algorithm>

namespace platform {

const std::vector<DeviceProfile>& device_profiles() {
    static const std::vector<DeviceProfile> profiles = {
        {"iphone4", "iPhone", 640, 960},
        {"iphone5", "iPhone", 640, 1136},
        {"iphone6", "iPhone", 750, 1334},
        {"iphone6plus", "iPhone", 1242, 2208},
        {"ipad", "iPad", 768, 1024},
        {"ipad-retina", "iPad", 1536, 2048},
        {"nexus-one", "Nexus One", 480, 800},
        {"galaxy-s3", "GT-I9300", 720, 1280},
        {"nexus-7", "Nexus 7", 800, 1280},
        {"nexus-5", "Nexus 5", 1080, 1920},
        {"nexus-7-2013", "Nexus 7 (2013)", 1200, 1920},
        {"nexus-10", "Nexus 10", 1600, 2560},
        {"tablet-1152x1536", "Android Tablet", 1152, 1536},
        {"phone-1080x1980", "Android Phone", 1080, 1980},
    };
    return profiles;
}

std::optional<DeviceProfile> find_device(const std::string& name) {
    for (const auto& p : device_profiles())
        if (p.name == name) return p;
    return std::nullopt;
}

namespace {

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

struct ConfigRow {
    bool (*matches)(const std::string& model, int w, int h);
    DisplayConfig config;
};

// The first matching row applies.
const std::vector<ConfigRow>& config_rows() {
    // Order matters: "iPad" also starts with "iP", so its row must come before the others, or a
    // 1024-pixel-high iPad would get a height of 568 instead of 480. The last row accepts
    // everything, so a match is certain.
    static const std::vector<ConfigRow> rows = {
        {[](const std::string& m, int, int) { return starts_with(m, "iPad"); },
         {480, Scaling::Letterbox, {{"@2x", 1.5f}, {"@4x", 3.f}}, true}},
        {[](const std::string& m, int, int h) { return starts_with(m, "iP") && h > 960; },
         {568, Scaling::Letterbox, {{"@2", 1.5f}, {"@4x", 3.f}}, true}},
        {[](const std::string& m, int, int) { return starts_with(m, "iP"); },
         {480, Scaling::Letterbox, {{"@2", 1.5f}, {"@4x", 3.f}}, true}},
        {[](const std::string&, int w, int h) {
             // A 720x1280 screen has a ratio of 1.78 and gets 570; 800x1280 has 1.6 and falls
             // through to 512. The test of w prevents a division by zero.
             return w > 0 && static_cast<double>(h) / w > 1.72;
         },
         {570, Scaling::ZoomStretch, {{"@2", 2.f}, {"@4x", 3.f}}, false}},
        {[](const std::string&, int, int) { return true; },
         {512, Scaling::ZoomStretch, {{"@2", 2.f}, {"@4x", 3.f}}, false}},
    };
    return rows;
}

}  // namespace

DisplayConfig display_config_for(const std::string& model, int pixel_width, int pixel_height) {
    for (const auto& row : config_rows())
        if (row.matches(model, pixel_width, pixel_height)) return row.config;
    return config_rows().back().config;
}

// Both pixel sizes and the content height must be positive, since the scales are divisors below.
DisplayMetrics compute_metrics(const DisplayConfig& config, int pixel_width, int pixel_height) {
    DisplayMetrics m{};
    m.pixel_width = pixel_width;
    m.pixel_height = pixel_height;
    m.content_width = 320;
    m.content_height = config.content_height;
    float sx = static_cast<float>(pixel_width) / m.content_width;
    float sy = static_cast<float>(pixel_height) / m.content_height;
    // Letterbox uses the smaller scale on both axes so that all the content fits. For 768x1024
    // with a height of 480, 2.4 and 2.133 become 2.133 twice, the content is 682.7 pixels wide,
    // and 42.7 pixels remain on each side. Otherwise each axis keeps its own scale and both
    // origins are 0.
    if (config.scaling == Scaling::Letterbox) sx = sy = std::min(sx, sy);
    m.scale_x = sx;
    m.scale_y = sy;
    m.origin_px_x = (static_cast<float>(pixel_width) - m.content_width * sx) / 2;
    m.origin_px_y = (static_cast<float>(pixel_height) - m.content_height * sy) / 2;
    // The screen's left edge in content units, zero or negative: 42.7 pixels at 2.133 give -20.
    m.screen_origin_x = -m.origin_px_x / sx;
    m.screen_origin_y = -m.origin_px_y / sy;
    m.content_scale_x = 1 / sx;
    m.content_scale_y = 1 / sy;
    float scale = std::min(sx, sy);
    // The last variant reached wins, so the variants must be listed by rising min_scale. A scale
    // of 2.133 reaches 1.5 but not 3, which selects "@2x" on an iPad.
    for (const auto& v : config.variants)
        if (scale >= v.min_scale) m.image_suffix = v.suffix;
    // Going from the largest variant down, those above the chosen one are skipped, and it and the
    // smaller ones are kept. A scale of 3.2 on an iPad gives "@4x", "@2x" and then the empty
    // suffix, which ends the list in every case.
    bool reached = false;
    for (auto it = config.variants.rbegin(); it != config.variants.rend(); ++it) {
        if (it->suffix == m.image_suffix) reached = true;
        if (reached) m.suffix_fallbacks.push_back(it->suffix);
    }
    m.suffix_fallbacks.push_back("");
    return m;
}

}  // namespace platform
