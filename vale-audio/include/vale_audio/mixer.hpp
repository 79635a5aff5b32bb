#pragma once
// The software mixer, in two halves that share no lock. `Mixer` is the control
// half on the game thread; `MixerEngine` runs inside the audio device's
// callback. They talk only through single-producer, single-consumer rings: a
// command ring to the engine, an event ring back, and one sample ring per
// music stream. The engine never blocks or allocates, and hands every shared
// sound and every finished music ring back inside events, so sample memory is
// always released on the game thread. All mixing is integer arithmetic: gains
// are 16.16 fixed point (0x10000 = 1.0), resampling positions 32.32.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "vale_audio/ring.hpp"
#include "vale_base/error.hpp"

namespace vale_audio {

inline constexpr std::uint32_t UNITY_GAIN = 0x10000;
// Frames mixed at a time; the engine's scratch buffers hold one chunk.
inline constexpr std::size_t CHUNK_FRAMES = 256;
// Samples asked of a music source per fill.
inline constexpr std::size_t STREAM_SCRATCH = 4096;

struct AudioConfig {
    std::size_t voices = 16;
    std::size_t command_capacity = 256;
    // Replaced by the output device's rate before the mixer is built.
    std::uint32_t preferred_rate = 48000;
    // Length of a music sample ring, in milliseconds of the source's rate.
    std::uint32_t stream_buffer_ms = 2000;
    // The readers repeat the current sample instead of interpolating.
    bool no_interpolation = false;
};

// A decoded, immutable mono sound; copies share the samples.
struct Sound {
    std::shared_ptr<const std::vector<std::int16_t>> samples;
    std::uint32_t rate = 0;

    std::size_t size() const { return samples ? samples->size() : 0; }
    std::span<const std::int16_t> view() const {
        return samples ? std::span<const std::int16_t>(*samples) : std::span<const std::int16_t>();
    }
    // Length in milliseconds, truncated.
    std::uint64_t length_ms() const { return std::uint64_t{size()} * 1000 / std::max<std::uint32_t>(rate, 1); }
};

Sound make_sound(std::vector<std::int16_t> samples, std::uint32_t rate);

using VoiceHandle = std::uint64_t;

// Voice groups; a stop selector of ALL_GROUPS means both.
inline constexpr std::uint8_t GROUP_EFFECTS = 0;
inline constexpr std::uint8_t GROUP_BACKGROUND = 1;
inline constexpr std::uint8_t ALL_GROUPS = 2;

// A volume percentage as a 16.16 gain (100 -> 0x10000), truncated.
constexpr std::uint32_t percent_gain(std::uint32_t percent) {
    return static_cast<std::uint32_t>(std::uint64_t{percent} * 65536 / 100);
}

enum class PlayModeCode : std::uint32_t { Once = 0, Looped = 1, LoopRegion = 2 };

struct PlayMode {
    PlayModeCode code = PlayModeCode::Once;
    // Only for LoopRegion: the sample range [loop_start, loop_end) repeats.
    std::uint32_t loop_start = 0;
    std::uint32_t loop_end = 0;
};

struct PlayParams {
    PlayMode mode{};
    std::uint32_t gain = UNITY_GAIN;
    std::uint32_t fade_in_ms = 0;
    std::uint8_t group = GROUP_EFFECTS;
    // Larger is more important.
    std::uint8_t priority = 128;
};

using SampleProducer = RingProducer<std::int16_t>;
using SampleConsumer = RingConsumer<std::int16_t>;

namespace command {
struct Play {
    PlayParams params;
    Sound sound;
    VoiceHandle handle = 0;
};
struct StopVoice {
    VoiceHandle handle = 0;
    std::uint32_t fade_ms = 0;
};
struct SetVoiceGain {
    VoiceHandle handle = 0;
    std::uint32_t gain = UNITY_GAIN;
    std::uint32_t ramp_ms = 0;
};
struct StopGroup {
    std::uint32_t fade_ms = 0;
    std::uint8_t group = ALL_GROUPS;
};
struct SetGroupGain {
    std::uint32_t gain = UNITY_GAIN;
    std::uint32_t ramp_ms = 0;
    std::uint8_t group = GROUP_EFFECTS;
};
struct SetMasterGain {
    std::uint32_t gain = UNITY_GAIN;
    std::uint32_t ramp_ms = 0;
};
struct StartStream {
    SampleConsumer stream;
    std::uint32_t rate = 0;
    std::uint32_t crossfade_ms = 0;
};
struct StopStream {
    std::uint32_t fade_ms = 0;
};
}  // namespace command

struct MixerCommand {
    std::variant<command::Play, command::StopVoice, command::SetVoiceGain, command::StopGroup,
                 command::SetGroupGain, command::SetMasterGain, command::StartStream, command::StopStream>
        value;

    // 0-2 for play requests (the play mode), then 3-9 in the order above.
    std::uint32_t code() const;
};

enum class EventKind : std::uint8_t { Finished = 0, Stopped = 1, Stolen = 2, Dropped = 3, StreamReleased = 255 };

// A music ring coming back from the engine, with its rate.
struct ReleasedStream {
    SampleConsumer stream;
    std::uint32_t rate = 0;
};

struct MixerEvent {
    // The voice's sound, or the released stream.
    std::variant<Sound, ReleasedStream> payload;
    // Meaningless for StreamReleased.
    VoiceHandle handle = 0;
    EventKind kind = EventKind::Finished;
};

// Counters only the audio side increments.
struct MixerStats {
    std::atomic<std::uint64_t> frames{0};
    // Samples read from an empty but live music ring.
    std::atomic<std::uint64_t> underruns{0};
    std::atomic<std::uint64_t> stolen{0};
    std::atomic<std::uint64_t> dropped{0};
    // Events discarded because the ring and the backlog were full.
    std::atomic<std::uint64_t> events_lost{0};
    // Errors reported by the audio output library.
    std::atomic<std::uint64_t> stream_errors{0};
};

// A music source, owned by the control half and never touched by the audio
// thread.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual std::uint32_t rate() const = 0;
    // Writes up to buffer.size() samples; 0 means the source is exhausted.
    virtual std::expected<std::size_t, vale_base::Error> fill(std::span<std::int16_t> buffer) = 0;
};

// A 16.16 gain moving towards its target, one step per output frame.
struct GainRamp {
    std::uint32_t current = UNITY_GAIN;
    std::uint32_t target = UNITY_GAIN;
    // Frames left; 0 = no ramp.
    std::uint32_t remaining = 0;

    // One frame's step; true when the ramp is finished in this frame (also
    // when there was no ramp). The last step lands exactly on the target.
    bool step();
};

// Resampling state of one voice or stream.
struct SampleReader {
    // The samples around the position, each with whether it exists (kept as
    // plain pairs rather than optionals: they sit in the mixer's inner loop).
    std::int64_t cur = 0;
    std::int64_t next = 0;
    bool has_cur = false;
    bool has_next = false;
    // 32.32 source samples per output frame.
    std::uint64_t step = 1;
    // 32.32 position; the low 32 bits are the fraction.
    std::uint64_t frac = 0;
    bool no_interpolation = false;
    bool primed = false;
};

// ms × rate / 1000 in 64 bits, saturated to 0xFFFFFFFF.
std::uint32_t ms_to_frames(std::uint32_t ms, std::uint32_t rate);
// ceil(source rate × 2^32 / mix rate), at least 1.
std::uint64_t reader_step(std::uint32_t source_rate, std::uint32_t mix_rate);

struct Voice {
    bool looping = false;
    std::size_t loop_start = 0;
    std::size_t loop_end = 0;
    SampleReader reader;
    Sound sound;
    VoiceHandle handle = 0;
    // For the stealing order: the older the smaller.
    std::uint64_t start = 0;
    std::size_t position = 0;
    GainRamp gain;
    std::uint8_t group = GROUP_EFFECTS;
    // A fade-out is running; the voice ends when it completes.
    bool stopping = false;
    std::uint8_t priority = 128;
};

struct StreamSlot {
    SampleReader reader;
    SampleConsumer stream;
    std::uint32_t rate = 0;
    GainRamp gain;
    bool stopping = false;
};

// The audio-thread half. Built by `create_mixer`, then touched only by the
// thread that renders.
class MixerEngine {
public:
    MixerEngine(std::uint32_t rate, std::size_t voices, bool no_interpolation, RingConsumer<MixerCommand> commands,
                RingProducer<MixerEvent> events, std::shared_ptr<MixerStats> stats);
    MixerEngine(MixerEngine&&) noexcept = default;
    MixerEngine& operator=(MixerEngine&&) noexcept = default;

    // Applies every queued command; called at the start of each callback.
    void apply_commands();
    // Mixes n frames (at most CHUNK_FRAMES) into out(); nothing when n is larger.
    void mix(std::size_t n);
    // Delivers an event, keeps it in the backlog, or counts it lost.
    void push_event(MixerEvent event);
    // Starts the fade-out of the current stream over `fade` frames.
    void stop_stream(std::uint32_t fade);
    // Moves kept events into the event ring while it has room; called at the
    // end of each callback.
    void flush_backlog();

    std::span<const std::int16_t> out() const { return out_; }
    MixerStats& stats() { return *stats_; }
    std::uint32_t rate() const { return rate_; }
    // For tests and the benchmark: the voice slots and the stream slots.
    const std::vector<std::optional<Voice>>& voice_slots() const { return voice_slots_; }
    const std::optional<StreamSlot>& current_stream() const { return current_; }
    const std::optional<StreamSlot>& fading_stream() const { return fading_; }
    const GainRamp& group_gain(std::uint8_t group) const { return groups_[group != 0 ? 1 : 0]; }
    const GainRamp& master_gain() const { return master_; }

private:
    void apply(MixerCommand& command);
    void play(command::Play& play);
    std::optional<std::size_t> choose_voice_to_steal(std::uint8_t priority) const;
    void end_voice(std::size_t slot, EventKind kind);
    // Ends the voice now when `fade` is 0 frames, else fades it out over them
    // and ends it once silent.
    void stop_voice(std::size_t slot, std::uint32_t fade);
    void release_stream(std::optional<StreamSlot>& slot);
    void set_ramp(GainRamp& ramp, std::uint32_t gain, std::uint32_t ms) const;
    bool mix_stream(std::optional<StreamSlot>& slot, std::size_t n, std::uint64_t& underruns);

    std::optional<StreamSlot> current_;
    std::optional<StreamSlot> fading_;
    // A fixed-size queue of events that did not fit into the event ring.
    std::vector<std::optional<MixerEvent>> backlog_;
    std::size_t backlog_head_ = 0;
    std::size_t backlog_count_ = 0;
    RingProducer<MixerEvent> events_;
    std::shared_ptr<MixerStats> stats_;
    std::vector<std::optional<Voice>> voice_slots_;
    std::vector<std::int64_t> acc_;
    std::vector<std::uint32_t> group_gains_[2];
    std::vector<std::int16_t> out_;
    RingConsumer<MixerCommand> commands_;
    std::uint64_t next_start_ = 0;
    GainRamp groups_[2];
    std::uint32_t rate_ = 1;
    GainRamp master_;
    bool no_interpolation_ = false;
};

// The game-thread half.
class Mixer {
public:
    Mixer(AudioConfig config, RingProducer<MixerCommand> commands, RingConsumer<MixerEvent> events,
          std::shared_ptr<MixerStats> stats);
    Mixer(Mixer&&) noexcept = default;
    Mixer& operator=(Mixer&&) noexcept = default;

    // The handle comes back at once, also when the request only waits in the
    // local queue.
    VoiceHandle play(const Sound& sound, const PlayParams& params);
    void stop_voice(VoiceHandle handle, std::uint32_t fade_ms);
    // Group 0, 1, or ALL_GROUPS.
    void stop_group(std::uint8_t group, std::uint32_t fade_ms);
    void set_group_gain(std::uint8_t group, std::uint32_t gain, std::uint32_t ramp_ms);
    // Pre-fills a new sample ring from the source and starts it with a
    // cross-fade; on a source error the current music plays on.
    std::expected<void, vale_base::Error> start_stream(std::unique_ptr<StreamSource> source,
                                                       std::uint32_t crossfade_ms);
    // Stops feeding (the engine plays what the ring still holds) and fades out.
    void stop_stream(std::uint32_t fade_ms);
    // Flushes the queue, tops up the music ring, drains the events.
    void pump();
    // `pump`, then the (handle, kind) pairs gathered since the last poll.
    std::vector<std::pair<VoiceHandle, EventKind>> poll();

    const AudioConfig& config() const { return config_; }
    const MixerStats& stats() const { return *stats_; }
    std::size_t pending_commands() const { return pending_.size(); }
    // Play requests whose end the engine has not reported yet.
    const std::map<VoiceHandle, Sound>& playing() const { return playing_; }
    bool feeding() const { return feed_.has_value(); }

private:
    struct Feed {
        std::unique_ptr<StreamSource> source;
        SampleProducer ring;
        std::vector<std::int16_t> scratch;
    };

    void send(MixerCommand command);
    bool flush_pending();
    void drain_events();
    void top_up();

    std::deque<MixerCommand> pending_;
    std::vector<std::pair<VoiceHandle, EventKind>> events_;
    std::optional<Feed> feed_;
    AudioConfig config_;
    RingProducer<MixerCommand> commands_;
    RingConsumer<MixerEvent> event_ring_;
    std::shared_ptr<MixerStats> stats_;
    VoiceHandle next_handle_ = 0;
    std::map<VoiceHandle, Sound> playing_;
};

// Builds both halves; `config.preferred_rate` is the mix rate.
std::pair<Mixer, MixerEngine> create_mixer(const AudioConfig& config);

}  // namespace vale_audio
