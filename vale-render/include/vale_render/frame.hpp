#pragma once
// The 8-bit picture that everything is drawn into, and the palette that colours
// it only when it is shown or exported.

#include <array>
#include <cstdint>
#include <vector>

namespace vale_render {

// 256 colours of three bytes (red, green, blue) in index order; colour i is at
// bytes 3i, 3i+1, 3i+2. The game data's palette has the same layout.
using Palette = std::array<std::uint8_t, 768>;

// The start-up palette: colour i is (i, i, i), so 0 is black and 255 white.
Palette grey_palette();

// One palette index per pixel, rows from the top, each row exactly `width`
// bytes: pixel (x, y) is byte y × width + x. Drawing outside it is ignored.
struct FrameBuffer {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    FrameBuffer() = default;
    // Every pixel 0.
    FrameBuffer(std::uint32_t width, std::uint32_t height);

    void set_pixel(std::int32_t x, std::int32_t y, std::uint8_t index);

    // Keeps the drawing when the size is unchanged; otherwise the buffer is
    // all zeros at the new size (callers redraw the whole frame after it).
    void resize(std::uint32_t width, std::uint32_t height);

    // The w × h rectangle whose top-left corner is (x, y), cut to the buffer.
    void fill_rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t index);

    friend bool operator==(const FrameBuffer&, const FrameBuffer&) = default;
};

}  // namespace vale_render
