// The sample palette: ramps for the pictures, distinct, readable colours at
// the indexes the interface draws its text, frames and highlights with, and the
// colours of the land, water and plants at the minimap's indexes.

#include <cstddef>

#include "parts.hpp"

namespace vale_test::sample_game {

namespace {

struct Rgb {
    int r, g, b;
};

using Rgb768 = std::array<std::uint8_t, vale_formats::PALETTE_BYTES>;

void put(Rgb768& p, std::size_t i, Rgb c) {
    p[3 * i] = static_cast<std::uint8_t>(c.r);
    p[3 * i + 1] = static_cast<std::uint8_t>(c.g);
    p[3 * i + 2] = static_cast<std::uint8_t>(c.b);
}

// n colours from `from` to `to`, both included.
void ramp(Rgb768& p, std::size_t first, std::size_t n, Rgb from, Rgb to) {
    for (std::size_t k = 0; k < n; ++k) {
        auto mix = [&](int a, int b) { return a + (b - a) * static_cast<int>(k) / static_cast<int>(n - 1); };
        put(p, first + k, {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
    }
}

// A colour wheel of fully distinct colours for the indexes no ramp claims.
Rgb wheel(std::size_t i) {
    int h = static_cast<int>(i * 37 % 360), light = 90 + static_cast<int>(i * 53 % 140);
    int sector = h / 60, f = (h % 60) * 255 / 60;
    int hi = light, lo = light / 4, up = lo + (hi - lo) * f / 255, down = hi - (hi - lo) * f / 255;
    switch (sector) {
        case 0: return {hi, up, lo};
        case 1: return {down, hi, lo};
        case 2: return {lo, hi, up};
        case 3: return {lo, down, hi};
        case 4: return {up, lo, hi};
        default: return {hi, lo, down};
    }
}

}  // namespace

std::array<std::uint8_t, vale_formats::PALETTE_BYTES> palette_rgb() {
    Rgb768 p{};
    for (std::size_t i = 0; i < vale_formats::PALETTE_COLOURS; ++i) put(p, i, wheel(i));

    ramp(p, colour::GREY, 8, {28, 28, 32}, {224, 224, 228});
    ramp(p, colour::GREEN, 11, {16, 56, 16}, {150, 220, 96});
    ramp(p, colour::BROWN, 10, {56, 32, 16}, {200, 160, 110});
    ramp(p, colour::ORANGE, 4, {180, 80, 16}, {250, 180, 60});
    ramp(p, colour::RED, 3, {120, 16, 16}, {230, 60, 48});
    ramp(p, colour::SNOW, 3, {200, 210, 230}, {250, 252, 255});
    ramp(p, colour::WATER, 12, {8, 32, 110}, {120, 190, 240});
    ramp(p, colour::FUR, 7, {90, 60, 30}, {220, 190, 140});      // tans
    ramp(p, colour::FUR + 7, 7, {50, 50, 54}, {200, 200, 200});  // greys
    ramp(p, colour::FUR + 14, 7, {100, 30, 10}, {230, 120, 60});  // russets
    ramp(p, colour::FEATHER, 4, {20, 40, 140}, {100, 160, 250});
    ramp(p, colour::FEATHER + 9, 8, {140, 20, 20}, {250, 230, 40});
    ramp(p, colour::SAND, 8, {150, 120, 70}, {250, 230, 170});
    ramp(p, colour::FLOWER, 4, {220, 40, 60}, {255, 160, 200});
    ramp(p, colour::FLOWER + 4, 4, {120, 40, 180}, {220, 170, 255});
    ramp(p, colour::FLOWER + 8, 4, {230, 180, 0}, {255, 250, 150});
    ramp(p, colour::ALIEN, 6, {20, 120, 40}, {180, 255, 120});
    ramp(p, colour::ROOF, 8, {90, 20, 20}, {220, 90, 70});
    ramp(p, colour::WALL, 4, {140, 110, 80}, {240, 220, 180});

    // What the visitors wear before any colour variant is applied.
    put(p, colour::SHIRT_DARK, {20, 90, 30});
    put(p, colour::SHIRT, {40, 140, 50});
    put(p, colour::SHIRT_LIGHT, {90, 200, 90});
    put(p, colour::TROUSERS, {40, 50, 120});
    put(p, colour::TROUSERS_DARK, {20, 26, 70});
    put(p, colour::HAT, {200, 160, 40});
    put(p, colour::SKIN_LIGHT, {250, 210, 170});
    put(p, colour::SKIN, {225, 180, 140});
    put(p, colour::SKIN_DARK, {190, 140, 100});

    // Interface colours: texts, highlights, frames and backgrounds of the
    // screens, each easy to tell from its neighbours.
    const std::pair<std::size_t, Rgb> interface_colours[] = {
        {18, {244, 236, 204}},  {21, {40, 100, 40}},    {30, {255, 240, 160}},  {41, {20, 40, 150}},
        {46, {255, 200, 0}},    {50, {255, 255, 110}},  {51, {160, 240, 255}},  {55, {205, 205, 205}},
        {56, {255, 224, 32}},    {71, {64, 64, 64}},     {93, {0, 150, 150}},    {98, {150, 90, 200}},
        {101, {110, 70, 40}},   {103, {255, 130, 0}},   {110, {0, 90, 170}},
        {136, {150, 40, 150}},  {138, {60, 170, 110}},  {143, {255, 150, 40}},  {147, {170, 170, 60}},
        {148, {255, 240, 200}}, {150, {80, 230, 80}},   {151, {240, 240, 255}}, {173, {110, 60, 20}},
        {181, {20, 70, 90}},    {197, {250, 250, 210}}, {200, {90, 200, 250}},  {210, {70, 150, 245}},
        {214, {255, 230, 60}},  {222, {96, 96, 96}},    {223, {255, 250, 220}}, {241, {30, 30, 60}},
        {243, {16, 16, 16}},    {245, {16, 24, 36}},
    };
    for (const auto& [i, c] : interface_colours) put(p, i, c);

    // The minimap's own entries. Its other colours are shared: visitors 255,
    // trails 0, birds 41, fire and pods 143, and mammals 39, a light brown of
    // the brown ramp.
    const std::pair<std::uint8_t, Rgb> minimap_colours[] = {
        {colour::MINIMAP_LAND, {112, 172, 74}},    {colour::MINIMAP_TREES, {26, 86, 34}},
        {colour::MINIMAP_SHRUBS, {62, 128, 50}},   {colour::MINIMAP_FLOWERS, {226, 200, 90}},
        {colour::MINIMAP_SHALLOW, {100, 164, 226}}, {colour::MINIMAP_DEEP, {40, 96, 190}},
        {colour::MINIMAP_REPTILES, {138, 128, 42}}, {colour::MINIMAP_OBJECTS, {170, 166, 156}},
    };
    for (const auto& [i, c] : minimap_colours) put(p, i, c);
    // The background of the advisor's clips, which the clip player maps here and leaves out.
    put(p, 253, {255, 0, 255});
    return p;
}

}  // namespace vale_test::sample_game
