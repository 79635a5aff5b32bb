#pragma once
// Run-length sprites as the archives store them, and their decoded form.

#include <cstdint>
#include <span>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

struct Sprite {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Added to the drawing position.
    std::int16_t x_offset = 0;
    std::int16_t y_offset = 0;
    std::uint8_t transparent_index = 0;
    // width × height colour indexes, row-major (0 where nothing was written).
    std::vector<std::uint8_t> pixels;
    // width × height, 1 = opaque, 0 = transparent.
    std::vector<std::uint8_t> mask;

    // Decodes a sprite entry of the archive; errors carry the context "sprite".
    static Result<Sprite> parse(std::span<const std::uint8_t> bytes);

    bool opaque(std::size_t x, std::size_t y) const { return mask[y * width + x] != 0; }

    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Neither side of a decoded sprite exceeds this, so a corrupt header cannot ask
// for more than 2 × 4096 × 4096 bytes.
inline constexpr std::uint16_t MAX_SPRITE_SIDE = 4096;

}  // namespace vale_formats
