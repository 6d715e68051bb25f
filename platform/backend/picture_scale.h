// Pictures resampled to the device pixels they are drawn at, once, with a filter: a triangle whose
// width grows with the reduction (so a picture made smaller averages what it loses, and one made
// larger is interpolated between its pixels), applied down the columns and then along the rows,
// in premultiplied colour so that a transparent pixel's colour never bleeds into its neighbours.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// 32-bit pixels in the machine's order (alpha, or the unused byte, in the top 8 bits). `pitch`
// counts pixels from one row to the next. With `alpha` false the top byte is ignored and written
// as 0xFF. Both sizes at least 1 pixel; the same size copies the pixels unchanged.
struct PixelRows {
    uint32_t* pixels;
    int width, height;
    ptrdiff_t pitch;
};
struct ConstPixelRows {
    const uint32_t* pixels;
    int width, height;
    ptrdiff_t pitch;
};

void resample(const ConstPixelRows& from, const PixelRows& to, bool alpha);

}  // namespace platform
