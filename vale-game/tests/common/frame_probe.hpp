#pragma once
// Reading back what was drawn: the box around every pixel of a colour, and a
// region of the frame as text rows for pictures small enough to spell out.

#include <cstdint>
#include <algorithm>
#include <climits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_test_ui {

// x, y of the first and width, height up to the last pixel of the colour;
// all zero when there is none.
inline vale_render::Rect ink_box(const vale_render::FrameBuffer& frame, std::uint8_t colour) {
    std::int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            if (frame.pixels[y * frame.width + x] != colour) continue;
            x0 = std::min<std::int32_t>(x0, static_cast<std::int32_t>(x));
            y0 = std::min<std::int32_t>(y0, static_cast<std::int32_t>(y));
            x1 = std::max<std::int32_t>(x1, static_cast<std::int32_t>(x));
            y1 = std::max<std::int32_t>(y1, static_cast<std::int32_t>(y));
        }
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

inline std::size_t count_colour(const vale_render::FrameBuffer& frame, std::uint8_t colour) {
    std::size_t n = 0;
    for (const auto p : frame.pixels) n += p == colour;
    return n;
}

inline std::uint8_t pixel(const vale_render::FrameBuffer& frame, std::int32_t x, std::int32_t y) {
    return frame.pixels.at(static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x));
}

// The rows of the region, each pixel spelled by `names` (a colour missing
// from it is "?").
inline std::vector<std::string> spell(const vale_render::FrameBuffer& frame, vale_render::Rect region,
                                      const std::map<std::uint8_t, char>& names) {
    std::vector<std::string> rows;
    for (std::int32_t y = region.y; y < region.y + region.height; ++y) {
        std::string row;
        for (std::int32_t x = region.x; x < region.x + region.width; ++x) {
            const auto it = names.find(pixel(frame, x, y));
            row += it == names.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vale_test_ui

// For comparing rectangles in expectations; found by argument lookup.
namespace vale_render {
inline bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
}  // namespace vale_render
