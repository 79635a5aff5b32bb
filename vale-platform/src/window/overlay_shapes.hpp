#pragma once
// The overlay's drawing as a present sees it: the shapes it paints with the
// target pixels each may touch, to find where two drawings differ, and the
// drawing held to a region of the target, so that a change of the overlay
// alone is drawn again only where it lies, and the overlay over a change of
// the frame only there.

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "window/redraw.hpp"

namespace vale_platform {

// The display (its position, size and scale), then every triangle with its
// clip rectangle, texture and three vertices as drawn, or a command's
// callback, which may paint anywhere. A triangle's bounds are the target
// pixels met by the box around its vertices within its clip rectangle. None
// for no drawing.
OverlayShapes overlay_shapes(const ImDrawData* drawing, std::uint32_t target_width, std::uint32_t target_height);

// A drawing held to one region of the target after another: each narrows
// the clip rectangles the toolkit gave. The toolkit rounds clip rectangles to
// whole pixels, so it may still paint a pixel beyond the region.
class HeldDrawing {
public:
    explicit HeldDrawing(ImDrawData& drawing);
    // False when the drawing paints nothing in the region: none of its
    // commands is left a clip rectangle there.
    bool hold_to(const PixelRect& region);

private:
    ImDrawData* drawing_;
    std::vector<ImVec4> clips_;
};

}  // namespace vale_platform
