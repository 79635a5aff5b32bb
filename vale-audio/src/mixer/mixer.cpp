// The control half of the mixer and the records both halves share.

#include "vale_audio/mixer.hpp"

namespace vale_audio {

// Game code drives playback here by queueing commands for an engine that does the mixing, and
// learns each voice's fate from events coming back. Two rings join the halves, one for commands
// and one for events, with a shared stats block beside them. Commands that find the ring full wait
// in a local queue, which is retried in order on each send and pump. Streamed music has its own
// sample ring, filled once before the start command goes out and topped up by pump, so pump or
// poll must be called regularly while a stream plays.
Sound make_sound(std::vector<std::int16_t> samples, std::uint32_t rate) {
    return Sound{std::make_shared<const std::vector<std::int16_t>>(std::move(samples)), rate};
}

// A play reports its mode as the code; other commands report their variant index plus 2, so
// SetMasterGain at index 5 gives 7. Reordering the variant's alternatives changes these codes.
std::uint32_t MixerCommand::code() const {
    if (const auto* p = std::get_if<command::Play>(&value)) return static_cast<std::uint32_t>(p->params.mode.code);
    return static_cast<std::uint32_t>(value.index()) + 2;
}

std::pair<Mixer, MixerEngine> create_mixer(const AudioConfig& config) {
    const std::size_t command_capacity = std::max<std::size_t>(config.command_capacity, 1);
    auto [command_producer, command_consumer] = make_ring<MixerCommand>(command_capacity);
    auto [event_producer, event_consumer] = make_ring<MixerEvent>(config.voices + config.command_capacity + 8);
    auto stats = std::make_shared<MixerStats>();
    MixerEngine engine(config.preferred_rate, config.voices, config.no_interpolation, std::move(command_consumer),
                       std::move(event_producer), stats);
    Mixer mixer(config, std::move(command_producer), std::move(event_consumer), std::move(stats));
    return {std::move(mixer), std::move(engine)};
}

Mixer::Mixer(AudioConfig config, RingProducer<MixerCommand> commands, RingConsumer<MixerEvent> events,
             std::shared_ptr<MixerStats> stats)
    : config_(config), commands_(std::move(commands)), event_ring_(std::move(events)), stats_(std::move(stats)) {}

// The sound is recorded under its handle before the command is sent, and stays in playing_ until
// an event for that handle is drained. A handle is returned even if the engine later drops the
// request, which shows up only as an event.
VoiceHandle Mixer::play(const Sound& sound, const PlayParams& params) {
    const VoiceHandle handle = next_handle_++;
    playing_.insert_or_assign(handle, sound);
    send(MixerCommand{command::Play{params, sound, handle}});
    return handle;
}

void Mixer::stop_voice(VoiceHandle handle, std::uint32_t fade_ms) {
    send(MixerCommand{command::StopVoice{handle, fade_ms}});
}

void Mixer::stop_group(std::uint8_t group, std::uint32_t fade_ms) {
    send(MixerCommand{command::StopGroup{fade_ms, group}});
}

void Mixer::set_group_gain(std::uint8_t group, std::uint32_t gain, std::uint32_t ramp_ms) {
    send(MixerCommand{command::SetGroupGain{gain, ramp_ms, group}});
}

std::expected<void, vale_base::Error> Mixer::start_stream(std::unique_ptr<StreamSource> source,
                                                          std::uint32_t crossfade_ms) {
    const std::uint32_t rate = source->rate();
    // The product is taken in 64 bits because rate times milliseconds can exceed 32. At 8000 Hz
    // and 10 ms this gives 80 samples; a result that rounds down to 0 becomes 1.
    const std::uint64_t capacity = std::max<std::uint64_t>(
        std::uint64_t{std::max<std::uint32_t>(rate, 1)} * std::max<std::uint32_t>(config_.stream_buffer_ms, 1) / 1000,
        1);
    auto [producer, consumer] = make_ring<std::int16_t>(capacity);
    std::vector<std::int16_t> scratch(STREAM_SCRATCH, 0);
    bool ended = false;
    // The new ring is filled before the old feed is touched, so an error from the source returns
    // with the current music still playing.
    for (std::size_t free = producer.free_slots(); free > 0; free = producer.free_slots()) {
        const std::size_t n = std::min(free, STREAM_SCRATCH);
        auto filled = source->fill(std::span(scratch).first(n));
        if (!filled) return std::unexpected(std::move(filled.error()));
        if (*filled == 0) {
            ended = true;
            break;
        }
        producer.push_slice(std::span<const std::int16_t>(scratch).first(std::min(*filled, n)));
    }
    // Dropping the old feed lets the engine end that stream when its ring runs
    // dry or its fade ends.
    feed_.reset();
    // A source that ended during the pre-fill gets no feed; the engine plays what the ring holds
    // and then ends the stream.
    if (!ended) feed_.emplace(Feed{std::move(source), std::move(producer), std::move(scratch)});
    send(MixerCommand{command::StartStream{std::move(consumer), rate, crossfade_ms}});
    return {};
}

void Mixer::stop_stream(std::uint32_t fade_ms) {
    feed_.reset();
    send(MixerCommand{command::StopStream{fade_ms}});
}

void Mixer::pump() {
    flush_pending();
    top_up();
    drain_events();
}

std::vector<std::pair<VoiceHandle, EventKind>> Mixer::poll() {
    pump();
    return std::exchange(events_, {});
}

// Draining first frees event slots for the engine, and voice events gather in events_ until poll.
// A failed try_push must leave the command intact, since it is then moved into the queue.
void Mixer::send(MixerCommand command) {
    drain_events();
    // A command never overtakes one that waits in the queue.
    if (!flush_pending() || !commands_.try_push(command)) pending_.push_back(std::move(command));
}

// True when the queue is empty afterwards.
bool Mixer::flush_pending() {
    while (!pending_.empty()) {
        if (!commands_.try_push(pending_.front())) return false;
        pending_.pop_front();
    }
    return true;
}

void Mixer::top_up() {
    if (!feed_) return;
    // Free space is read again on each pass, so short fills are repeated until the ring is full or
    // the source returns 0.
    for (std::size_t free = feed_->ring.free_slots(); free > 0; free = feed_->ring.free_slots()) {
        const std::size_t n = std::min(free, STREAM_SCRATCH);
        auto filled = feed_->source->fill(std::span(feed_->scratch).first(n));
        // A failing source ends the music quietly; the engine plays out the ring.
        if (!filled || *filled == 0) {
            feed_.reset();
            return;
        }
        feed_->ring.push_slice(std::span<const std::int16_t>(feed_->scratch).first(std::min(*filled, n)));
    }
}

void Mixer::drain_events() {
    while (auto event = event_ring_.try_pop()) {
        // The payload (a sound or a released ring) is dropped here, on the game thread.
        if (event->kind == EventKind::StreamReleased) continue;
        // Any voice event, whether finished, stopped, stolen or dropped, ends the handle's entry.
        playing_.erase(event->handle);
        events_.emplace_back(event->handle, event->kind);
    }
}

}  // namespace vale_audio
