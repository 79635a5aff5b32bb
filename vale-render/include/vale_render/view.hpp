#pragma once
// The park view's camera over the isometric map, and the mapping between map
// cells and screen points.

#include <cstdint>

namespace vale_render {

// Map tiles are diamonds 80 pixels wide and 42 tall; neighbouring cells sit
// half a tile apart in each direction.
inline constexpr std::int32_t TILE_HALF_WIDTH = 40;
inline constexpr std::int32_t TILE_HALF_HEIGHT = 21;

// The screen rectangle (x, y, width, height) that shows the map, and the map
// cell at its origin. Map cell (cx, cy) is drawn with the bottom corner of its
// diamond at `cell_position`.
struct Viewport {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t cell_x = 0;
    std::int32_t cell_y = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// A map cell as signed numbers: it may lie outside the map.
struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The bottom corner of the cell's diamond; the diamond spans x − 40 .. x + 39
// and y − 42 .. y − 1. Wide enough that no camera or cell can overflow it.
Point cell_position(const Viewport& view, std::int64_t cx, std::int64_t cy);

// The cell whose diamond holds the screen point (a point on the boundary
// between two cells goes to the one further down). Far-off points saturate
// rather than wrap, so they stay off the map.
Cell screen_to_cell(const Viewport& view, std::int32_t x, std::int32_t y);

}  // namespace vale_render
