#pragma once
// The tooltip: a white caption box with one line of text, placed under (or
// above) the thing it explains and kept inside the frame. The shell owns the
// record and draws it last in every frame.

#include <cstdint>
#include <optional>
#include <string>

#include "vale_game/ui8/fonts.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::ui8 {

struct Tooltip {
    std::optional<std::string> text;
    // What the caption explains.
    vale_render::Rect anchor;
    // Place the box above the anchor instead of below.
    bool above = false;
    // The player has dismissed it: nothing is drawn.
    bool dismissed = false;
};

// The caption box in a frame of that size; none when nothing is to be drawn.
// The text stands 2 pixels inside its top-left corner.
std::optional<vale_render::Rect> tooltip_box(const Tooltip& tooltip, std::uint32_t frame_width,
                                             std::uint32_t frame_height, const BitmapFonts& fonts);
void draw_tooltip(const Tooltip& tooltip, vale_render::FrameBuffer& frame, const BitmapFonts& fonts);

}  // namespace vale_game::ui8
