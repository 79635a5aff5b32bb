// One full redraw of the park screen (the park, the date panel, the compass,
// both tool bars and an open card tray) beside the park drawing alone, at the
// smallest and the largest frame: the panels must cost little next to the park.

#include <benchmark/benchmark.h>

#include <memory>

#include "game_data/store.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_test/bench_smoke.hpp"
#include "vale_test/render/busy_view.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

struct Screen {
    vale_game::common::GameContext ctx;
    std::unique_ptr<vale_game::park::ParkView> view;
    vale_render::FrameBuffer frame;

    Screen(std::int32_t width, std::int32_t height)
        : ctx(vale_test::bench_sample_game().store, vale_game::Settings{}),
          frame(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)) {
        (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
        (void)ctx.send_command(vale_sim::cmd::StartPark{"Bench", 0, 5});
        vale_sim::world_of(ctx.simulation).park = busy::busy_park(*vale_test::bench_sample_game().store);
        ctx.logical_size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        view = std::make_unique<vale_game::park::ParkView>(ctx);
        const auto centred = busy::centred_view(width, height);
        view->origin_x = centred.cell_x;
        view->origin_y = centred.cell_y;
        view->open_category(0, ctx);
        ctx.pointer = {width / 2, height / 2};
    }
};

void BM_ParkScreenRedraw(benchmark::State& state) {
    Screen s(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    s.view->draw(s.frame, s.ctx);
    for (auto _ : state) {
        s.view->draw(s.frame, s.ctx);
        benchmark::DoNotOptimize(s.frame.pixels.data());
        benchmark::ClobberMemory();
    }
}
// The smallest frame and the largest. A smoke run draws the smallest only: the
// largest runs the same code on more pixels, on a park screen of its own.
void frame_sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480});
    if (!vale_test::bench_smoke()) b->Args({1920, 1200});
}

BENCHMARK(BM_ParkScreenRedraw)->Apply(frame_sizes)->Unit(benchmark::kMillisecond);

void BM_ParkDrawingAlone(benchmark::State& state) {
    Screen s(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    const auto view = s.view->viewport();
    s.ctx.renderer.draw_view(s.frame, s.ctx.simulation.world().park, view);
    for (auto _ : state) {
        s.ctx.renderer.draw_view(s.frame, s.ctx.simulation.world().park, view);
        benchmark::DoNotOptimize(s.frame.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParkDrawingAlone)->Apply(frame_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
