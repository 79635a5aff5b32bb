// The audio-thread half of the mixer. Nothing here blocks, locks or
// allocates: every buffer is made by the constructor, and sounds and rings
// leave only inside events.

#include <algorithm>
#include <limits>
#include <tuple>
#include <type_traits>

#include "vale_audio/mixer.hpp"

namespace vale_audio {

namespace {

// One whole source sample in 32.32 fixed point. A reader's fraction is kept below this between
// frames, and each time it is subtracted the reader moves on by one source sample.
constexpr std::uint64_t ONE = std::uint64_t{1} << 32;

// (a × b) >> shift with the product saturated instead of overflowing; only
// gains far beyond any the game sets can reach the limit.
inline std::int64_t mul_shift(std::int64_t a, std::int64_t b, int shift) {
    std::int64_t product = 0;
    // Without the saturation a huge product would wrap and could flip sign, heard as a loud click.
    // The sign of the true result picks which limit is used; a zero operand cannot overflow.
    if (__builtin_mul_overflow(a, b, &product))
        product = ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                       : std::numeric_limits<std::int64_t>::max();
    // The shift is arithmetic, so negative results round down rather than towards zero: -1 >> 16
    // stays -1.
    return product >> shift;
}

// The combined 16.16 gain of a voice and its group.
std::int64_t combined_gain(std::uint32_t voice, std::uint32_t group) {
    return static_cast<std::int64_t>((std::uint64_t{voice} * group) >> 16);
}

// One output frame of a reader over `fetch`, which stores the next source
// sample and answers true, or answers false when there is none; false back
// means the reader has ended.
template <class Fetch>
inline bool read_sample(SampleReader& r, Fetch&& fetch, std::int64_t& value) {
    // The first two samples are fetched on first use, not when the reader is made, so an empty
    // source ends here without producing a frame. `has_cur` then stays false, and later calls end
    // as well.
    if (!r.primed) {
        r.primed = true;
        r.has_cur = fetch(r.cur);
        if (!r.has_cur) return false;
        r.has_next = fetch(r.next);
    }
    if (!r.has_cur) return false;
    value = r.cur;
    if (!r.no_interpolation) {
        const auto fraction = static_cast<std::int64_t>(r.frac & (ONE - 1));
        // Past the last sample the missing neighbour counts as 0, so the sound slides to silence
        // instead of stopping abruptly. The fraction is below 2^32 and the difference of two
        // 16-bit samples below 2^16, so the product fits easily.
        value += (fraction * ((r.has_next ? r.next : 0) - r.cur)) >> 32;
    }
    r.frac += r.step;
    // A step above one sample goes round several times: 96000 Hz into 48000 Hz consumes two source
    // samples per frame. Once `fetch` has failed it is not called again, and the reader ends when
    // the missing sample becomes `cur`.
    while (r.frac >= ONE) {
        r.frac -= ONE;
        r.cur = r.next;
        r.has_cur = r.has_next;
        if (r.has_next) r.has_next = fetch(r.next);
    }
    return true;
}

// How a voice's chunk ended, if it did.
enum class VoiceEnd : std::uint8_t { Playing, Finished, Stopped };

// Mixes one voice into `acc`. The voice's state is worked on in locals: the
// accumulators are 64-bit integers like the reader's fields, so the compiler
// would otherwise reload every field after each store.
//
// `steady_group` is set when the group's gain holds still over the chunk.
// Then a voice without a ramp has one gain for the whole chunk, and while
// that gain stays below 2^47 no product can overflow; that common case takes
// a loop without the per-frame gain work, with the same results.
VoiceEnd mix_voice(Voice& v, const std::uint32_t* group_gain, bool steady_group, std::int64_t* acc, std::size_t n) {
    const std::int16_t* samples = v.sound.size() > 0 ? v.sound.samples->data() : nullptr;
    const std::size_t count = v.sound.size();
    const bool looping = v.looping;
    const std::size_t loop_start = v.loop_start, loop_end = v.loop_end;
    std::size_t position = v.position;
    SampleReader reader = v.reader;
    GainRamp gain = v.gain;
    const bool stopping = v.stopping;
    auto fetch = [&](std::int64_t& out) {
        // The wrap happens at fetch time, so `next` already holds the sample at the loop start
        // while `cur` is the last one of the loop, and interpolation runs smoothly across the
        // seam. Samples before `loop_start` play once, since the position starts at 0.
        if (looping && position >= loop_end) position = loop_start;
        const std::size_t at = position++;
        // This also covers an empty sound: its count is 0, so the null `samples` pointer is not
        // read and the voice finishes in its first chunk.
        if (at >= count) return false;
        out = samples[at];
        return true;
    };
    VoiceEnd end = VoiceEnd::Playing;
    const std::int64_t steady_gain = combined_gain(gain.current, group_gain[0]);
    // A stopping voice is kept out of the fast loop because only the general loop below checks for
    // the end of its fade. The limit works because samples stay within 2^15 in magnitude, so a
    // product reaches at most 2^62.
    if (steady_group && gain.remaining == 0 && !stopping && steady_gain <= (std::int64_t{1} << 47)) {
        // Between two source samples the reader only moves its fraction, so
        // the frames up to the next sample are a short run of multiply-adds.
        std::size_t i = 0;
        while (i < n) {
            // The first frame goes through `read_sample`, which fills the window; after that the
            // loop can work on `cur` and `next` directly.
            if (!reader.primed) {
                std::int64_t s = 0;
                if (!read_sample(reader, fetch, s)) {
                    end = VoiceEnd::Finished;
                    break;
                }
                acc[i++] += (s * steady_gain) >> 16;
                continue;
            }
            if (!reader.has_cur) {
                end = VoiceEnd::Finished;
                break;
            }
            const std::int64_t cur = reader.cur;
            // A difference of 0 makes the formula below yield `cur` itself, so the mode without
            // interpolation needs no loop of its own.
            const std::int64_t diff = reader.no_interpolation ? 0 : (reader.has_next ? reader.next : 0) - cur;
            std::uint64_t frac = reader.frac;
            const std::uint64_t step = reader.step;
            for (; i < n && frac < ONE; ++i, frac += step)
                acc[i] += ((cur + ((static_cast<std::int64_t>(frac) * diff) >> 32)) * steady_gain) >> 16;
            reader.frac = frac;
            // This must mirror the advance in `read_sample`, as a voice can switch between the two
            // loops from one chunk to the next, for instance when a ramp begins. It also runs when
            // the chunk is full, so the fraction is saved below one whole sample.
            while (reader.frac >= ONE) {
                reader.frac -= ONE;
                reader.cur = reader.next;
                reader.has_cur = reader.has_next;
                if (reader.has_next) reader.has_next = fetch(reader.next);
            }
        }
        // Leaves the general loop below nothing to do, so the chunk is not mixed twice.
        n = 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t s = 0;
        if (!read_sample(reader, fetch, s)) {
            end = VoiceEnd::Finished;
            break;
        }
        // The gain moves before it is applied, so a fade-in from 0 is already audible in its first
        // frame, and a fade-out mixes its last frame at gain 0 before the voice ends.
        const bool finished = gain.step();
        acc[i] += mul_shift(s, combined_gain(gain.current, group_gain[i]), 16);
        if (finished && stopping) {
            end = VoiceEnd::Stopped;
            break;
        }
    }
    // The locals must be stored back, or the next chunk would replay the same samples and restart
    // the ramp from its old place.
    v.position = position;
    v.reader = reader;
    v.gain = gain;
    return end;
}

// An empty ring with a live producer plays silence and counts an underrun; an
// empty ring whose producer is gone ends the stream.
bool read_stream_sample(StreamSlot& s, std::uint64_t& underruns, std::int64_t& value) {
    return read_sample(
        s.reader,
        [&](std::int64_t& out) {
            if (auto v = s.stream.try_pop()) {
                out = *v;
                return true;
            }
            if (s.stream.producer_alive()) {
                // The made-up zero counts as a real sample to the reader, so the stream stays
                // alive and picks up the music again once the producer has refilled the ring.
                ++underruns;
                out = 0;
                return true;
            }
            // The producer may have pushed its last samples just before it went away.
            if (auto v = s.stream.try_pop()) {
                out = *v;
                return true;
            }
            return false;
        },
        value);
}

SampleReader new_reader(std::uint32_t source_rate, std::uint32_t mix_rate, bool no_interpolation) {
    SampleReader r;
    r.step = reader_step(source_rate, mix_rate);
    r.no_interpolation = no_interpolation;
    return r;
}

}  // namespace

// Dividing what is left by the frames left spreads the rounding and corrects it as it goes: 0 to
// 100 in 3 frames gives 33, 66, 100. With one frame left the division is by 1, which is why the
// target is hit exactly.
bool GainRamp::step() {
    if (remaining == 0) return true;
    const std::int64_t d = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(current);
    std::int64_t next = static_cast<std::int64_t>(current) + d / static_cast<std::int64_t>(remaining);
    if (next < 0 || next > 0xFFFFFFFF) next = target;
    current = static_cast<std::uint32_t>(next);
    --remaining;
    return remaining == 0;
}

std::uint32_t ms_to_frames(std::uint32_t ms, std::uint32_t rate) {
    const std::uint64_t product = std::uint64_t{ms} * rate;
    // The test is on the product before dividing: below 1000 × 2^32 the quotient fits in 32 bits
    // and the cast loses nothing. Fractions of a frame are cut off, so 10 ms at 22050 Hz is 220
    // frames.
    if (product >= 1000 * ONE) return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(product / 1000);
}

// 44100 Hz into 48000 Hz gives 3946001204, about 0.919 of a sample per frame. The minimum of 1
// keeps the position moving even for a source rate of 0, and a mix rate of 0 is treated as 1 to
// avoid dividing by zero.
std::uint64_t reader_step(std::uint32_t source_rate, std::uint32_t mix_rate) {
    const std::uint64_t rate = std::max<std::uint32_t>(mix_rate, 1);
    const std::uint64_t scaled = std::uint64_t{source_rate} << 32;
    return std::max<std::uint64_t>(scaled / rate + (scaled % rate != 0 ? 1 : 0), 1);
}

// The backlog has a slot for each voice plus eight more, so its size is above 0 even without
// voices and the modulo arithmetic on it stays valid.
MixerEngine::MixerEngine(std::uint32_t rate, std::size_t voices, bool no_interpolation,
                         RingConsumer<MixerCommand> commands, RingProducer<MixerEvent> events,
                         std::shared_ptr<MixerStats> stats)
    : backlog_(voices + 8),
      events_(std::move(events)),
      stats_(std::move(stats)),
      voice_slots_(voices),
      acc_(CHUNK_FRAMES, 0),
      group_gains_{std::vector<std::uint32_t>(CHUNK_FRAMES, 0), std::vector<std::uint32_t>(CHUNK_FRAMES, 0)},
      out_(CHUNK_FRAMES, 0),
      commands_(std::move(commands)),
      rate_(std::max<std::uint32_t>(rate, 1)),
      no_interpolation_(no_interpolation) {}

// Drains the ring in sending order, so a stop queued after its play request finds the voice
// already in its slot.
void MixerEngine::apply_commands() {
    while (auto command = commands_.try_pop()) apply(*command);
}

// The ramp starts from the present gain, so a new ramp can replace one that is still running
// without a jump.
void MixerEngine::set_ramp(GainRamp& ramp, std::uint32_t gain, std::uint32_t ms) const {
    ramp.target = gain;
    ramp.remaining = ms_to_frames(ms, rate_);
    // Fewer than 1000 here means not even one whole frame. `GainRamp::step` does nothing when no
    // frames remain, so the new gain has to be set at once.
    if (std::uint64_t{ms} * rate_ < 1000) ramp.current = gain;
}

void MixerEngine::apply(MixerCommand& cmd) {
    std::visit(
        [&](auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, command::Play>) {
                play(c);
            } else if constexpr (std::is_same_v<C, command::StopVoice>) {
                // A handle that matches no voice is ignored: the voice may have finished on its
                // own before the command arrived.
                for (std::size_t i = 0; i < voice_slots_.size(); ++i) {
                    auto& v = voice_slots_[i];
                    if (!v || v->handle != c.handle) continue;
                    stop_voice(i, ms_to_frames(c.fade_ms, rate_));
                    break;
                }
            } else if constexpr (std::is_same_v<C, command::SetVoiceGain>) {
                for (auto& v : voice_slots_) {
                    if (!v || v->handle != c.handle) continue;
                    // A voice that is fading out keeps its ramp to 0; a new target would make it
                    // audible again just before it ends.
                    if (!v->stopping) set_ramp(v->gain, c.gain, c.ramp_ms);
                    break;
                }
            } else if constexpr (std::is_same_v<C, command::StopGroup>) {
                const std::uint32_t fade = ms_to_frames(c.fade_ms, rate_);
                for (std::size_t i = 0; i < voice_slots_.size(); ++i) {
                    auto& v = voice_slots_[i];
                    if (!v || (c.group != ALL_GROUPS && v->group != c.group)) continue;
                    stop_voice(i, fade);
                }
            } else if constexpr (std::is_same_v<C, command::SetGroupGain>) {
                set_ramp(groups_[c.group != 0 ? 1 : 0], c.gain, c.ramp_ms);
            } else if constexpr (std::is_same_v<C, command::SetMasterGain>) {
                set_ramp(master_, c.gain, c.ramp_ms);
            } else if constexpr (std::is_same_v<C, command::StartStream>) {
                const std::uint32_t fade = ms_to_frames(c.crossfade_ms, rate_);
                // This has to come first: it empties `current_`, so that `emplace` below does not
                // destroy an old ring on the audio thread. The old music fades out over the same
                // number of frames as the new one fades in.
                stop_stream(fade);
                StreamSlot slot;
                slot.reader = new_reader(c.rate, rate_, no_interpolation_);
                slot.stream = std::move(c.stream);
                slot.rate = c.rate;
                slot.gain = GainRamp{fade == 0 ? UNITY_GAIN : 0, UNITY_GAIN, fade};
                current_.emplace(std::move(slot));
            } else if constexpr (std::is_same_v<C, command::StopStream>) {
                stop_stream(ms_to_frames(c.fade_ms, rate_));
            }
        },
        cmd.value);
}

std::optional<std::size_t> MixerEngine::choose_voice_to_steal(std::uint8_t priority) const {
    std::optional<std::size_t> best;
    // The smallest key is stolen: voices already fading out come first, then the lowest priority,
    // then the oldest. A fading voice of priority 200 therefore goes before a steady one of
    // priority 50.
    auto key = [&](const Voice& v) { return std::tuple(!v.stopping, v.priority, v.start); };
    for (std::size_t i = 0; i < voice_slots_.size(); ++i) {
        const auto& v = voice_slots_[i];
        // A voice of equal priority may be stolen, so a new sound replaces an old one of the same
        // rank; more important voices are spared unless they are already stopping.
        if (!v || !(v->stopping || v->priority <= priority)) continue;
        if (!best || key(*v) < key(*voice_slots_[*best])) best = i;
    }
    return best;
}

// Takes the first free slot, else steals one. If neither works, the sound goes back in a `Dropped`
// event, so the game thread still learns how the handle ended.
void MixerEngine::play(command::Play& p) {
    std::optional<std::size_t> slot;
    for (std::size_t i = 0; i < voice_slots_.size() && !slot; ++i)
        if (!voice_slots_[i]) slot = i;
    if (!slot) {
        slot = choose_voice_to_steal(p.params.priority);
        if (!slot) {
            stats_->dropped.fetch_add(1, std::memory_order_relaxed);
            push_event(MixerEvent{std::move(p.sound), p.handle, EventKind::Dropped});
            return;
        }
        stats_->stolen.fetch_add(1, std::memory_order_relaxed);
        end_voice(*slot, EventKind::Stolen);
    }
    const std::size_t count = p.sound.size();
    Voice& v = voice_slots_[*slot].emplace();
    switch (p.params.mode.code) {
    case PlayModeCode::Once:
        break;
    case PlayModeCode::Looped:
        v.loop_start = 0;
        v.loop_end = count;
        v.looping = count > 0;
        break;
    case PlayModeCode::LoopRegion:
        // The region is clamped to the sound: 400 to 5000 in a sound of 1000 samples loops over
        // 400 to 1000. An empty or reversed region leaves the voice playing once, and a valid one
        // keeps `fetch` inside the samples.
        v.loop_start = std::min<std::size_t>(p.params.mode.loop_start, count);
        v.loop_end = std::min<std::size_t>(p.params.mode.loop_end, count);
        v.looping = v.loop_start < v.loop_end;
        break;
    }
    v.reader = new_reader(p.sound.rate, rate_, no_interpolation_);
    v.start = next_start_++;
    v.handle = p.handle;
    v.sound = std::move(p.sound);
    v.group = p.params.group;
    v.priority = p.params.priority;
    const std::uint32_t fade = ms_to_frames(p.params.fade_in_ms, rate_);
    v.gain = GainRamp{fade == 0 ? p.params.gain : 0, p.params.gain, fade};
}

// The sound is moved into the event before the slot is cleared, so the reset does not drop a
// reference to the samples.
void MixerEngine::end_voice(std::size_t slot, EventKind kind) {
    Voice& v = *voice_slots_[slot];
    MixerEvent event{std::move(v.sound), v.handle, kind};
    voice_slots_[slot].reset();
    push_event(std::move(event));
}

void MixerEngine::stop_voice(std::size_t slot, std::uint32_t fade) {
    if (fade == 0) {
        end_voice(slot, EventKind::Stopped);
        return;
    }
    Voice& v = *voice_slots_[slot];
    // The fade starts from the present gain, even in the middle of a fade-in, and a second stop
    // replaces the time left. `mix_voice` ends the voice when the ramp completes.
    v.stopping = true;
    v.gain.target = 0;
    v.gain.remaining = fade;
}

void MixerEngine::release_stream(std::optional<StreamSlot>& slot) {
    MixerEvent event{ReleasedStream{std::move(slot->stream), slot->rate}, 0, EventKind::StreamReleased};
    slot.reset();
    push_event(std::move(event));
}

void MixerEngine::stop_stream(std::uint32_t fade) {
    // There is one fading slot, so an older fade is cut short here. Its ring must be handed back
    // before the slot is overwritten below. A second stop during a fade therefore ends the music
    // at once.
    if (fading_) release_stream(fading_);
    if (!current_) return;
    if (fade == 0) {
        release_stream(current_);
        return;
    }
    fading_ = std::move(current_);
    // Moving from an optional leaves it engaged with an emptied value; without the reset, `mix`
    // would go on reading a stream that no longer has a ring.
    current_.reset();
    fading_->gain.target = 0;
    fading_->gain.remaining = fade;
    fading_->stopping = true;
}

// Mixes one stream slot into the accumulators; false when it ended.
bool MixerEngine::mix_stream(std::optional<StreamSlot>& slot, std::size_t n, std::uint64_t& underruns) {
    // Music follows the gain of the background group, together with the voices of that group.
    const std::vector<std::uint32_t>& g = group_gains_[1];
    for (std::size_t i = 0; i < n; ++i) {
        std::int64_t s = 0;
        if (!read_stream_sample(*slot, underruns, s)) return false;
        const bool finished = slot->gain.step();
        acc_[i] += mul_shift(s, combined_gain(slot->gain.current, g[i]), 16);
        if (finished && slot->stopping) return false;
    }
    return true;
}

void MixerEngine::mix(std::size_t n) {
    if (n > CHUNK_FRAMES) return;
    std::fill_n(acc_.begin(), n, 0);
    bool steady[2];
    for (std::size_t group = 0; group < 2; ++group) {
        // Must be read before the steps below: a ramp that ends inside this chunk has differing
        // gains per frame, although nothing remains of it afterwards.
        steady[group] = groups_[group].remaining == 0;
        for (std::size_t i = 0; i < n; ++i) {
            groups_[group].step();
            // Group gains are worked out once per frame and stored, so all voices of a group see
            // the same curve; stepping inside each voice would advance the ramp once per voice.
            group_gains_[group][i] = groups_[group].current;
        }
    }
    for (std::size_t slot = 0; slot < voice_slots_.size(); ++slot) {
        if (!voice_slots_[slot]) continue;
        Voice& v = *voice_slots_[slot];
        const VoiceEnd end = mix_voice(v, group_gains_[v.group != 0 ? 1 : 0].data(), steady[v.group != 0 ? 1 : 0],
                                       acc_.data(), n);
        if (end == VoiceEnd::Finished) end_voice(slot, EventKind::Finished);
        if (end == VoiceEnd::Stopped) end_voice(slot, EventKind::Stopped);
    }
    std::uint64_t underruns = 0;
    if (current_ && !mix_stream(current_, n, underruns)) release_stream(current_);
    if (fading_ && !mix_stream(fading_, n, underruns)) release_stream(fading_);
    // Both streams count into one local, so the shared counter is touched at most once per chunk.
    if (underruns > 0) stats_->underruns.fetch_add(underruns, std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) {
        master_.step();
        // The master gain is applied to the wide sum before clipping: two voices at 30000 add up
        // to 60000, which a half master gain brings to 30000 undistorted, while unity gain clips
        // it to 32767.
        const std::int64_t v = mul_shift(acc_[i], master_.current, 16);
        out_[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
    }
}

void MixerEngine::flush_backlog() {
    while (backlog_count_ > 0) {
        // A failed push leaves the event untouched in its slot, to be tried again later. Stopping
        // at the first failure keeps the events in order.
        if (!events_.try_push(*backlog_[backlog_head_])) return;
        backlog_[backlog_head_].reset();
        backlog_head_ = (backlog_head_ + 1) % backlog_.size();
        --backlog_count_;
    }
}

void MixerEngine::push_event(MixerEvent event) {
    flush_backlog();
    // The ring is tried directly only when nothing is waiting, otherwise this event would overtake
    // older ones.
    if (backlog_count_ == 0 && events_.try_push(event)) return;
    if (backlog_count_ < backlog_.size()) {
        // The free slot lies `backlog_count_` places after the head, wrapping round: with 24
        // slots, head 22 and 3 events waiting, it is slot 1.
        backlog_[(backlog_head_ + backlog_count_) % backlog_.size()].emplace(std::move(event));
        ++backlog_count_;
        return;
    }
    // The sound or ring is dropped here, on the audio thread: the one case
    // where memory may be freed on it.
    stats_->events_lost.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vale_audio
