#pragma once
// Turning the edition's digitized sounds into the mixer's mono 16-bit sounds:
// channels are averaged, 8-bit samples (signed) become the high byte.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "vale_audio/mixer.hpp"
#include "vale_formats/format_error.hpp"

namespace vale_game::sound {

class SoundError {
public:
    struct Format {
        vale_formats::FormatError error;
    };
    struct UnsupportedBits {
        std::uint8_t bits;
    };
    struct ZeroRate {};
    using Variant = std::variant<Format, UnsupportedBits, ZeroRate>;

    template <class T>
        requires std::is_constructible_v<Variant, T>
    SoundError(T value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    std::string message() const;

private:
    Variant value_;
};

// Appends the mono samples of interleaved frames of `channels` (0 counts as
// 1) samples of `bits` bits; bytes that do not fill a whole frame are ignored.
std::expected<void, SoundError> append_mono_i16(std::span<const std::uint8_t> bytes, std::uint8_t channels,
                                                std::uint8_t bits, std::vector<std::int16_t>& out);

// `append_mono_i16` into a new sound, refusing a rate of 0.
std::expected<vale_audio::Sound, SoundError> to_mono_i16(std::span<const std::uint8_t> bytes, std::uint32_t rate,
                                                         std::uint8_t channels, std::uint8_t bits);

// A whole sound file.
std::expected<vale_audio::Sound, SoundError> decode_sound(std::span<const std::uint8_t> bytes);

}  // namespace vale_game::sound
