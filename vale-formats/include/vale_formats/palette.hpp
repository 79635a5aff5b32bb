#pragma once
// The edition's master palette. Stored blue-green-red; kept red-green-blue, the
// order in which the frame palette and every picture export want it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "vale_formats/reader.hpp"

namespace vale_formats {

inline constexpr std::size_t PALETTE_COLOURS = 256;
inline constexpr std::size_t PALETTE_BYTES = PALETTE_COLOURS * 3;

struct Palette {
    // Colour i at bytes 3i, 3i+1, 3i+2: red, green, blue.
    std::array<std::uint8_t, PALETTE_BYTES> rgb{};

    // Exactly 768 stored bytes; errors carry the context "palette".
    static Result<Palette> parse(std::span<const std::uint8_t> bytes);

    friend bool operator==(const Palette&, const Palette&) = default;
};

}  // namespace vale_formats
