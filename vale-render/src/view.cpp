/*
 * Converts between map cells and screen points on an isometric grid, both relative to the view's
 * origin cell. A cell's position is the lower tip of its diamond, a point that screen_to_cell
 * gives to the cell one step on along both axes.
 */
#include "vale_render/view.hpp"

#include "vale_base/int.hpp"

namespace vale_render {

Point cell_position(const Viewport& view, std::int64_t cx, std::int64_t cy) {
    const std::int64_t a = cx - view.cell_x;
    const std::int64_t b = cy - view.cell_y;
    return Point{view.x + (a - b) * TILE_HALF_WIDTH, view.y + (a + b) * TILE_HALF_HEIGHT + TILE_HALF_HEIGHT};
}

Cell screen_to_cell(const Viewport& view, std::int32_t x, std::int32_t y) {
    // 16.16 fixed point, so that the rounding is the same at every distance.
    constexpr std::int64_t ONE = 65536;
    const std::int64_t fx = (std::int64_t{x} - view.x) * ONE / (2 * TILE_HALF_WIDTH);
    const std::int64_t fy = (std::int64_t{y} - view.y) * ONE / (2 * TILE_HALF_HEIGHT);
    // Half a cell is added because a diamond is centred on its cell: the view's corner gives 0.5,
    // floored to 0.
    const std::int64_t cx = vale_base::floor_div(fy + fx + ONE / 2, ONE) + view.cell_x;
    const std::int64_t cy = vale_base::floor_div(fy - fx + ONE / 2, ONE) + view.cell_y;
    return Cell{vale_base::clamp_cast<std::int32_t>(cx), vale_base::clamp_cast<std::int32_t>(cy)};
}

}  // namespace vale_render
