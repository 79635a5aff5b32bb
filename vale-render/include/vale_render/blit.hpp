#pragma once
// Drawing a game sprite into the frame, pixel by pixel.

#include <array>
#include <cstdint>
#include <optional>

#include "vale_formats/sprite.hpp"
#include "vale_render/frame.hpp"

namespace vale_render {

// A table that replaces every drawn colour index c by table[c].
using RemapTable = std::array<std::uint8_t, 256>;

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct BlitOptions {
    // Borrowed for the call; none draws the sprite's own colours.
    const RemapTable* remap = nullptr;
    // Nothing outside it is written.
    std::optional<Rect> clip = std::nullopt;
    // Mirrors the sprite horizontally around its drawing position.
    bool flip = false;
};

// Where a sprite lands: the frame columns [col_begin, col_end) and rows
// [row_begin, row_end) it covers after clipping, never empty. `left` and `top`
// are the frame position of the sprite's top-left corner (of the mirrored
// picture with flip).
struct BlitArea {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int32_t col_begin = 0;
    std::int32_t col_end = 0;
    std::int32_t row_begin = 0;
    std::int32_t row_end = 0;
};

// None when nothing of the sprite would be visible.
std::optional<BlitArea> blit_area(const FrameBuffer& frame, const vale_formats::Sprite& sprite, std::int32_t x,
                                  std::int32_t y, const BlitOptions& options);

// Draws the sprite whose drawing position is (x, y): opaque pixels replace
// the frame's, transparent ones leave it untouched.
void blit_sprite(FrameBuffer& frame, const vale_formats::Sprite& sprite, std::int32_t x, std::int32_t y,
                 const BlitOptions& options);

}  // namespace vale_render
