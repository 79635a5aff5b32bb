// Drawing a busy park view of the sample game at the smallest and the largest
// frame, and the minimap that the park screen refreshes as the park changes.

#include <benchmark/benchmark.h>

#include "game_data/store.hpp"
#include "vale_render/draw.hpp"
#include "vale_render/minimap.hpp"
#include "vale_test/bench_smoke.hpp"
#include "vale_test/render/busy_view.hpp"

namespace {

struct Sample {
    game_data::SharedGameData store = vale_test::bench_sample_game().store;
    vale_sim::Park park = busy::busy_park(*store);
};

const Sample& sample() {
    static const Sample* s = new Sample;
    return *s;
}

void BM_DrawBusyPark(benchmark::State& state) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    vale_render::Renderer renderer(sample().store);
    vale_render::FrameBuffer frame(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    const vale_render::Viewport view = busy::centred_view(width, height);
    // The first frame decodes the sprites and builds their spans.
    renderer.draw_view(frame, sample().park, view);
    for (auto _ : state) {
        renderer.draw_view(frame, sample().park, view);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["items"] = static_cast<double>(renderer.items().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height);
}
// The smallest frame and the largest. A smoke run draws the smallest only: the
// largest runs the same code on more pixels.
void frame_sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480});
    if (!vale_test::bench_smoke()) b->Args({1920, 1200});
}

BENCHMARK(BM_DrawBusyPark)->Apply(frame_sizes)->Unit(benchmark::kMillisecond);

void BM_HitTestBusyPark(benchmark::State& state) {
    vale_render::Renderer renderer(sample().store);
    const vale_render::Viewport view = busy::centred_view(1920, 1200);
    std::int32_t x = 0;
    for (auto _ : state) {
        x = (x + 97) % 1920;
        benchmark::DoNotOptimize(renderer.hit_test(sample().park, view, x, 600, 0x7F));
    }
}
BENCHMARK(BM_HitTestBusyPark)->Unit(benchmark::kMicrosecond);

void BM_MinimapBusyPark(benchmark::State& state) {
    vale_render::Renderer renderer(sample().store);
    for (auto _ : state) benchmark::DoNotOptimize(vale_render::render_minimap(renderer, sample().park, 0x7F, 93));
}
BENCHMARK(BM_MinimapBusyPark)->Unit(benchmark::kMillisecond);

}  // namespace
