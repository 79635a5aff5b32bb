// Ground, water by shore shape, paths and bridges, hidden-object markers, the
// map's edge and the alien layouts.

#include <cstdlib>

#include "canvas.hpp"
#include "parts.hpp"
#include "ui_kit.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

constexpr int TILE_W = 80, TILE_H = 42;

Canvas tile() { return Canvas(TILE_W, TILE_H, -TILE_W / 2, -TILE_H); }

// Whether a diamond position (u, v) lies within `width` (per thousand) of the
// edge that faces neighbour `side` (0 above, 1 right, 2 below, 3 left in map
// terms: upper right, lower right, lower left and upper left on screen).
bool near_edge(int u, int v, int side, int width) {
    bool quadrant = (side == 0 && u >= 0 && v <= 0) || (side == 1 && u >= 0 && v >= 0) ||
                    (side == 2 && u <= 0 && v >= 0) || (side == 3 && u <= 0 && v <= 0);
    return quadrant && std::abs(u) + std::abs(v) > 1000 - width;
}

// Whether (u, v) lies on the arm from the centre towards neighbour `side`.
bool on_arm(int u, int v, int side, int half_width) {
    switch (side) {
        case 0: return u >= -half_width && v <= half_width && std::abs(u + v) < half_width;
        case 1: return u >= -half_width && v >= -half_width && std::abs(u - v) < half_width;
        case 2: return u <= half_width && v >= -half_width && std::abs(u + v) < half_width;
        default: return u <= half_width && v <= half_width && std::abs(u - v) < half_width;
    }
}

int grass(int x, int y, int salt) {
    int r = ui::noise(x, y, salt);
    return colour::GREEN + 4 + (r < 150 ? -1 : r > 880 ? 2 : r > 700 ? 1 : 0);
}

vale_formats::Sprite water(bool deep, int shape) {
    Canvas c = tile();
    c.diamond(TILE_W / 2, 0, TILE_W / 2, TILE_H / 2, [&](int u, int v) {
        for (int side = 0; side < 4; ++side) {
            if (!(shape & (1 << side))) continue;
            if (near_edge(u, v, side, 140)) return deep ? colour::WATER + 6 : colour::SAND + 5;
            if (near_edge(u, v, side, 260)) return deep ? colour::WATER + 5 : colour::WATER + 10;
        }
        int x = (u + 1000) * 40 / 1000, y = (v + 1000) * 21 / 1000;
        // Short light strokes for waves.
        bool wave = (x + 2 * y) % 13 < 3 && (y % 6) == 2;
        return deep ? colour::WATER + (wave ? 4 : 1) : colour::WATER + (wave ? 10 : 7);
    });
    return c.sprite();
}

vale_formats::Sprite path(int shape) {
    Canvas c = tile();
    c.diamond(TILE_W / 2, 0, TILE_W / 2, TILE_H / 2, [&](int u, int v) {
        int x = (u + 1000) * 40 / 1000, y = (v + 1000) * 21 / 1000;
        bool dirt = std::abs(u) + std::abs(v) < 300;
        for (int side = 0; side < 4; ++side)
            if ((shape & (1 << side)) && on_arm(u, v, side, 260)) dirt = true;
        if (!dirt) return grass(x, y, 3);
        return colour::BROWN + 6 + (ui::noise(x, y, 11) < 200 ? -1 : 0);
    });
    return c.sprite();
}

// Planks across the water: along one map axis, the other, or a landing.
vale_formats::Sprite bridge(int kind) {
    Canvas c = tile();
    c.diamond(TILE_W / 2, 0, TILE_W / 2, TILE_H / 2, [&](int u, int v) -> int {
        bool deck = kind == 0 ? std::abs(u + v) < 330 : kind == 1 ? std::abs(u - v) < 330 : std::abs(u) + std::abs(v) < 800;
        if (!deck) return -1;
        int along = kind == 0 ? u - v : u + v;
        return colour::BROWN + ((along / 90) % 2 == 0 ? 5 : 3);
    });
    return c.sprite();
}

// A small sign that stands for a hidden tree, shrub, flower or building.
vale_formats::Sprite marker(int category) {
    Canvas c(20, 24, -10, -32);
    switch (category) {
        case 0:
            c.rect(9, 16, 3, 8, colour::BROWN + 2);
            c.triangle(10, 0, 8, 17, colour::GREEN + 3);
            break;
        case 1: c.ball(10, 15, 9, 8, colour::GREEN + 1, 6); break;
        case 2:
            c.rect(4, 16, 12, 8, colour::GREEN + 4);
            for (int i = 0; i < 4; ++i) c.ellipse(4 + 4 * i, 13 + (i % 2) * 2, 2, 2, colour::FLOWER + 4 * (i % 3) + 1);
            break;
        default:
            c.rect(3, 10, 14, 14, colour::WALL + 2);
            c.triangle(10, 2, 9, 10, colour::ROOF + 3);
            c.rect(8, 17, 4, 7, colour::BROWN + 1);
            break;
    }
    return c.sprite();
}

// The ground beyond the map's edge: dark earth, striped along the edge.
vale_formats::Sprite edge(int kind) {
    Canvas c = tile();
    c.diamond(TILE_W / 2, 0, TILE_W / 2, TILE_H / 2, [&](int u, int v) {
        if (kind == 0) return colour::GREY + 1;
        int along = kind == 1 ? u + v : u - v;
        return colour::BROWN + ((along / 120) % 2 == 0 ? 0 : 1);
    });
    return c.sprite();
}

}  // namespace

vale_formats::Sprite land_ground(int cold) {
    Canvas c = tile();
    c.diamond(TILE_W / 2, 0, TILE_W / 2, TILE_H / 2, [&](int u, int v) {
        int x = (u + 1000) * 40 / 1000, y = (v + 1000) * 21 / 1000;
        if (cold > 0 && ui::noise(x, y, 7) < 300 * cold) return colour::SNOW + (ui::noise(x, y, 8) % 3);
        return grass(x, y, 3);
    });
    return c.sprite();
}

void add_terrain_sprites(SpriteMap& out) {
    out[3001] = land_ground(0);
    for (int cold = 1; cold <= 3; ++cold) out[static_cast<std::uint32_t>(3209 + cold)] = land_ground(cold);
    for (int shape = 0; shape < 16; ++shape) {
        out[static_cast<std::uint32_t>(3020 + shape)] = water(true, shape);
        out[static_cast<std::uint32_t>(3040 + shape)] = water(false, shape);
        out[static_cast<std::uint32_t>(3060 + shape)] = path(shape);
    }
    for (int kind = 0; kind < 3; ++kind) out[static_cast<std::uint32_t>(38651 + kind)] = bridge(kind);
    for (int category = 0; category < 4; ++category) out[static_cast<std::uint32_t>(3300 + category)] = marker(category);
    for (int kind = 0; kind < 3; ++kind) out[static_cast<std::uint32_t>(3400 + kind)] = edge(kind);
}

void add_alien_layouts(SpriteMap& out) {
    // Each layout is a ring of pods around a centre pod; colour 1 marks a pod's
    // tile, one pixel per tile.
    for (std::uint32_t n = 0; n < sample::ALIEN_LAYOUTS; ++n) {
        const int r = 2 + static_cast<int>(n % 4);
        const int cx = 12 + static_cast<int>(n * 37 % 100), cy = 12 + static_cast<int>(n * 53 % 100);
        Canvas c(cx + r + 1, cy + r + 1, 0, 0);
        c.set(cx, cy, 1);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (std::abs(d2 - r * r) <= r) c.set(x, y, 1);
            }
        out[sample::ALIEN_LAYOUT_BASE + n] = c.sprite();
    }
}

}  // namespace vale_test::sample_game
