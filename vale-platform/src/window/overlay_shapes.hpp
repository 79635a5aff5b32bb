#pragma once
// The overlay's drawing as a present sees it: the shapes it paints with the
// target pixels each may touch, to find where two drawings differ, and the
// drawing held to a region of the target, so that a change of the overlay
// alone is drawn again only where it lies.

#include <cstdint>

#include "window/redraw.hpp"

struct ImDrawData;

namespace vale_platform {

// The display (its position, size and scale), then every triangle with its
// clip rectangle, texture and three vertices as drawn, or a command's
// callback, which may paint anywhere. A triangle's bounds are the target
// pixels met by the box around its vertices within its clip rectangle. None
// for no drawing.
OverlayShapes overlay_shapes(const ImDrawData* drawing, std::uint32_t target_width, std::uint32_t target_height);

// Narrows every clip rectangle of the drawing to the region. The toolkit
// rounds clip rectangles to whole pixels, so it may still paint a pixel
// beyond the region.
void hold_to_region(ImDrawData& drawing, const PixelRect& region);

}  // namespace vale_platform
