/*
 * Holds an indexed-colour frame as one byte per pixel in row order and provides its basic writes,
 * along with a grey palette. Pixels start at index 0, and writes outside the frame or beyond the
 * stored bytes are dropped.
 */
#include "vale_render/frame.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vale_render {

Palette grey_palette() {
    Palette p{};
    for (std::size_t i = 0; i < 256; ++i) {
        // Three bytes per entry with equal values, so index 200 becomes (200, 200, 200).
        p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = static_cast<std::uint8_t>(i);
    }
    return p;
}

FrameBuffer::FrameBuffer(std::uint32_t w, std::uint32_t h)
    : pixels(static_cast<std::size_t>(std::uint64_t{w} * h), 0), width(w), height(h) {}

void FrameBuffer::set_pixel(std::int32_t x, std::int32_t y, std::uint8_t index) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height) return;
    const std::uint64_t at = std::uint64_t(std::uint32_t(y)) * width + std::uint32_t(x);
    // The fields are open to every drawer, so the vector may not match them.
    if (at >= pixels.size()) return;
    pixels[static_cast<std::size_t>(at)] = index;
}

void FrameBuffer::resize(std::uint32_t w, std::uint32_t h) {
    // An unchanged size keeps the picture; any other size clears it to index 0 and preserves
    // nothing.
    if (w == width && h == height) return;
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(std::uint64_t{w} * h), 0);
}

void FrameBuffer::fill_rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, std::uint8_t index) {
    const std::int64_t fw = width;
    const std::int64_t fh = height;
    const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, fw);
    // Both ends are clamped separately, so x -3 with width 10 fills columns 0 to 6. The 64-bit sum
    // cannot wrap.
    const std::int64_t x1 = std::clamp<std::int64_t>(std::int64_t{x} + w, 0, fw);
    const std::int64_t y0 = std::clamp<std::int64_t>(y, 0, fh);
    const std::int64_t y_end = std::int64_t{y} + h;
    if (y_end < 0) return;
    const std::int64_t y1 = std::min(y_end, fh);
    if (y1 <= y0 || x1 <= x0) return;
    for (std::int64_t r = y0; r < y1; ++r) {
        const std::uint64_t begin = std::uint64_t(r) * width + std::uint64_t(x0);
        const std::uint64_t end = std::uint64_t(r) * width + std::uint64_t(x1);
        // A row that is not stored in full is skipped whole.
        if (end > pixels.size()) continue;
        std::memset(pixels.data() + begin, index, static_cast<std::size_t>(end - begin));
    }
}

}  // namespace vale_render
