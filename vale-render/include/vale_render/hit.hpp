#pragma once
// What lies under a point of the park view.

#include <cstdint>
#include <optional>

#include "vale_sim/types.hpp"

namespace vale_render {

struct HitResult {
    // The topmost fixed object whose visible pixel is under the point.
    std::optional<std::uint32_t> object;
    // The topmost creature whose visible pixel is under the point.
    std::optional<std::uint32_t> creature;
    // The map cell under the point; none off the map.
    std::optional<vale_sim::Tile> cell;
    friend bool operator==(const HitResult&, const HitResult&) = default;
};

}  // namespace vale_render
