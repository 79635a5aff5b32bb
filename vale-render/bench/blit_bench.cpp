// The span form against the pixel-by-pixel form for the sprites the park view
// draws by the thousand: terrain diamonds and creatures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "vale_render/blit.hpp"
#include "vale_render/spans.hpp"

using namespace vale_render;

namespace {

// An 80 × 42 tile diamond: every row one opaque run.
vale_formats::Sprite diamond() {
    vale_formats::Sprite s;
    s.width = 80;
    s.height = 42;
    s.x_offset = -40;
    s.y_offset = -42;
    for (int y = 0; y < 42; ++y) {
        // Half the width of the row's opaque run, growing to 40 at rows 20 and 21 and then
        // shrinking. Row 0 gives 1 * 40 / 21 = 1, so only columns 39 and 40 are opaque.
        const int half = (y < 21 ? y + 1 : 42 - y) * 40 / 21;
        for (int x = 0; x < 80; ++x) {
            const bool in = std::abs(2 * x - 79) < 2 * half;
            s.mask.push_back(in ? 1 : 0);
            s.pixels.push_back(static_cast<std::uint8_t>(in ? 16 + (x + y) % 32 : 0));
        }
    }
    return s;
}

// A 48 × 48 creature: a ragged blob with holes, a few runs per row.
vale_formats::Sprite creature() {
    // The fixed seed gives the same holes on every run, so timings compare the same picture.
    std::mt19937 rng(3);
    vale_formats::Sprite s;
    s.width = 48;
    s.height = 48;
    s.x_offset = -24;
    s.y_offset = -44;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const int dx = x - 24, dy = y - 24;
            // The generator is asked about a hole only inside the circle, because && stops early.
            // Swapping the two tests would shift its sequence and change the sprite.
            const bool in = dx * dx + dy * dy < 22 * 22 && rng() % 9 != 0;
            s.mask.push_back(in ? 1 : 0);
            s.pixels.push_back(static_cast<std::uint8_t>(rng()));
        }
    }
    return s;
}

// The order matters: draw casts the benchmark argument, 0 to 3, straight to this enum.
enum Mode { PLAIN, REMAP, FLIP, CLIP };

// The options only point at the table, so the caller's table must outlive them.
BlitOptions options_for(Mode mode, const RemapTable& remap) {
    BlitOptions o;
    if (mode == REMAP) o.remap = &remap;
    if (mode == FLIP) o.flip = true;
    if (mode == CLIP) o.clip = Rect{100, 100, 400, 250};
    return o;
}

// Draws the sprite at 200 positions over a 640 × 480 frame, some cut by its edges.
template <bool Spans>
void draw(benchmark::State& state, const vale_formats::Sprite& sprite) {
    FrameBuffer frame(640, 480);
    RemapTable remap{};
    for (int i = 0; i < 256; ++i) remap[i] = static_cast<std::uint8_t>(255 - i);
    const BlitOptions options = options_for(static_cast<Mode>(state.range(0)), remap);
    // Built before the timed loop, so the span runs measure drawing alone; BM_build_spans times
    // the building.
    const SpriteSpans spans = build_spans(sprite);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            // Positions stay within -30 to 669 across and -30 to 509 down; i = 20 gives x = 740 %
            // 700 - 30 = 10.
            const int x = (i * 37) % 700 - 30;
            const int y = (i * 53) % 540 - 30;
            if constexpr (Spans) {
                blit_spans(frame, sprite, spans, x, y, options);
            } else {
                blit_sprite(frame, sprite, x, y, options);
            }
        }
        // Together these two calls make the pixels count as read, so the compiler cannot drop the
        // drawing.
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    // One iteration counts as 200 items, so the reported rate is sprites per second.
    state.SetItemsProcessed(state.iterations() * 200);
}

void BM_sprite_diamond(benchmark::State& s) { draw<false>(s, diamond()); }
void BM_spans_diamond(benchmark::State& s) { draw<true>(s, diamond()); }
void BM_sprite_creature(benchmark::State& s) { draw<false>(s, creature()); }
void BM_spans_creature(benchmark::State& s) { draw<true>(s, creature()); }

void BM_build_spans(benchmark::State& state) {
    const auto sprite = creature();
    for (auto _ : state) benchmark::DoNotOptimize(build_spans(sprite));
}

}  // namespace

// Argument: 0 plain, 1 remap, 2 flip, 3 clip.
BENCHMARK(BM_sprite_diamond)->DenseRange(0, 3);
BENCHMARK(BM_spans_diamond)->DenseRange(0, 3);
BENCHMARK(BM_sprite_creature)->DenseRange(0, 3);
BENCHMARK(BM_spans_creature)->DenseRange(0, 3);
BENCHMARK(BM_build_spans);
