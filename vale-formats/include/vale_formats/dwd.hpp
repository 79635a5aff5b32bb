#pragma once
// Digitized sound headers: every sound and voice of the archives, and the
// background music, is a fixed header followed by raw PCM samples.

#include <cstdint>
#include <span>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// The smallest data offset: the header's own length.
inline constexpr std::uint32_t DWD_HEADER_SIZE = 50;

// Borrows the bytes it was parsed from.
struct DwdSound {
    // The sample data inside the input, as many bytes as the header's data length.
    std::span<const std::uint8_t> samples;
    // Sample frames, one sample per channel each.
    std::uint32_t frames = 0;
    // Header bytes carried unchanged; nothing here interprets them.
    std::uint8_t byte_at_24 = 0;
    std::uint8_t byte_at_25 = 0;
    // Samples per second; 0 is left for the player to refuse.
    std::uint16_t rate = 0;
    std::uint16_t word_at_36 = 0;
    std::uint8_t channels = 0;
    // 8 or 16.
    std::uint8_t bits = 0;

    static Result<DwdSound> parse(std::span<const std::uint8_t> bytes);
};

}  // namespace vale_formats
