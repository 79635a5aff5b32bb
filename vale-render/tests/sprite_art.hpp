#pragma once
// Sprites and frames written as text for the renderer's tests: '.' is a
// transparent sprite pixel and frame index 0; every other character is the
// colour index of its own code, so a frame row reads back as the sprite drew it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "vale_formats/sprite.hpp"
#include "vale_render/frame.hpp"

namespace art {

inline vale_formats::Sprite sprite(std::initializer_list<std::string_view> rows, std::int16_t x_offset = 0,
                                   std::int16_t y_offset = 0) {
    vale_formats::Sprite s;
    s.height = static_cast<std::uint16_t>(rows.size());
    s.width = rows.size() == 0 ? 0 : static_cast<std::uint16_t>(rows.begin()->size());
    s.x_offset = x_offset;
    s.y_offset = y_offset;
    for (std::string_view row : rows) {
        for (char c : row) {
            s.pixels.push_back(c == '.' ? 0 : static_cast<std::uint8_t>(c));
            s.mask.push_back(c == '.' ? 0 : 1);
        }
    }
    return s;
}

// One frame row as text: index 0 is '.', every other index its own character.
inline std::string row(const vale_render::FrameBuffer& frame, std::uint32_t y, std::uint32_t from = 0,
                       std::uint32_t count = UINT32_MAX) {
    std::string out;
    for (std::uint32_t x = from; x < frame.width && x - from < count; ++x) {
        const std::uint8_t v = frame.pixels[std::size_t{y} * frame.width + x];
        out.push_back(v == 0 ? '.' : static_cast<char>(v));
    }
    return out;
}

}  // namespace art
