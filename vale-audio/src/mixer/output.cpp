// The output device through SDL's audio. The engine lives in a block on the
// heap whose address is the callback's user data; it is filled in before the
// device is unpaused and dropped only after the device is closed, so the
// callback thread and the main thread never touch it at the same time.

#include "vale_audio/output.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include "vale_base/log.hpp"

namespace vale_audio {

namespace {

constexpr std::string_view TARGET = "vale_audio";

std::string sdl_error() { return SDL_GetError(); }

// The device's format, or its short name when the output does not serve it.
std::variant<SampleFormat, std::string> map_format(SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_S8: return SampleFormat::I8;
    case AUDIO_U8: return SampleFormat::U8;
    case AUDIO_S16SYS: return SampleFormat::I16;
    case AUDIO_U16SYS: return SampleFormat::U16;
    case AUDIO_S32SYS: return SampleFormat::I32;
    case AUDIO_F32SYS: return SampleFormat::F32;
    default: break;
    }
    // The byte order opposite to the machine's.
    const char* kind = SDL_AUDIO_ISFLOAT(format) ? "f" : SDL_AUDIO_ISSIGNED(format) ? "i" : "u";
    return fmt::format("{}{}{}", kind, SDL_AUDIO_BITSIZE(format), SDL_AUDIO_ISBIGENDIAN(format) ? "be" : "le");
}

}  // namespace

struct AudioOutput::Device {
    SDL_AudioDeviceID id = 0;
    bool subsystem = false;
    SampleFormat format = SampleFormat::I16;
    std::size_t channels = 1;
    std::optional<MixerEngine> engine;

    ~Device() {
        if (id != 0) SDL_CloseAudioDevice(id);
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void callback(void* user, Uint8* stream, int len) {
        auto& d = *static_cast<Device*>(user);
        const auto bytes = static_cast<std::size_t>(len);
        if (!d.engine) {
            SDL_memset(stream, 0, bytes);
            return;
        }
        auto run = [&]<class T>(T*) {
            output_callback<T>(*d.engine, std::span<T>(reinterpret_cast<T*>(stream), bytes / sizeof(T)), d.channels);
        };
        switch (d.format) {
        case SampleFormat::I8: run(static_cast<std::int8_t*>(nullptr)); break;
        case SampleFormat::I16: run(static_cast<std::int16_t*>(nullptr)); break;
        case SampleFormat::I32: run(static_cast<std::int32_t*>(nullptr)); break;
        case SampleFormat::U8: run(static_cast<std::uint8_t*>(nullptr)); break;
        case SampleFormat::U16: run(static_cast<std::uint16_t*>(nullptr)); break;
        case SampleFormat::U32: run(static_cast<std::uint32_t*>(nullptr)); break;
        case SampleFormat::F32: run(static_cast<float*>(nullptr)); break;
        case SampleFormat::F64: run(static_cast<double*>(nullptr)); break;
        }
    }
};

const char* sample_format_name(SampleFormat format) {
    switch (format) {
    case SampleFormat::I8: return "i8";
    case SampleFormat::I16: return "i16";
    case SampleFormat::I32: return "i32";
    case SampleFormat::U8: return "u8";
    case SampleFormat::U16: return "u16";
    case SampleFormat::U32: return "u32";
    case SampleFormat::F32: return "f32";
    case SampleFormat::F64: return "f64";
    }
    return "?";
}

std::string AudioError::message() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, NoDevice>) return "no audio output device";
            else if constexpr (std::is_same_v<E, UnsupportedFormat>)
                return fmt::format("unsupported device sample format {}", e.format);
            else return e.source;
        },
        value_);
}

AudioOutput::AudioOutput() = default;
AudioOutput::AudioOutput(AudioOutput&&) noexcept = default;
AudioOutput& AudioOutput::operator=(AudioOutput&&) noexcept = default;
AudioOutput::~AudioOutput() = default;

std::expected<OpenedOutput, AudioError> AudioOutput::open(const AudioConfig& config) {
    auto device = std::make_unique<Device>();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::unexpected(AudioError::Output{sdl_error()});
    device->subsystem = true;
    if (SDL_GetNumAudioDevices(0) == 0) return std::unexpected(AudioError::NoDevice{});

    SDL_AudioSpec wanted{};
    int allowed_changes = 0;
    char* name = nullptr;
    if (SDL_GetDefaultAudioInfo(&name, &wanted, 0) == 0) {
        SDL_free(name);
    } else {
        // Drivers that cannot describe their default device (the dummy driver
        // among them) take their own choice of rate, channels and format.
        vale_base::log_debug(TARGET, "no default device information: {}", sdl_error());
        wanted = SDL_AudioSpec{};
        wanted.freq = static_cast<int>(config.preferred_rate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        allowed_changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                          SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    }
    const auto format = map_format(wanted.format);
    if (const auto* unsupported = std::get_if<std::string>(&format))
        return std::unexpected(AudioError::UnsupportedFormat{*unsupported});
    // The library's default buffer size.
    wanted.samples = 0;
    wanted.callback = &Device::callback;
    wanted.userdata = device.get();
    SDL_AudioSpec got{};
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, allowed_changes);
    if (device->id == 0) return std::unexpected(AudioError::Output{sdl_error()});
    const auto got_format = map_format(got.format);
    if (const auto* unsupported = std::get_if<std::string>(&got_format))
        return std::unexpected(AudioError::UnsupportedFormat{*unsupported});

    AudioConfig mix_config = config;
    mix_config.preferred_rate = static_cast<std::uint32_t>(std::max(got.freq, 1));
    auto [mixer, engine] = create_mixer(mix_config);
    device->format = std::get<SampleFormat>(got_format);
    device->channels = std::max<std::size_t>(got.channels, 1);
    device->engine.emplace(std::move(engine));

    AudioOutput output;
    output.rate_ = mix_config.preferred_rate;
    output.channels_ = got.channels;
    output.format_ = device->format;
    output.device_ = std::move(device);
    // Unpausing hands the engine to the callback thread.
    SDL_PauseAudioDevice(output.device_->id, 0);
    return OpenedOutput{std::move(mixer), std::move(output)};
}

// SDL's pause and unpause cannot fail once the device is open.
void AudioOutput::pause() {
    if (device_) SDL_PauseAudioDevice(device_->id, 1);
}

void AudioOutput::resume() {
    if (device_) SDL_PauseAudioDevice(device_->id, 0);
}

std::string AudioOutput::describe() const {
    return fmt::format("AudioOutput {{ rate: {}, channels: {}, format: {} }}", rate_, channels_,
                       sample_format_name(format_));
}

}  // namespace vale_audio
