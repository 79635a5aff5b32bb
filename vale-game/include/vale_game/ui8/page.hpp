#pragma once
// The page adapter: the park view may be larger than 640 × 480, while the
// About box and the computer's pages are laid out for exactly that size. The
// adapter draws such a page centred in the frame, over what the frame already
// shows there, and shifts the pointer so that hover effects line up. What it
// changes in the context it puts back when the page is drawn, however the
// drawing ends.

#include <cstdint>
#include <functional>

#include "game_data/store.hpp"
#include "vale_game/ui8/about_box.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::ui8 {

inline constexpr std::uint32_t PAGE_WIDTH = 640;
inline constexpr std::uint32_t PAGE_HEIGHT = 480;

// Where the page lands in a frame of that size. A frame within a pixel of
// the page size is not shifted on that axis (nor vertically unless the width
// is also within a pixel); `direct` when the page is drawn straight into the
// frame.
struct PagePlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool direct = false;
    friend bool operator==(const PagePlacement&, const PagePlacement&) = default;
};
PagePlacement page_placement(std::uint32_t frame_width, std::uint32_t frame_height);

// The context fields a page reads: the pointer position and the logical size.
struct PageContext {
    std::int32_t& pointer_x;
    std::int32_t& pointer_y;
    std::uint32_t& logical_width;
    std::uint32_t& logical_height;
};

// Shifts the pointer by the page's offset and sets the logical size to the
// page's; the destructor puts both back.
class PageScope {
public:
    PageScope(PageContext context, PagePlacement placement);
    ~PageScope();
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

private:
    PageContext context_;
    std::int32_t pointer_x_, pointer_y_;
    std::uint32_t width_, height_;
};

// Runs `draw` on a 640 × 480 page centred in the frame.
void draw_centred_page(vale_render::FrameBuffer& frame, PageContext context,
                       const std::function<void(vale_render::FrameBuffer&)>& draw);

// The About box through the adapter.
void draw_about_page(vale_render::FrameBuffer& frame, PageContext context, const AboutBox& box,
                     const BitmapFonts& fonts, const game_data::GameData& data);

}  // namespace vale_game::ui8
