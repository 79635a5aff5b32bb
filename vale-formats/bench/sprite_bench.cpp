// Decoding of run-length sprites: each is decoded once, on its first request,
// so this cost lands on the frame that first shows a sprite.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vale_formats/sprite.hpp"
#include "vale_test/sprite_writer.hpp"

namespace {

void decode(benchmark::State& state, std::uint16_t width, std::uint16_t height) {
    const std::vector<std::uint8_t> bytes = vale_test::encode_sprite(vale_test::sample_sprite(width, height));
    if (!vale_formats::Sprite::parse(bytes)) std::abort();
    for (auto _ : state) {
        auto sprite = vale_formats::Sprite::parse(bytes);
        benchmark::DoNotOptimize(sprite);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * width * height);
}

// A creature, a tile-sized object and a large building or panel.
void BM_DecodeCreature(benchmark::State& state) { decode(state, 48, 48); }
void BM_DecodeObject(benchmark::State& state) { decode(state, 80, 60); }
void BM_DecodePanel(benchmark::State& state) { decode(state, 320, 240); }

}  // namespace

BENCHMARK(BM_DecodeCreature);
BENCHMARK(BM_DecodeObject);
BENCHMARK(BM_DecodePanel);
