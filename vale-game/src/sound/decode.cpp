/*
 * Turns PCM bytes, bare or inside a DWD container, into mono 16-bit samples. decode_sound parses
 * the container and passes its fields to to_mono_i16, which refuses a zero rate before
 * append_mono_i16 mixes the channels down. Failures travel back as a SoundError, and message()
 * puts them into words.
 */
#include "vale_game/sound/decode.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vale_formats/dwd.hpp"

namespace vale_game::sound {

std::string SoundError::message() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, Format>) return e.error.message();
            else if constexpr (std::is_same_v<E, UnsupportedBits>)
                return fmt::format("{}-bit samples are not supported", e.bits);
            else return "sample rate 0";
        },
        value_);
}

std::expected<void, SoundError> append_mono_i16(std::span<const std::uint8_t> bytes, std::uint8_t channels,
                                                std::uint8_t bits, std::vector<std::int16_t>& out) {
    // Zero channels count as one, so the divisions by c below cannot divide by zero.
    const std::size_t c = std::max<std::uint8_t>(channels, 1);
    if (bits == 16) {
        // A partial frame at the end is dropped: 7 bytes of 16-bit stereo give 7 / 4 = 1 frame.
        const std::size_t frames = bytes.size() / (2 * c);
        out.reserve(out.size() + frames);
        for (std::size_t f = 0; f < frames; ++f) {
            std::int32_t sum = 0;
            for (std::size_t ch = 0; ch < c; ++ch) {
                const std::size_t at = (f * c + ch) * 2;
                sum += static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
            }
            // The average of 16-bit values fits 16 bits again. c is cast to signed because an
            // unsigned division would ruin a negative sum.
            out.push_back(static_cast<std::int16_t>(sum / static_cast<std::int32_t>(c)));
        }
        return {};
    }
    if (bits == 8) {
        const std::size_t frames = bytes.size() / c;
        out.reserve(out.size() + frames);
        for (std::size_t f = 0; f < frames; ++f) {
            std::int32_t sum = 0;
            // Signed 8-bit samples are spread over the 16-bit range: -128 becomes -32768 and 127
            // becomes 32512.
            for (std::size_t ch = 0; ch < c; ++ch) sum += static_cast<std::int8_t>(bytes[f * c + ch]) * 256;
            out.push_back(static_cast<std::int16_t>(sum / static_cast<std::int32_t>(c)));
        }
        return {};
    }
    // Nothing has been appended to out when this error is returned.
    return std::unexpected(SoundError::UnsupportedBits{bits});
}

std::expected<vale_audio::Sound, SoundError> to_mono_i16(std::span<const std::uint8_t> bytes, std::uint32_t rate,
                                                         std::uint8_t channels, std::uint8_t bits) {
    if (rate == 0) return std::unexpected(SoundError::ZeroRate{});
    std::vector<std::int16_t> samples;
    if (auto done = append_mono_i16(bytes, channels, bits, samples); !done) return std::unexpected(done.error());
    return vale_audio::make_sound(std::move(samples), rate);
}

std::expected<vale_audio::Sound, SoundError> decode_sound(std::span<const std::uint8_t> bytes) {
    auto parsed = vale_formats::DwdSound::parse(bytes);
    if (!parsed) return std::unexpected(SoundError::Format{std::move(parsed.error())});
    return to_mono_i16(parsed->samples, parsed->rate, parsed->channels, parsed->bits);
}

}  // namespace vale_game::sound
