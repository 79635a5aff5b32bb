// Building the twelve interface fonts is part of start-up; it must stay well
// under 100 ms on one core.

#include <benchmark/benchmark.h>

#include "vale_game/ui8/fonts.hpp"
#include "vale_game/ui8/text.hpp"

namespace {

void BM_BuildBitmapFonts(benchmark::State& state) {
    for (auto _ : state) {
        auto fonts = vale_game::ui8::build_bitmap_fonts();
        benchmark::DoNotOptimize(fonts);
    }
}
BENCHMARK(BM_BuildBitmapFonts)->Unit(benchmark::kMillisecond);

// Drawing afterwards only copies masks: one line of dialog text.
void BM_DrawTextLine(benchmark::State& state) {
    const auto fonts = vale_game::ui8::build_bitmap_fonts();
    vale_render::FrameBuffer frame(640, 480);
    for (auto _ : state) {
        vale_game::ui8::draw_text(frame, fonts, vale_game::ui8::FONT_DIALOG, 10, 10,
                                  "Do you want to save your park before you leave?", 0);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_DrawTextLine);

}  // namespace
