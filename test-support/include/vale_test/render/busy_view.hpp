#pragma once
// The sample game's busy park (one builder for every component, in the test
// support) and the view whose centre shows the middle of its map. Shared by the
// picture test and the drawing benchmark.

#include <cstdint>

#include "vale_render/view.hpp"
#include "vale_test/sim/busy_park.hpp"

namespace busy {

using vale_test::busy_park;

// A view of the frame whose centre shows the middle of the map.
inline vale_render::Viewport centred_view(std::int32_t width, std::int32_t height) {
    // Cell (64, 64) at (width / 2, height / 2): its position is 40 (b − a) across
    // and 21 (128 − a − b) + 21 down from an origin cell (a, b).
    const std::int32_t diff = width / 80;
    const std::int32_t sum = 129 - height / 42;
    const std::int32_t a = (sum - diff) / 2;
    return vale_render::Viewport{0, 0, width, height, a, a + diff};
}

}  // namespace busy
