#include "platform/backend/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/utf8.h"

namespace platform {

namespace {
// A size keeps at most this many glyphs; past it they are dropped and drawn again when needed,
// so text of every script typed over a long run cannot pile up.
constexpr size_t kMaxGlyphs = 2048;

// 26.6 fixed point to whole pixels, up.
int ceil_pixels(FT_Pos v) {
    return static_cast<int>((v + 63) >> 6);
}

std::string reason(FT_Error error) {
    if (const char* s = FT_Error_String(error)) return s;
    return "FreeType error " + std::to_string(error);
}
}  // namespace

std::filesystem::path Fonts::find(const std::filesystem::path& resources, const char* file) {
    const auto relative = std::filesystem::path("assets") / "fonts" / file;
    std::error_code error;
    if (std::filesystem::exists(resources / relative, error)) return resources / relative;
    missing_.push_back(relative.string());
    return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file;
}

Fonts::Fonts(const std::filesystem::path& resources, float pixels_per_unit)
    : scale_(pixels_per_unit) {
    regular_.file = find(resources, "DejaVuSans.ttf");
    bold_.file = find(resources, "DejaVuSans-Bold.ttf");
}

Fonts::~Fonts() {
    sizes_.clear();  // FT_Done_Face releases its sizes
    for (Face* f : {&regular_, &bold_})
        if (f->face) FT_Done_Face(f->face);
    if (library_) FT_Done_FreeType(library_);
}

Fonts::Face* Fonts::face(FontStyle style) {
    Face& f = style == FontStyle::Bold ? bold_ : regular_;
    if (!f.opened) {
        f.opened = true;
        FT_Error error = library_ ? 0 : FT_Init_FreeType(&library_);
        if (error == 0) error = FT_New_Face(library_, f.file.c_str(), 0, &f.face);
        if (error == 0 && !FT_IS_SCALABLE(f.face)) {
            FT_Done_Face(f.face);
            f.error = "it has no outlines";
        } else if (error != 0) {
            f.error = reason(error);
        }
        if (!f.error.empty()) f.face = nullptr;
    }
    return f.face ? &f : nullptr;
}

Fonts::Size* Fonts::size(FontStyle style, int px) {
    const auto key = std::make_pair(static_cast<int>(style), px);
    auto it = sizes_.find(key);
    if (it != sizes_.end()) return it->second.get();
    std::unique_ptr<Size> s;
    if (Face* f = face(style)) {
        s = std::make_unique<Size>();
        s->face = f;
        FT_Face ft = f->face;
        if (FT_New_Size(ft, &s->size) != 0 || FT_Activate_Size(s->size) != 0 ||
            FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(px)) != 0) {
            s.reset();
        } else {
            const FT_Fixed y = ft->size->metrics.y_scale;
            s->ascent = ceil_pixels(FT_MulFix(ft->ascender, y));
            s->line_skip = ceil_pixels(FT_MulFix(ft->height, y));
        }
    }
    return (sizes_[key] = std::move(s)).get();
}

const Fonts::Glyph& Fonts::glyph(Size& s, char32_t code) {
    auto it = s.glyphs.find(code);
    if (it != s.glyphs.end()) return it->second;
    Glyph g;
    FT_Face ft = s.face->face;
    // A character the font lacks draws as its missing-glyph box.
    g.index = FT_Get_Char_Index(ft, code);
    if (FT_Load_Glyph(ft, g.index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        g.advance = slot->advance.x;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
            slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& b = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(b.width);
            g.rows = static_cast<int>(b.rows);
            g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
            for (int y = 0; y < g.rows; ++y) {
                const unsigned char* row =
                    b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(y) * b.pitch
                                 : b.buffer + static_cast<ptrdiff_t>(g.rows - 1 - y) * -b.pitch;
                std::copy(row, row + g.width,
                          g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
            }
        }
    }
    return s.glyphs.emplace(code, std::move(g)).first->second;
}

int Fonts::place(Size& s, int px, std::string_view line, std::vector<Placed>& out, size_t* bytes) {
    out.clear();
    if (s.glyphs.size() > kMaxGlyphs) s.glyphs.clear();
    FT_Activate_Size(s.size);
    FT_Pos pen = 0;
    int left = 0, right = 0;
    const int64_t reach = int64_t{LineInk::kWidest} + int64_t{LineInk::kReach} * px;
    size_t pos = 0;
    while (pos < line.size()) {
        const int x = static_cast<int>((pen + 32) >> 6);
        if (x > reach || out.size() == LineInk::kMostGlyphs) break;
        const Glyph& g = glyph(s, decode_character(line, pos));
        out.push_back({&g, x});
        if (g.width > 0) {
            left = std::min(left, x + g.left);
            right = std::max(right, x + g.left + g.width);
        }
        pen += g.advance;
    }
    right = std::max(right, static_cast<int>((pen + 32) >> 6));
    // A first glyph whose ink starts left of the pen moves the line right by as much.
    for (auto& p : out) p.x -= left;
    glyphs_placed_ += out.size();
    if (bytes) *bytes = pos;
    return right - left;
}

std::optional<std::string> Fonts::fault() {
    // Opening the faces is all the check costs: the letters are looked up and loaded unscaled,
    // with no size made (the first text makes the sizes it draws at).
    for (auto style : {FontStyle::Regular, FontStyle::Bold}) {
        const Face& f = style == FontStyle::Bold ? bold_ : regular_;
        if (!face(style))
            return "the font " + f.file.string() + " cannot be read (" + f.error + ")";
        for (char32_t letter : {U'A', U'g'}) {
            const FT_UInt index = FT_Get_Char_Index(f.face, letter);
            if (index == 0 || FT_Load_Glyph(f.face, index, FT_LOAD_NO_SCALE) != 0 ||
                f.face->glyph->metrics.horiAdvance <= 0)
                return "the font " + f.file.string() + " draws no text";
        }
    }
    return std::nullopt;
}

int Fonts::pixel_size(const TextStyle& style) const {
    return std::max(1, static_cast<int>(std::lround(style.size * scale_)));
}

float Fonts::line_width(const std::string& line, const TextStyle& style) {
    return lay_out(line, style).width;
}

LineLayout Fonts::lay_out(std::string_view line, const TextStyle& style) {
    const int px = pixel_size(style);
    Size* s = size(style.font, px);
    if (!s || line.empty()) return {0, line.size()};
    LineLayout out;
    out.width = static_cast<float>(place(*s, px, line, placed_, &out.bytes)) / scale_;
    return out;
}

LineFit Fonts::fit(std::string_view line, const TextStyle& style, float max_width) {
    const int px = pixel_size(style);
    Size* s = size(style.font, px);
    if (!s || line.empty()) return {line.size(), 0, false};
    if (s->glyphs.size() > kMaxGlyphs) s->glyphs.clear();
    FT_Activate_Size(s->size);
    // Widths in whole pixels, as place() makes them; a start fits when it is no wider than this.
    const double limit = static_cast<double>(max_width) * scale_ + 1e-3;
    const Glyph& dots = glyph(*s, 0x2026);
    const int64_t reach = int64_t{LineInk::kWidest} + int64_t{LineInk::kReach} * px;
    // The pen and the ink's extent after the characters placed so far, as place() keeps them.
    FT_Pos pen = 0;
    int left = 0, right = 0;
    size_t pos = 0, count = 0;
    LineFit best{0, 0, false};  // the widest start found so far that fits with the ellipsis
    for (;;) {
        const int x = static_cast<int>((pen + 32) >> 6);
        const int whole = std::max(right, x) - left;
        if (whole > limit) break;  // no longer start fits, with the ellipsis or without
        if (pos == line.size()) {
            glyphs_placed_ += count;
            return {line.size(), static_cast<float>(whole) / scale_, false};
        }
        // This start with the ellipsis after it, placed as place() would place the two.
        if (count + 1 < LineInk::kMostGlyphs) {
            int l = left, r = right;
            if (dots.width > 0) {
                l = std::min(l, x + dots.left);
                r = std::max(r, x + dots.left + dots.width);
            }
            r = std::max(r, static_cast<int>((pen + dots.advance + 32) >> 6));
            if (r - l <= limit) best = {pos, static_cast<float>(r - l) / scale_, true};
        }
        if (x > reach || count == LineInk::kMostGlyphs) break;
        const Glyph& g = glyph(*s, decode_character(line, pos));
        ++count;
        if (g.width > 0) {
            left = std::min(left, x + g.left);
            right = std::max(right, x + g.left + g.width);
        }
        pen += g.advance;
    }
    glyphs_placed_ += count;
    return best;
}

float Fonts::line_height(const TextStyle& style) {
    Size* s = size(style.font, pixel_size(style));
    if (!s) return style.size * 1.2f;
    return static_cast<float>(s->line_skip) / scale_;
}

bool Fonts::draw(const std::string& line, FontStyle style, int px, LineInk& out) {
    out = LineInk{};
    Size* s = size(style, px);
    if (!s || line.empty()) return false;
    out.line_width = place(*s, px, line, placed_);
    out.width = std::min(out.line_width, LineInk::kWidest);
    // Ink above the line (the accent of a capital at some sizes) or below it grows the picture
    // rather than being cut; the baseline stays where the line has it.
    int top = 0, bottom = s->line_skip;
    for (const auto& p : placed_) {
        if (p.glyph->rows == 0) continue;
        top = std::min(top, s->ascent - p.glyph->top);
        bottom = std::max(bottom, s->ascent - p.glyph->top + p.glyph->rows);
    }
    out.above = -top;
    out.below = bottom - s->line_skip;
    out.height = bottom - top;
    out.baseline = s->ascent + out.above;
    if (out.width <= 0 || out.height <= 0) return false;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (const auto& p : placed_) {
        const Glyph& g = *p.glyph;
        const int x0 = p.x + g.left, y0 = out.baseline - g.top;
        for (int y = std::max(0, -y0); y < g.rows && y0 + y < out.height; ++y) {
            const uint8_t* src = g.coverage.data() + static_cast<ptrdiff_t>(y) * g.width;
            uint8_t* dst = out.coverage.data() + static_cast<ptrdiff_t>(y0 + y) * out.width;
            for (int x = std::max(0, -x0); x < g.width && x0 + x < out.width; ++x)
                dst[x0 + x] = std::max(dst[x0 + x], src[x]);
        }
    }
    return true;
}

}  // namespace platform
