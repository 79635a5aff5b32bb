#pragma once
// One mouse cursor image as the executable stores it (a type-1 resource: a hot
// spot followed by a device-independent bitmap), decoded to RGBA.

#include <cstdint>
#include <span>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// Cursors larger than this are refused rather than handed to the window system.
inline constexpr std::uint16_t MAX_CURSOR_SIDE = 256;

struct Cursor {
    // width × height pixels of red, green, blue, alpha; rows from top to bottom.
    std::vector<std::uint8_t> rgba;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t hotspot_x = 0;
    std::uint16_t hotspot_y = 0;

    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Decodes the bytes of one cursor resource. Errors have the context "PE cursor DIB".
Result<Cursor> decode_cursor(std::span<const std::uint8_t> bytes);

}  // namespace vale_formats
