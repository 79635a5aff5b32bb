#pragma once
// The audio output: the default output device, played through SDL's audio on
// its own thread, with the mixer's engine inside the device callback. Every
// device sample format gets the same mono 16-bit mix, written to all channels
// of a frame and converted by one small pure function per format. SDL never
// offers 64-bit float or 32-bit unsigned devices; their conversions are kept
// all the same so that every format the output accepts is one table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "vale_audio/mixer.hpp"

namespace vale_audio {

enum class SampleFormat : std::uint8_t { I8, I16, I32, U8, U16, U32, F32, F64 };

// The short lower-case name ("i16", "f32", ...).
const char* sample_format_name(SampleFormat format);

// One mixed sample as each format writes it.
constexpr std::int8_t to_i8(std::int16_t s) { return static_cast<std::int8_t>(s >> 8); }
constexpr std::int16_t to_i16(std::int16_t s) { return s; }
constexpr std::int32_t to_i32(std::int16_t s) { return std::int32_t{s} * 65536; }
constexpr std::uint8_t to_u8(std::int16_t s) { return static_cast<std::uint8_t>((s >> 8) + 128); }
constexpr std::uint16_t to_u16(std::int16_t s) { return static_cast<std::uint16_t>(std::int32_t{s} + 32768); }
constexpr std::uint32_t to_u32(std::int16_t s) { return static_cast<std::uint32_t>(std::int32_t{s} + 32768) * 65536u; }
constexpr float to_f32(std::int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }
constexpr double to_f64(std::int16_t s) { return static_cast<double>(s) * (1.0 / 32768.0); }

// The value each format writes into samples that do not make up a whole frame.
template <class T>
constexpr T silence_of() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return 128;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return 32768;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return 2147483648u;
    else return T{};
}

template <class T>
constexpr T convert_sample(std::int16_t s) {
    if constexpr (std::is_same_v<T, std::int8_t>) return to_i8(s);
    else if constexpr (std::is_same_v<T, std::int16_t>) return to_i16(s);
    else if constexpr (std::is_same_v<T, std::int32_t>) return to_i32(s);
    else if constexpr (std::is_same_v<T, std::uint8_t>) return to_u8(s);
    else if constexpr (std::is_same_v<T, std::uint16_t>) return to_u16(s);
    else if constexpr (std::is_same_v<T, std::uint32_t>) return to_u32(s);
    else if constexpr (std::is_same_v<T, float>) return to_f32(s);
    else return to_f64(s);
}

// The device callback for samples of type T: applies the queued commands,
// mixes whole frames in chunks, writes each mixed sample to every channel of
// its frame, fills a trailing partial frame with silence, hands events back.
template <class T>
void output_callback(MixerEngine& engine, std::span<T> buffer, std::size_t channels) {
    engine.apply_commands();
    const std::size_t c = channels < 1 ? 1 : channels;
    const std::size_t total_frames = buffer.size() / c;
    std::size_t frame = 0;
    while (frame < total_frames) {
        const std::size_t n = std::min(CHUNK_FRAMES, total_frames - frame);
        engine.mix(n);
        const std::span<const std::int16_t> mixed = engine.out();
        for (std::size_t i = 0; i < n; ++i) {
            const T value = convert_sample<T>(mixed[i]);
            T* out = buffer.data() + (frame + i) * c;
            for (std::size_t ch = 0; ch < c; ++ch) out[ch] = value;
        }
        frame += n;
    }
    for (std::size_t i = total_frames * c; i < buffer.size(); ++i) buffer[i] = silence_of<T>();
    engine.flush_backlog();
    engine.stats().frames.fetch_add(total_frames, std::memory_order_relaxed);
}

class AudioError {
public:
    struct NoDevice {};
    // The device's format by its short name ("i24", "u64", ...).
    struct UnsupportedFormat {
        std::string format;
    };
    // The library's own text.
    struct Output {
        std::string source;
    };
    using Variant = std::variant<NoDevice, UnsupportedFormat, Output>;

    template <class T>
        requires std::is_constructible_v<Variant, T>
    AudioError(T value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    std::string message() const;

private:
    Variant value_;
};

struct OpenedOutput;

// The running output stream. A default-made output has no device (pausing
// and resuming it does nothing), which lets the game's sound module run a
// mixer that tests render by hand.
class AudioOutput {
public:
    AudioOutput();
    AudioOutput(AudioOutput&&) noexcept;
    AudioOutput& operator=(AudioOutput&&) noexcept;
    ~AudioOutput();

    // Opens the default output device with its own rate, channels and format,
    // builds the mixer at the device's rate and starts playing.
    static std::expected<OpenedOutput, AudioError> open(const AudioConfig& config);

    // Failures are logged as warnings and otherwise ignored.
    void pause();
    void resume();

    std::uint32_t rate() const { return rate_; }
    std::uint16_t channels() const { return channels_; }
    SampleFormat format() const { return format_; }
    // "AudioOutput { rate: 48000, channels: 2, format: f32 }".
    std::string describe() const;

private:
    struct Device;
    std::unique_ptr<Device> device_;
    std::uint32_t rate_ = 0;
    std::uint16_t channels_ = 0;
    SampleFormat format_ = SampleFormat::I16;
};

struct OpenedOutput {
    Mixer mixer;
    AudioOutput output;
};

}  // namespace vale_audio
