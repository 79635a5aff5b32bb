/*
 * Reverses each three-byte colour, so stored bytes 10, 20, 30 become 30, 20, 10 in rgb, and
 * refuses input that is not exactly PALETTE_BYTES long.
 */
#include "vale_formats/palette.hpp"

#include <fmt/format.h>

namespace vale_formats {

Result<Palette> Palette::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != PALETTE_BYTES)
        return std::unexpected(
            FormatError::invalid("palette", fmt::format("{} bytes, expected {}", bytes.size(), PALETTE_BYTES)));
    Palette palette;
    for (std::size_t i = 0; i < PALETTE_BYTES; i += 3) {
        palette.rgb[i] = bytes[i + 2];
        palette.rgb[i + 1] = bytes[i + 1];
        palette.rgb[i + 2] = bytes[i];
    }
    return palette;
}

}  // namespace vale_formats
