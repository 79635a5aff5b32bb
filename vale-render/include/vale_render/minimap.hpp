#pragma once
// The small top-down picture of the whole map: one diamond of 256 × 256
// palette indexes, two pixels per cell.

#include <cstdint>
#include <span>
#include <vector>

#include "vale_render/anim.hpp"
#include "vale_render/draw.hpp"
#include "vale_sim/park.hpp"

namespace vale_render {

inline constexpr std::size_t MINIMAP_SIDE = 256;

// The colour of one cell: a shown creature's kind, else a shown object's
// kind, else the terrain. `mask` selects categories as the hit test does.
std::uint8_t minimap_cell_colour(std::span<const AnimationSet> sets, const vale_sim::Park& park, vale_sim::Tile tile,
                                 std::uint8_t mask);

// 256 rows of 256 indexes, row-major: cell (x, y) covers row x + y, columns
// x − y + 127 and x − y + 128; everything else is `fill`.
std::vector<std::uint8_t> render_minimap(std::span<const AnimationSet> sets, const vale_sim::Park& park,
                                         std::uint8_t mask, std::uint8_t fill);

inline std::vector<std::uint8_t> render_minimap(const Renderer& renderer, const vale_sim::Park& park, std::uint8_t mask,
                                                std::uint8_t fill) {
    return render_minimap(renderer.sets(), park, mask, fill);
}

}  // namespace vale_render
