/*
 * Writes DiamondWare sound files and makes test tones to put in them. The tone functions sample
 * one triangle wave as interleaved 8-bit or 16-bit values, and the two helpers wrap such samples
 * in a file description. The writer derives the length and frame count from the stored bytes
 * unless the description overrides them.
 */
#include "vale_test/dwd_writer.hpp"

#include <algorithm>
#include <string_view>

#include "vale_base/bytes.hpp"

namespace vale_test {

using vale_base::append_le;

std::vector<std::uint8_t> write_dwd(const DwdFile& file) {
    // The length is given because the signature contains a zero byte, where a view made from the
    // bare literal would end.
    constexpr std::string_view signature{"DiamondWare Digitized\n\0\x1A", 24};
    const std::uint32_t frame_bytes = std::uint32_t{file.bits} / 8 * file.channels;
    const auto length = static_cast<std::uint32_t>(file.samples.size());

    std::vector<std::uint8_t> out(signature.begin(), signature.end());
    out.push_back(file.byte_at_24);
    out.push_back(file.byte_at_25);
    append_le<std::uint32_t>(out, 0);
    out.push_back(0);
    out.push_back(file.compression);
    append_le<std::uint16_t>(out, file.rate);
    out.push_back(file.channels);
    out.push_back(file.bits);
    append_le<std::uint16_t>(out, file.word_at_36);
    append_le<std::uint32_t>(out, file.data_length.value_or(length));
    // Fewer than 8 bits or no channels makes a frame 0 bytes long, so the division is skipped.
    // Otherwise 16 bits and 2 channels make 4 bytes, and 400 bytes count as 100 frames.
    append_le<std::uint32_t>(out, file.frames.value_or(frame_bytes == 0 ? 0 : length / frame_bytes));
    append_le<std::uint32_t>(out, file.data_offset);
    // The header takes 50 bytes. A smaller data offset is stored as given but cuts nothing off,
    // and a larger one is reached with zeros.
    out.resize(std::max<std::size_t>(out.size(), file.data_offset), 0);
    out.insert(out.end(), file.samples.begin(), file.samples.end());
    return out;
}

namespace {

// A triangle from -amplitude to +amplitude over `period` steps.
std::int32_t triangle(std::uint32_t t, std::uint32_t period, std::int32_t amplitude) {
    // A shorter period would make the quarter 0 and the slopes below divide by it.
    if (period < 4) period = 4;
    // 64-bit, since a long period times an amplitude of 32767 can pass the 32-bit range. With
    // period 8 and amplitude 127 the steps are 0, 63, 127, 64, 0, -63, -127, -64.
    const std::int64_t phase = t % period;
    const std::int64_t quarter = period / 4;
    const std::int64_t half = period / 2;
    std::int64_t v;
    if (phase < quarter)
        v = phase * amplitude / quarter;
    else if (phase < quarter + half)
        v = amplitude - (phase - quarter) * 2 * amplitude / half;
    else
        v = -amplitude + (phase - quarter - half) * amplitude / quarter;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -amplitude, amplitude));
}

}  // namespace

// Samples are unsigned around 128, from 1 to 255. Each further channel runs a quarter period
// ahead, so swapped channels show: with period 8, frame 0 is 128 in the first and 255 in the
// second.
std::vector<std::uint8_t> tone_u8(std::uint32_t frames, std::uint8_t channels, std::uint32_t period) {
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{frames} * channels);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels; ++c)
            out.push_back(static_cast<std::uint8_t>(128 + triangle(f + c * period / 4, period, 127)));
    return out;
}

std::vector<std::int16_t> tone_i16(std::uint32_t frames, std::uint8_t channels, std::uint32_t period) {
    std::vector<std::int16_t> out;
    out.reserve(std::size_t{frames} * channels);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(triangle(f + c * period / 4, period, 32767)));
    return out;
}

DwdFile dwd_8bit(std::span<const std::uint8_t> samples, std::uint16_t rate, std::uint8_t channels) {
    DwdFile file;
    file.rate = rate;
    file.channels = channels;
    file.bits = 8;
    file.samples.assign(samples.begin(), samples.end());
    return file;
}

DwdFile dwd_16bit(std::span<const std::int16_t> samples, std::uint16_t rate, std::uint8_t channels) {
    DwdFile file;
    file.rate = rate;
    file.channels = channels;
    file.bits = 16;
    // Stored as little-endian bytes, so the derived data length counts two per sample.
    for (std::int16_t s : samples) append_le<std::int16_t>(file.samples, s);
    return file;
}

}  // namespace vale_test
