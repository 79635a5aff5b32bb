// One device callback's worth of mixing: 16 busy voices at other rates, plus
// music, into a 1024-frame stereo buffer at 48 kHz. A callback covers 21.3 ms
// of sound; the time per iteration says how much faster than real time the
// engine runs on one core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vale_audio/mixer.hpp"
#include "vale_audio/output.hpp"

namespace {

using namespace vale_audio;

class EndlessTone : public StreamSource {
public:
    std::uint32_t rate() const override { return 22050; }
    std::expected<std::size_t, vale_base::Error> fill(std::span<std::int16_t> buffer) override {
        for (auto& s : buffer) s = static_cast<std::int16_t>((phase_++ % 100) * 300 - 15000);
        return buffer.size();
    }

private:
    std::uint32_t phase_ = 0;
};

void BM_MixSixteenVoicesAndMusic(benchmark::State& state) {
    AudioConfig config;
    config.no_interpolation = state.range(0) != 0;
    auto [mixer, engine] = create_mixer(config);
    std::vector<std::int16_t> samples(20000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    const Sound sound = make_sound(std::move(samples), 11025);
    for (int v = 0; v < 16; ++v) {
        PlayParams p;
        p.mode.code = PlayModeCode::Looped;
        p.gain = 0x9000;
        mixer.play(Sound{sound.samples, static_cast<std::uint32_t>(11025 + 1000 * v)}, p);
    }
    (void)mixer.start_stream(std::make_unique<EndlessTone>(), 0);
    std::vector<float> buffer(2 * 1024);
    for (auto _ : state) {
        output_callback<float>(engine, buffer, 2);
        benchmark::DoNotOptimize(buffer.data());
        // Keeps the music ring full, as the game does every step; it costs
        // little next to the mixing and pausing the timer would cost more.
        mixer.pump();
    }
    const double callback_seconds = 1024.0 / 48000.0;
    state.counters["x_real_time"] = benchmark::Counter(callback_seconds * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixSixteenVoicesAndMusic)->Arg(0)->Arg(1)->ArgName("no_interpolation");

}  // namespace
