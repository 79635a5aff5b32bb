#pragma once
// 8-bit Windows bitmaps, uncompressed or RLE8: the picture behind the ranger
// certificate.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// The largest picture accepted, in pixels: a bound that keeps a forged header
// from asking for gigabytes.
inline constexpr std::uint64_t BMP_MAX_PIXELS = 16777216;

struct BmpImage {
    // width × height palette indexes, row-major, the top row first whatever the
    // file's row order.
    std::vector<std::uint8_t> pixels;
    // 256 colours of red, green, blue; entries the file does not hold are black.
    std::array<std::uint8_t, 768> palette{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // How many palette entries the file held (1 to 256).
    std::uint16_t palette_len = 0;

    static Result<BmpImage> parse(std::span<const std::uint8_t> bytes);

    // width × height × 4 bytes: red, green, blue of each pixel's palette entry
    // and 255.
    std::vector<std::uint8_t> to_rgba() const;

    friend bool operator==(const BmpImage&, const BmpImage&) = default;
};

}  // namespace vale_formats
