#pragma once
// Where the frame buffer lands in the window: integer scaling (the largest whole
// multiple, sharp pixels) or fit scaling (fills the window on one axis, the other
// letterboxed). The present shader and the pointer mapping share this arithmetic,
// so a window pixel maps to exactly the frame pixel that is drawn on it.

#include <array>
#include <cstdint>
#include <utility>

namespace vale_platform {

struct Placement {
    std::uint32_t fb_width = 0, fb_height = 0;
    std::uint32_t target_width = 0, target_height = 0;
    std::uint32_t dest_width = 0, dest_height = 0;
    // The whole scale factor, at least 1; only informative with fit scaling.
    std::uint32_t scale = 1;
    // The picture's top-left corner in the window; negative when the picture is
    // larger than the window and centred over it.
    std::int32_t x = 0, y = 0;

    static Placement compute(std::uint32_t fb_width, std::uint32_t fb_height, std::uint32_t target_width,
                             std::uint32_t target_height, bool fit);

    // Whether a frame position lies inside the frame buffer.
    bool contains(std::int32_t x, std::int32_t y) const;

    // The frame pixel whose scaled square holds the window position; positions
    // left of or above the picture map to negative coordinates, and every
    // position maps to -1 when nothing is drawn.
    std::pair<std::int32_t, std::int32_t> window_to_frame(double x, double y) const;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// The present shader's uniform block `View`, 48 bytes in three 16-byte rows
// (std140): placement = x, y, fb_width, fb_height; dest = dest_width,
// dest_height, 0, 0; border = the border colour as 0…1 with alpha 1.
struct View {
    std::array<std::int32_t, 4> placement;
    std::array<std::int32_t, 4> dest;
    std::array<float, 4> border;

    static View make(const Placement& placement, std::array<std::uint8_t, 3> border);
};
static_assert(sizeof(View) == 48);

}  // namespace vale_platform
