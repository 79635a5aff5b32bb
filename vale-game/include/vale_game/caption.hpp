#pragma once
// A caption (tooltip) that a screen offers for the point under the pointer.
// The id tells the shell whether the pointer is still on the same item, so a
// caption the player dismissed stays dismissed until another item is reached.

#include <cstdint>
#include <string>

#include "vale_render/blit.hpp"

namespace vale_game {

struct Caption {
    std::string text;
    // What the caption explains.
    vale_render::Rect anchor;
    std::uint32_t id = 0;
    // Shown above the anchor instead of below.
    bool above = false;
};

}  // namespace vale_game
