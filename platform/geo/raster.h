// A software rasteriser for the map: polygons (any number of rings, any orientation) are added as
// edges into a coverage buffer with exact anti-aliased area coverage, then composited onto the
// pixels in one colour. Overlapping shapes of one fill count once; rings of opposite turning
// cancel, so holes stay open. Strokes and discs are polygons too.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/painter.h"

namespace platform::geo {

class Rasterizer {
  public:
    Rasterizer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // One directed edge, in pixels (x to the right, y down). Parts outside the buffer still count
    // for the coverage to their right.
    void edge(double x0, double y0, double x1, double y1);
    // A segment stroked with the given width (a quad turned one way).
    void stroke(double x0, double y0, double x1, double y1, double width);
    // A disc of the given radius.
    void disc(double cx, double cy, double radius);

    // Blends the covered pixels with the colour (its alpha times the coverage) and clears the
    // coverage for the next shape.
    void composite(PixelBuffer& out, Color color);
    // Fills the whole buffer with one opaque colour.
    static void clear(PixelBuffer& out, Color color);

  private:
    void clipped_edge(double x0, double y0, double x1, double y1);
    void accumulate(double x0, double y0, double x1, double y1);

    int width_, height_;
    std::vector<float> cover_;  // (width + 2) per row
    int min_row_, max_row_;     // rows touched since the last composite
    // The columns touched in each row since then: composite sums and clears only those, so a
    // thin line or a dot costs what it covers, not the whole buffer.
    std::vector<int> row_from_, row_to_;
};

}  // namespace platform::geo
