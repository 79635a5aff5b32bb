#pragma once
// The cursor the application asks for: one of its own RGBA pictures, or none
// for the system's default arrow. The window loop makes each picture into a
// window cursor once and reuses it by its id.

#include <cstdint>
#include <vector>

namespace vale_platform {

struct CursorRequest {
    // width × height pixels of red, green, blue, alpha; rows from the top.
    std::vector<std::uint8_t> rgba;
    std::uint16_t width = 0, height = 0;
    // The pixel of the picture that marks the pointer position.
    std::uint16_t hotspot_x = 0, hotspot_y = 0;
    // Equal ids mean equal pictures: a picture is looked at only the first time its id is seen.
    std::uint16_t id = 0;
};

}  // namespace vale_platform
