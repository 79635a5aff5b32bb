/*
 * Places a sprite on the frame, cuts it to what is visible and copies its opaque pixels. blit_area
 * does the geometry and yields no area when nothing would show; blit_sprite then walks that area
 * pixel by pixel, testing the mask. The loops index the frame without further checks, so they rely
 * on blit_area having kept every row and column within the stored pixels.
 */
#include "vale_render/blit.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace vale_render {

std::optional<BlitArea> blit_area(const FrameBuffer& frame, const vale_formats::Sprite& sprite, std::int32_t x,
                                  std::int32_t y, const BlitOptions& options) {
    // The sums below are done in 64 bits, so a position near the 32-bit limits cannot overflow
    // when offsets and sizes are added.
    constexpr std::int64_t I32_MAX = std::numeric_limits<std::int32_t>::max();
    const std::int64_t width = sprite.width;
    const std::int64_t height = sprite.height;
    // Flipping mirrors about x, offset included. With x 50, x_offset -4 and width 10 the sprite
    // covers columns 46 to 55, or 44 to 53 when flipped.
    const std::int64_t left = options.flip ? std::int64_t{x} - sprite.x_offset - width : std::int64_t{x} + sprite.x_offset;
    const std::int64_t top = std::int64_t{y} + sprite.y_offset;

    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t x1 = std::min<std::int64_t>(frame.width, I32_MAX);
    // Rows the pixel vector really holds, should a drawer have left it short.
    const std::int64_t stored_rows =
        frame.width == 0 ? 0 : static_cast<std::int64_t>(frame.pixels.size() / frame.width);
    std::int64_t y1 = std::min<std::int64_t>({frame.height, I32_MAX, stored_rows});
    if (options.clip) {
        const Rect& c = *options.clip;
        // A clip can only narrow the frame's bounds. The far edge uses the unclamped origin, so a
        // clip at x -5 with width 20 leaves columns 0 to 14.
        x0 = std::max<std::int64_t>(c.x, 0);
        y0 = std::max<std::int64_t>(c.y, 0);
        x1 = std::min(std::int64_t{c.x} + c.width, x1);
        y1 = std::min(std::int64_t{c.y} + c.height, y1);
    }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;

    const std::int64_t col_begin = std::max(left, x0);
    const std::int64_t col_end = std::min(left + width, x1);
    const std::int64_t row_begin = std::max(top, y0);
    const std::int64_t row_end = std::min(top + height, y1);
    if (col_end <= col_begin || row_end <= row_begin) return std::nullopt;
    return BlitArea{left, top, static_cast<std::int32_t>(col_begin), static_cast<std::int32_t>(col_end),
                    static_cast<std::int32_t>(row_begin), static_cast<std::int32_t>(row_end)};
}

void blit_sprite(FrameBuffer& frame, const vale_formats::Sprite& sprite, std::int32_t x, std::int32_t y,
                 const BlitOptions& options) {
    const auto area = blit_area(frame, sprite, x, y, options);
    if (!area) return;
    const std::size_t width = sprite.width;
    // A sprite whose pixel or mask vector is short shows only what it holds.
    const std::size_t stored = std::min(sprite.mask.size(), sprite.pixels.size());
    for (std::int32_t py = area->row_begin; py < area->row_end; ++py) {
        const std::size_t row = static_cast<std::size_t>(py - area->top) * width;
        std::uint8_t* out = frame.pixels.data() + static_cast<std::size_t>(py) * frame.width;
        for (std::int32_t px = area->col_begin; px < area->col_end; ++px) {
            // With left 44 and width 10, a flipped sprite shows source column 9 at frame column 44
            // and source column 0 at 53.
            const std::int64_t sx = options.flip ? area->left + sprite.width - 1 - px : px - area->left;
            const std::size_t at = row + static_cast<std::size_t>(sx);
            if (at >= stored || sprite.mask[at] != 1) continue;
            const std::uint8_t c = sprite.pixels[at];
            out[px] = options.remap ? (*options.remap)[c] : c;
        }
    }
}

}  // namespace vale_render
