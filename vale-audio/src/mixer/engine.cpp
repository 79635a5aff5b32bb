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

constexpr std::uint64_t ONE = std::uint64_t{1} << 32;

// (a × b) >> shift with the product saturated instead of overflowing; only
// gains far beyond any the game sets can reach the limit.
std::int64_t mul_shift(std::int64_t a, std::int64_t b, int shift) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        product = ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                       : std::numeric_limits<std::int64_t>::max();
    return product >> shift;
}

// The combined 16.16 gain of a voice and its group.
std::int64_t combined_gain(std::uint32_t voice, std::uint32_t group) {
    return static_cast<std::int64_t>((std::uint64_t{voice} * group) >> 16);
}

// One output frame of a reader over `fetch`, which yields the next source
// sample or nothing; nothing back means the reader has ended.
template <class Fetch>
std::optional<std::int64_t> read_sample(SampleReader& r, Fetch&& fetch) {
    if (!r.primed) {
        r.primed = true;
        r.cur = fetch();
        if (!r.cur) return std::nullopt;
        r.next = fetch();
    }
    if (!r.cur) return std::nullopt;
    std::int64_t value = *r.cur;
    if (!r.no_interpolation) {
        const auto fraction = static_cast<std::int64_t>(r.frac & (ONE - 1));
        value = *r.cur + ((fraction * (r.next.value_or(0) - *r.cur)) >> 32);
    }
    r.frac += r.step;
    while (r.frac >= ONE) {
        r.frac -= ONE;
        r.cur = r.next;
        if (r.next) r.next = fetch();
    }
    return value;
}

std::optional<std::int64_t> read_voice_sample(Voice& v) {
    const std::span<const std::int16_t> samples = v.sound.view();
    return read_sample(v.reader, [&]() -> std::optional<std::int64_t> {
        if (v.looping && v.position >= v.loop_end) v.position = v.loop_start;
        const std::size_t at = v.position++;
        if (at < samples.size()) return samples[at];
        return std::nullopt;
    });
}

// An empty ring with a live producer plays silence and counts an underrun; an
// empty ring whose producer is gone ends the stream.
std::optional<std::int64_t> read_stream_sample(StreamSlot& s, std::uint64_t& underruns) {
    return read_sample(s.reader, [&]() -> std::optional<std::int64_t> {
        if (auto v = s.stream.try_pop()) return *v;
        if (s.stream.producer_alive()) {
            ++underruns;
            return 0;
        }
        // The producer may have pushed its last samples just before it went away.
        if (auto v = s.stream.try_pop()) return *v;
        return std::nullopt;
    });
}

SampleReader new_reader(std::uint32_t source_rate, std::uint32_t mix_rate, bool no_interpolation) {
    SampleReader r;
    r.step = reader_step(source_rate, mix_rate);
    r.no_interpolation = no_interpolation;
    return r;
}

}  // namespace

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
    if (product >= 1000 * ONE) return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(product / 1000);
}

std::uint64_t reader_step(std::uint32_t source_rate, std::uint32_t mix_rate) {
    const std::uint64_t rate = std::max<std::uint32_t>(mix_rate, 1);
    const std::uint64_t scaled = std::uint64_t{source_rate} << 32;
    return std::max<std::uint64_t>(scaled / rate + (scaled % rate != 0 ? 1 : 0), 1);
}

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

void MixerEngine::apply_commands() {
    while (auto command = commands_.try_pop()) apply(*command);
}

void MixerEngine::set_ramp(GainRamp& ramp, std::uint32_t gain, std::uint32_t ms) const {
    ramp.target = gain;
    ramp.remaining = ms_to_frames(ms, rate_);
    if (std::uint64_t{ms} * rate_ < 1000) ramp.current = gain;
}

void MixerEngine::apply(MixerCommand& cmd) {
    std::visit(
        [&](auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, command::Play>) {
                play(c);
            } else if constexpr (std::is_same_v<C, command::StopVoice>) {
                for (std::size_t i = 0; i < voice_slots_.size(); ++i) {
                    auto& v = voice_slots_[i];
                    if (!v || v->handle != c.handle) continue;
                    const std::uint32_t fade = ms_to_frames(c.fade_ms, rate_);
                    if (fade == 0) {
                        end_voice(i, EventKind::Stopped);
                    } else {
                        v->stopping = true;
                        v->gain.target = 0;
                        v->gain.remaining = fade;
                    }
                    break;
                }
            } else if constexpr (std::is_same_v<C, command::SetVoiceGain>) {
                for (auto& v : voice_slots_) {
                    if (!v || v->handle != c.handle) continue;
                    if (!v->stopping) set_ramp(v->gain, c.gain, c.ramp_ms);
                    break;
                }
            } else if constexpr (std::is_same_v<C, command::StopGroup>) {
                const std::uint32_t fade = ms_to_frames(c.fade_ms, rate_);
                for (std::size_t i = 0; i < voice_slots_.size(); ++i) {
                    auto& v = voice_slots_[i];
                    if (!v || (c.group != ALL_GROUPS && v->group != c.group)) continue;
                    if (fade == 0) {
                        end_voice(i, EventKind::Stopped);
                    } else {
                        v->stopping = true;
                        v->gain.target = 0;
                        v->gain.remaining = fade;
                    }
                }
            } else if constexpr (std::is_same_v<C, command::SetGroupGain>) {
                set_ramp(groups_[c.group != 0 ? 1 : 0], c.gain, c.ramp_ms);
            } else if constexpr (std::is_same_v<C, command::SetMasterGain>) {
                set_ramp(master_, c.gain, c.ramp_ms);
            } else if constexpr (std::is_same_v<C, command::StartStream>) {
                const std::uint32_t fade = ms_to_frames(c.crossfade_ms, rate_);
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
    auto key = [&](const Voice& v) { return std::tuple(!v.stopping, v.priority, v.start); };
    for (std::size_t i = 0; i < voice_slots_.size(); ++i) {
        const auto& v = voice_slots_[i];
        if (!v || !(v->stopping || v->priority <= priority)) continue;
        if (!best || key(*v) < key(*voice_slots_[*best])) best = i;
    }
    return best;
}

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

void MixerEngine::end_voice(std::size_t slot, EventKind kind) {
    Voice& v = *voice_slots_[slot];
    MixerEvent event{std::move(v.sound), v.handle, kind};
    voice_slots_[slot].reset();
    push_event(std::move(event));
}

void MixerEngine::release_stream(std::optional<StreamSlot>& slot) {
    MixerEvent event{ReleasedStream{std::move(slot->stream), slot->rate}, 0, EventKind::StreamReleased};
    slot.reset();
    push_event(std::move(event));
}

void MixerEngine::stop_stream(std::uint32_t fade) {
    if (fading_) release_stream(fading_);
    if (!current_) return;
    if (fade == 0) {
        release_stream(current_);
        return;
    }
    fading_ = std::move(current_);
    current_.reset();
    fading_->gain.target = 0;
    fading_->gain.remaining = fade;
    fading_->stopping = true;
}

// Mixes one stream slot into the accumulators; false when it ended.
bool MixerEngine::mix_stream(std::optional<StreamSlot>& slot, std::size_t n, std::uint64_t& underruns) {
    const std::vector<std::uint32_t>& g = group_gains_[1];
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = read_stream_sample(*slot, underruns);
        if (!s) return false;
        const bool finished = slot->gain.step();
        acc_[i] += mul_shift(*s, combined_gain(slot->gain.current, g[i]), 16);
        if (finished && slot->stopping) return false;
    }
    return true;
}

void MixerEngine::mix(std::size_t n) {
    if (n > CHUNK_FRAMES) return;
    std::fill_n(acc_.begin(), n, 0);
    for (std::size_t group = 0; group < 2; ++group) {
        for (std::size_t i = 0; i < n; ++i) {
            groups_[group].step();
            group_gains_[group][i] = groups_[group].current;
        }
    }
    for (std::size_t slot = 0; slot < voice_slots_.size(); ++slot) {
        if (!voice_slots_[slot]) continue;
        Voice& v = *voice_slots_[slot];
        const std::vector<std::uint32_t>& g = group_gains_[v.group != 0 ? 1 : 0];
        for (std::size_t i = 0; i < n; ++i) {
            const auto s = read_voice_sample(v);
            if (!s) {
                end_voice(slot, EventKind::Finished);
                break;
            }
            const bool finished = v.gain.step();
            acc_[i] += mul_shift(*s, combined_gain(v.gain.current, g[i]), 16);
            if (finished && v.stopping) {
                end_voice(slot, EventKind::Stopped);
                break;
            }
        }
    }
    std::uint64_t underruns = 0;
    if (current_ && !mix_stream(current_, n, underruns)) release_stream(current_);
    if (fading_ && !mix_stream(fading_, n, underruns)) release_stream(fading_);
    if (underruns > 0) stats_->underruns.fetch_add(underruns, std::memory_order_relaxed);
    for (std::size_t i = 0; i < n; ++i) {
        master_.step();
        const std::int64_t v = mul_shift(acc_[i], master_.current, 16);
        out_[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
    }
}

void MixerEngine::flush_backlog() {
    while (backlog_count_ > 0) {
        if (!events_.try_push(*backlog_[backlog_head_])) return;
        backlog_[backlog_head_].reset();
        backlog_head_ = (backlog_head_ + 1) % backlog_.size();
        --backlog_count_;
    }
}

void MixerEngine::push_event(MixerEvent event) {
    flush_backlog();
    if (backlog_count_ == 0 && events_.try_push(event)) return;
    if (backlog_count_ < backlog_.size()) {
        backlog_[(backlog_head_ + backlog_count_) % backlog_.size()].emplace(std::move(event));
        ++backlog_count_;
        return;
    }
    // The sound or ring is dropped here, on the audio thread: the one case
    // where memory may be freed on it.
    stats_->events_lost.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vale_audio
