/*
 * Runs the mixer's engine on the calling thread, so a test gets exact samples back without a
 * device. A test queues sounds through `mixer`, then calls render(), which applies those commands,
 * mixes chunk by chunk and returns the samples. Both halves come from one create_mixer call, so
 * they talk to each other. The helpers below supply constant sounds, looped play parameters, and
 * streams that run out or fail on purpose.
 */
#pragma once
// Both mixer halves with no device: the tests render the engine by hand, the
// way the output callback does, into plain sample vectors.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vale_audio/mixer.hpp"

namespace vale_audio::test {

inline AudioConfig config_at(std::uint32_t rate) {
    AudioConfig c;
    c.preferred_rate = rate;
    return c;
}

struct Rig {
    explicit Rig(AudioConfig config = config_at(48000)) : Rig(create_mixer(config)) {}

    static AudioConfig small_config(std::uint32_t rate) { return config_at(rate); }

    // Applies the queued commands, then mixes `frames` frames.
    std::vector<std::int16_t> render(std::size_t frames) {
        std::vector<std::int16_t> out;
        out.reserve(frames);
        engine.apply_commands();
        while (out.size() < frames) {
            // The last chunk is cut to what is left: CHUNK_FRAMES + 3 frames take one full chunk
            // and one of 3. With 0 frames nothing is mixed, yet commands are still applied and the
            // backlog flushed.
            const std::size_t n = std::min(CHUNK_FRAMES, frames - out.size());
            engine.mix(n);
            out.insert(out.end(), engine.out().begin(), engine.out().begin() + static_cast<std::ptrdiff_t>(n));
        }
        engine.flush_backlog();
        return out;
    }

    Mixer mixer;
    MixerEngine engine;

private:
    // Takes the pair by value so that each half can be moved into its own member.
    explicit Rig(std::pair<Mixer, MixerEngine> halves)
        : mixer(std::move(halves.first)), engine(std::move(halves.second)) {}
};

inline Sound constant_sound(std::int16_t value, std::size_t count, std::uint32_t rate) {
    return make_sound(std::vector<std::int16_t>(count, value), rate);
}

inline PlayParams looped(std::uint8_t priority = 128) {
    PlayParams p;
    p.mode.code = PlayModeCode::Looped;
    p.priority = priority;
    return p;
}

// A music source of one value, `length` samples long (or endless).
class ConstantSource : public StreamSource {
public:
    ConstantSource(std::int16_t value, std::uint32_t rate, std::size_t length = SIZE_MAX)
        : value_(value), rate_(rate), left_(length) {}
    std::uint32_t rate() const override { return rate_; }
    std::expected<std::size_t, vale_base::Error> fill(std::span<std::int16_t> buffer) override {
        // Once `left_` reaches 0 each call returns 0. A length of 5 read through a buffer of 4
        // gives 4, then 1, then 0.
        const std::size_t n = std::min(buffer.size(), left_);
        std::fill_n(buffer.begin(), n, value_);
        left_ -= n;
        return n;
    }

private:
    std::int16_t value_;
    std::uint32_t rate_;
    std::size_t left_;
};

class FailingSource : public StreamSource {
public:
    std::uint32_t rate() const override { return 8000; }
    // The rate is valid, so the error shows up only when samples are asked for.
    std::expected<std::size_t, vale_base::Error> fill(std::span<std::int16_t>) override {
        return std::unexpected(vale_base::Error("disk gone"));
    }
};

}  // namespace vale_audio::test
