// One presented redraw of a 1920 × 1200 frame: the upload of the indexes and
// the palette and the draw through the present shader, finished on the GPU
// (Mesa's software renderer under the offscreen driver in CI); and the CPU side
// of it alone (placement, view and palette expansion).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "gl_window.hpp"
#include "gpu.hpp"
#include "vale_platform/placement.hpp"
#include "vale_render/frame.hpp"
#include "vale_test/bench_smoke.hpp"

namespace {

constexpr std::uint32_t W = 1920, H = 1200;

vale_render::FrameBuffer frame() {
    vale_render::FrameBuffer f(W, H);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint8_t>(i * 31 + i / W);
    return f;
}

void BM_PresentedRedraw(benchmark::State& state) {
    vale_test::GlWindow gl(W, H);
    if (!gl.ok()) {
        state.SkipWithError(("no OpenGL 3.3 core context: " + gl.error).c_str());
        return;
    }
    auto pipeline = vale_platform::PresentPipeline::make();
    if (!pipeline) {
        state.SkipWithError(pipeline.error().c_str());
        return;
    }
    const auto f = frame();
    const auto palette = vale_render::grey_palette();
    const bool fit = state.range(0) != 0;
    for (auto _ : state) {
        const auto placement = vale_platform::Placement::compute(f.width, f.height, W, H, fit);
        pipeline->upload(f, palette, placement, {0, 0, 0});
        pipeline->draw({W, H, H});
        glFinish();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * H);
}
// Argument: 0 for integer scaling, 1 for fitting. A smoke run, which needs only
// to see the pipeline start and present, skips fitting: each case opens its
// own window and context, which costs the sanitized build half a second.
void placements(benchmark::internal::Benchmark* b) {
    b->Arg(0);
    if (!vale_test::bench_smoke()) b->Arg(1);
}
BENCHMARK(BM_PresentedRedraw)->Apply(placements)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentCpuSide(benchmark::State& state) {
    const auto palette = vale_render::grey_palette();
    std::uint32_t tw = W;
    for (auto _ : state) {
        const auto placement = vale_platform::Placement::compute(W, H, tw, H, true);
        const auto view = vale_platform::View::make(placement, {0, 0, 0});
        const auto rgba = vale_platform::palette_rgba(palette);
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(rgba);
        tw ^= 1;
    }
}
BENCHMARK(BM_PresentCpuSide);

}  // namespace
