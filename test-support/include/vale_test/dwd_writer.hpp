#pragma once
// Writes digitized sound files around generated samples, for the tests of the
// sound reader, the mixer and the sample game directory.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vale_test {

// Every header field of a sound file, each settable on its own so that a test
// can break exactly one of them.
struct DwdFile {
    std::uint8_t byte_at_24 = 1;
    std::uint8_t byte_at_25 = 0;
    std::uint8_t compression = 0;
    std::uint16_t rate = 11025;
    std::uint8_t channels = 1;
    std::uint8_t bits = 8;
    std::uint16_t word_at_36 = 0;
    // Default to the samples' length and the frames they hold.
    std::optional<std::uint32_t> data_length{};
    std::optional<std::uint32_t> frames{};
    std::uint32_t data_offset = 50;
    // Raw sample bytes, little-endian for 16-bit samples.
    std::vector<std::uint8_t> samples{};
};

// The 50-byte header, zeros up to the data offset (the samples never start
// inside the header, whatever the offset field says), then the samples. An
// offset far past the samples is better patched into the written bytes, since
// the gap is really written.
std::vector<std::uint8_t> write_dwd(const DwdFile& file);

// Triangle waves with `period` frames a cycle; each channel is shifted by a
// quarter period so that channels can be told apart.
std::vector<std::uint8_t> tone_u8(std::uint32_t frames, std::uint8_t channels = 1, std::uint32_t period = 32);
std::vector<std::int16_t> tone_i16(std::uint32_t frames, std::uint8_t channels = 1, std::uint32_t period = 32);

// Sound files around interleaved samples.
DwdFile dwd_8bit(std::span<const std::uint8_t> samples, std::uint16_t rate = 11025, std::uint8_t channels = 1);
DwdFile dwd_16bit(std::span<const std::int16_t> samples, std::uint16_t rate = 22050, std::uint8_t channels = 1);

}  // namespace vale_test
