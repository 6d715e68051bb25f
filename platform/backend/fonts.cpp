#include "platform/backend/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/backend/font_stream.h"
#include "platform/core/utf8.h"

namespace platform {

namespace {
// A size keeps at most this many glyphs; past it they are dropped and drawn again when needed,
// so text of every script typed over a long run cannot pile up.
constexpr size_t kMaxGlyphs = 2048;

// Opens a face file. The web build's files are in memory already, where mapping one (as FreeType
// does) copies it whole into the wasm's memory: there it is read through a stream instead, the
// parts a line needs as it needs them (font_stream.h).
FT_Error open_face(FT_Library library, const std::filesystem::path& file, FT_Face* face) {
#ifdef __EMSCRIPTEN__
    return open_streamed_face(library, file.string(), 0, face);
#else
    return FT_New_Face(library, file.c_str(), 0, face);
#endif
}

// 26.6 fixed point to whole pixels, up.
int ceil_pixels(FT_Pos v) {
    return static_cast<int>((v + 63) >> 6);
}

std::string reason(FT_Error error) {
    if (const char* s = FT_Error_String(error)) return s;
    return "FreeType error " + std::to_string(error);
}

// Premultiplied `top` laid over `bottom`.
uint32_t over(uint32_t top, uint32_t bottom) {
    const uint32_t keep = 255 - (top >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(
                   255, ((top >> shift) & 0xFF) + (((bottom >> shift) & 0xFF) * keep + 127) / 255)
               << shift;
    return out;
}

// For each of `out` pixels, the `in` pixels it covers when `in` is laid over `out`, with the share
// of it each covers (they add up to 1).
struct Span {
    int first = 0;
    std::vector<float> weights;
};
std::vector<Span> spans(int out, int in) {
    std::vector<Span> result(static_cast<size_t>(out));
    const double step = static_cast<double>(in) / out;
    for (int i = 0; i < out; ++i) {
        const double from = i * step, to = (i + 1) * step;
        Span& span = result[static_cast<size_t>(i)];
        span.first = static_cast<int>(std::floor(from));
        const int last = std::min(in - 1, static_cast<int>(std::ceil(to)) - 1);
        for (int j = span.first; j <= last; ++j) {
            const double covered = std::min<double>(to, j + 1) - std::max<double>(from, j);
            span.weights.push_back(static_cast<float>(covered / step));
        }
    }
    return result;
}

// A colour bitmap (BGRA, premultiplied) scaled to w × h by the share of each source pixel every
// target pixel covers, as premultiplied 0xAARRGGBB words: averaging premultiplied colour keeps
// the edges against transparency clean.
std::vector<uint32_t> scaled_colour(const FT_Bitmap& b, int w, int h) {
    const int sw = static_cast<int>(b.width), sh = static_cast<int>(b.rows);
    const auto across = spans(w, sw), down = spans(h, sh);
    // Across first, into rows of w pixels of four channels (B, G, R, A), then down.
    std::vector<float> rows(static_cast<size_t>(sh) * static_cast<size_t>(w) * 4, 0.f);
    for (int y = 0; y < sh; ++y) {
        const unsigned char* src = b.pitch >= 0
                                       ? b.buffer + static_cast<ptrdiff_t>(y) * b.pitch
                                       : b.buffer + static_cast<ptrdiff_t>(sh - 1 - y) * -b.pitch;
        float* dst = rows.data() + static_cast<ptrdiff_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const Span& span = across[static_cast<size_t>(x)];
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const unsigned char* p =
                    src + (static_cast<ptrdiff_t>(span.first) + static_cast<ptrdiff_t>(k)) * 4;
                for (int c = 0; c < 4; ++c)
                    dst[x * 4 + c] += span.weights[k] * static_cast<float>(p[c]);
            }
        }
    }
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const Span& span = down[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            float v[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const float* p =
                    rows.data() +
                    ((static_cast<ptrdiff_t>(span.first) + static_cast<ptrdiff_t>(k)) * w + x) * 4;
                for (int c = 0; c < 4; ++c) v[c] += span.weights[k] * p[c];
            }
            auto byte = [](float f) {
                return static_cast<uint32_t>(std::clamp(std::lround(f), 0l, 255l));
            };
            const uint32_t a = byte(v[3]);
            // Premultiplied: no channel above the alpha.
            out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                (a << 24) | (std::min(a, byte(v[2])) << 16) | (std::min(a, byte(v[1])) << 8) |
                std::min(a, byte(v[0]));
        }
    }
    return out;
}
}  // namespace

std::filesystem::path Fonts::find(const std::filesystem::path& resources, const char* file) {
    const auto relative = std::filesystem::path("assets") / "fonts" / file;
    std::error_code error;
    if (std::filesystem::exists(resources / relative, error)) return resources / relative;
    missing_.push_back(relative.string());
    return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file;
}

Fonts::Fonts(const std::filesystem::path& resources, float pixels_per_unit,
             std::filesystem::path emoji)
    : scale_(pixels_per_unit) {
    regular_.file = find(resources, "DejaVuSans.ttf");
    bold_.file = find(resources, "DejaVuSans-Bold.ttf");
    emoji_.file = std::move(emoji);
}

Fonts::~Fonts() {
    sizes_.clear();  // FT_Done_Face releases its sizes
    for (Face* f : {&regular_, &bold_, &emoji_})
        if (f->face) FT_Done_Face(f->face);
    if (library_) FT_Done_FreeType(library_);
}

Fonts::Face* Fonts::face(FontStyle style) {
    Face& f = style == FontStyle::Bold ? bold_ : regular_;
    if (!f.opened) {
        f.opened = true;
        FT_Error error = library_ ? 0 : FT_Init_FreeType(&library_);
        if (error == 0) error = open_face(library_, f.file, &f.face);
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

Fonts::Face* Fonts::emoji() {
    Face& f = emoji_;
    if (!f.opened) {
        f.opened = true;
        FT_Error error = library_ ? 0 : FT_Init_FreeType(&library_);
        if (error == 0) error = open_face(library_, f.file, &f.face);
        if (error == 0) {
            // The face's largest bitmap size: every other size is scaled down from it.
            int best = -1;
            for (int i = 0; i < f.face->num_fixed_sizes; ++i)
                if (best < 0 ||
                    f.face->available_sizes[i].y_ppem > f.face->available_sizes[best].y_ppem)
                    best = i;
            if (!FT_HAS_COLOR(f.face) || best < 0 || FT_Select_Size(f.face, best) != 0 ||
                f.face->available_sizes[best].y_ppem <= 0) {
                FT_Done_Face(f.face);
                f.face = nullptr;
                f.error = "it has no colour bitmaps";
            } else {
                f.strike = static_cast<float>(f.face->available_sizes[best].y_ppem) / 64.f;
            }
        } else {
            f.face = nullptr;
            f.error = reason(error);
        }
    }
    return f.face ? &f : nullptr;
}

bool Fonts::emoji_face_arrived() {
    if (emoji_.face) return false;
    emoji_.opened = false;
    emoji_.error.clear();
    if (!emoji()) return false;
    // The boxes drawn for characters DejaVu lacks are looked up again, now in the emoji face.
    for (auto& [key, s] : sizes_) {
        if (!s) continue;
        for (auto it = s->glyphs.begin(); it != s->glyphs.end();)
            it = it->second.index == 0 ? s->glyphs.erase(it) : std::next(it);
    }
    return true;
}

bool Fonts::emoji_glyph(int px, char32_t code, Glyph& g) {
    Face* e = emoji();
    if (!e) return false;
    FT_Face ft = e->face;
    const FT_UInt index = FT_Get_Char_Index(ft, code);
    if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_COLOR) != 0) return false;
    const FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& b = slot->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_BGRA || b.width == 0 || b.rows == 0) return false;
    // The one bitmap size scaled to the line's pixels per em; the advance in whole pixels, as
    // hinted advances are, and the glyph as wide as it.
    const double k = px / static_cast<double>(e->strike);
    g.index = index;
    g.advance = std::lround(static_cast<double>(slot->advance.x) / 64 * k) * 64;
    g.width = std::max(1, static_cast<int>(std::lround(b.width * k)));
    g.rows = std::max(1, static_cast<int>(std::lround(b.rows * k)));
    g.left = static_cast<int>(std::lround(slot->bitmap_left * k));
    g.top = static_cast<int>(std::lround(slot->bitmap_top * k));
    g.colour = scaled_colour(b, g.width, g.rows);
    return true;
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

const Fonts::Glyph& Fonts::glyph(Size& s, int px, char32_t code) {
    auto it = s.glyphs.find(code);
    if (it != s.glyphs.end()) return it->second;
    Glyph g;
    FT_Face ft = s.face->face;
    // A character the font lacks is drawn from the emoji face, or else as the font's
    // missing-glyph box.
    g.index = FT_Get_Char_Index(ft, code);
    if (g.index == 0 && emoji_glyph(px, code, g))
        return s.glyphs.emplace(code, std::move(g)).first->second;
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
        const Glyph& g = glyph(s, px, decode_character(line, pos));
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
    const Glyph& dots = glyph(*s, px, 0x2026);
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
        const Glyph& g = glyph(*s, px, decode_character(line, pos));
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
        if (p.glyph->index == 0) out.lacking = true;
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
        if (!g.colour.empty()) {
            if (out.colour.empty()) out.colour.assign(out.coverage.size(), 0);
            for (int y = std::max(0, -y0); y < g.rows && y0 + y < out.height; ++y) {
                const uint32_t* src = g.colour.data() + static_cast<ptrdiff_t>(y) * g.width;
                uint32_t* dst = out.colour.data() + static_cast<ptrdiff_t>(y0 + y) * out.width;
                for (int x = std::max(0, -x0); x < g.width && x0 + x < out.width; ++x)
                    dst[x0 + x] = over(src[x], dst[x0 + x]);
            }
            continue;
        }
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
