// The mixer driven by any sequence of operations: the bytes are a script of
// plays (any mode, loop range, gain, fade, group and priority), stops, gains,
// music starts and stops, callbacks of any length and polls. Whatever the
// script, every play request ends at most once and only after it began, no
// event is lost while the game polls every step, and after a stop of
// everything no sound and no ring is left anywhere.

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "vale_audio/mixer.hpp"
#include "vale_audio/output.hpp"
#include "vale_test/fuzz.hpp"

using namespace vale_audio;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t u16() {
        const std::uint8_t low = u8();
        return low | (std::uint32_t{u8()} << 8);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

class Source : public StreamSource {
public:
    Source(std::uint32_t rate, std::size_t length, bool fails) : rate_(rate), left_(length), fails_(fails) {}
    std::uint32_t rate() const override { return rate_; }
    std::expected<std::size_t, vale_base::Error> fill(std::span<std::int16_t> buffer) override {
        if (fails_) return std::unexpected(vale_base::Error("broken"));
        const std::size_t n = std::min(buffer.size(), left_);
        for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<std::int16_t>(left_ - i);
        left_ -= n;
        return n;
    }

private:
    std::uint32_t rate_;
    std::size_t left_;
    bool fails_;
};

// Each operation's byte. A byte names the operation of its value modulo
// OP_VALUES, or none, and a value never passes to another operation: a new
// one takes a value no operation has had, so that a run kept among the
// regressions (with the bytes that name none taken out) plays the same script
// after operations are added. OP_VALUES never changes.
enum class Op : std::uint8_t {
    Play = 0,
    StopVoice = 1,
    StopGroup = 2,
    GroupGain = 3,
    StartStream = 4,
    StopStream = 5,
    Pump = 6,
    Callback = 7,
    WholeCallback = 8,  // of the whole buffer, in mono
};
constexpr std::uint8_t OP_VALUES = 16;

struct Checker {
    std::set<VoiceHandle> open;
    std::set<VoiceHandle> ended;

    void take(const std::vector<std::pair<VoiceHandle, EventKind>>& events) {
        for (const auto& [h, kind] : events) {
            require(open.erase(h) == 1);
            require(ended.insert(h).second);
            (void)kind;
        }
    }
};

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    return {
        {0, 0, 0, 10, 0, 0, 0, 0, 7, 200, 8},
        {0, 1, 0, 50, 0, 0, 128, 1, 0, 0, 0, 5, 0, 0, 7, 255, 8, 1, 0, 7, 60},
        {5, 2, 0, 100, 0, 0, 0, 7, 255, 5, 0, 0, 10, 0, 1, 7, 255, 6, 5},
        {0, 2, 3, 20, 2, 9, 255, 0, 4, 3, 0, 0, 0, 4, 7, 255, 3, 2, 100, 7, 255},
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AudioConfig config;
    config.voices = 4;
    config.command_capacity = 4;
    config.preferred_rate = 8000;
    config.stream_buffer_ms = 20;
    auto [mixer, engine] = create_mixer(config);
    Checker check;
    std::vector<std::int16_t> buffer(600);
    auto callback = [&, &engine = engine, &mixer = mixer](std::size_t samples, std::size_t channels) {
        output_callback<std::int16_t>(engine, std::span(buffer).first(samples), channels);
        check.take(mixer.poll());
        require(mixer.stats().events_lost.load() == 0);
    };

    Bytes in(data, size);
    // The bytes of an operation are read in their order, one statement each:
    // the order in which a call's arguments are worked out differs between
    // compilers, and a kept run plays the same under any.
    for (int steps = 0; !in.done() && steps < 400; ++steps) {
        switch (static_cast<Op>(in.u8() % OP_VALUES)) {
        case Op::Play: {
            const std::size_t count = in.u8() % 40;
            const auto rate = static_cast<std::uint32_t>(in.u8()) * 100;
            std::vector<std::int16_t> samples(count);
            for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((i * 7919) & 0xFFFF);
            PlayParams p;
            p.mode.code = static_cast<PlayModeCode>(in.u8() % 3);
            p.mode.loop_start = in.u8() % 48;
            p.mode.loop_end = in.u8() % 48;
            p.gain = in.u16() << 2;
            p.fade_in_ms = in.u8() % 20;
            p.group = in.u8() % 2;
            p.priority = in.u8();
            check.open.insert(mixer.play(make_sound(std::move(samples), rate), p));
            break;
        }
        case Op::StopVoice: {
            const std::uint8_t voice = in.u8() % 64;
            mixer.stop_voice(voice, in.u8() % 20);
            break;
        }
        case Op::StopGroup: {
            const std::uint8_t group = in.u8() % 3;
            mixer.stop_group(group, in.u8() % 20);
            break;
        }
        case Op::GroupGain: {
            const std::uint8_t group = in.u8() % 2;
            const std::uint32_t gain = in.u16() << 2;
            mixer.set_group_gain(group, gain, in.u8() % 20);
            break;
        }
        case Op::StartStream: {
            const auto rate = static_cast<std::uint32_t>(in.u8()) * 200;
            const std::size_t length = in.u16();
            const bool fails = in.u8() == 255;
            auto started = mixer.start_stream(std::make_unique<Source>(rate, length, fails), in.u8() % 40);
            require(started.has_value() != fails);
            break;
        }
        case Op::StopStream: mixer.stop_stream(in.u8() % 40); break;
        case Op::Pump: mixer.pump(); break;
        case Op::Callback: {
            const std::size_t samples = in.u8() * 2 % buffer.size();
            callback(samples, in.u8() % 3);
            break;
        }
        case Op::WholeCallback: callback(buffer.size(), 1); break;
        }
    }
    // Stop everything and let the engine hand every sound and ring back.
    mixer.stop_group(ALL_GROUPS, 0);
    mixer.stop_stream(0);
    // Polling flushes queued commands into the ring, so the last ones are
    // applied by the callback after the queue ran empty.
    while (mixer.pending_commands() > 0) callback(buffer.size(), 1);
    callback(buffer.size(), 1);
    require(check.open.empty());
    require(mixer.playing().empty());
    for (const auto& v : engine.voice_slots()) require(!v);
    require(!engine.current_stream() && !engine.fading_stream());
    return 0;
}
