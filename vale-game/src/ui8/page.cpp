/*
 * Draws a fixed-size page in the middle of a frame of another size. page_placement works out the
 * offset; draw_centred_page copies that part of the frame into a page-sized buffer, runs the
 * caller's draw on it and copies the result back. While draw runs, a PageScope holds the pointer
 * and logical size in page coordinates. A frame of exactly the page size is drawn into directly.
 */
#include "vale_game/ui8/page.hpp"

#include <algorithm>
#include <cstring>

namespace vale_game::ui8 {

namespace {

bool near(std::uint32_t size, std::uint32_t page) { return size + 1 >= page && size <= page + 1; }

// Copies the w × h block at (sx, sy) of `from` to (dx, dy) of `to`, clipped to both.
void copy_block(const vale_render::FrameBuffer& from, std::int64_t sx, std::int64_t sy, vale_render::FrameBuffer& to,
                std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h) {
    // Clip the source and destination left and top edges together.
    const std::int64_t skip_x = std::max({std::int64_t{0}, -sx, -dx});
    const std::int64_t skip_y = std::max({std::int64_t{0}, -sy, -dy});
    // Both sides move by the same amount so that pixels stay paired: with sx = -5 and dx = 0 the
    // copy starts at source column 0 and destination column 5, and w shrinks by 5.
    sx += skip_x, dx += skip_x, w -= skip_x;
    sy += skip_y, dy += skip_y, h -= skip_y;
    w = std::min({w, static_cast<std::int64_t>(from.width) - sx, static_cast<std::int64_t>(to.width) - dx});
    h = std::min({h, static_cast<std::int64_t>(from.height) - sy, static_cast<std::int64_t>(to.height) - dy});
    // w can be negative here, and the cast to size_t would turn it into a huge length.
    if (w <= 0 || h <= 0) return;
    for (std::int64_t r = 0; r < h; ++r) {
        std::memcpy(to.pixels.data() + (dy + r) * to.width + dx, from.pixels.data() + (sy + r) * from.width + sx,
                    static_cast<std::size_t>(w));
    }
}

}  // namespace

PagePlacement page_placement(std::uint32_t frame_width, std::uint32_t frame_height) {
    PagePlacement p;
    // Negative when the frame is narrower than the page: 3 pixels short gives -3 / 2 = -1, so one
    // page column is cut on the left and two on the right.
    p.x = static_cast<std::int32_t>((static_cast<std::int64_t>(frame_width) - PAGE_WIDTH) / 2);
    p.y = static_cast<std::int32_t>((static_cast<std::int64_t>(frame_height) - PAGE_HEIGHT) / 2);
    if (near(frame_width, PAGE_WIDTH)) {
        p.x = 0;
        if (near(frame_height, PAGE_HEIGHT)) p.y = 0;
    }
    p.direct = frame_width == PAGE_WIDTH && frame_height == PAGE_HEIGHT;
    return p;
}

PageScope::PageScope(PageContext context, PagePlacement placement)
    : context_(context),
      pointer_x_(context.pointer_x),
      pointer_y_(context.pointer_y),
      width_(context.logical_width),
      height_(context.logical_height) {
    context_.pointer_x = static_cast<std::int32_t>(static_cast<std::int64_t>(pointer_x_) - placement.x);
    context_.pointer_y = static_cast<std::int32_t>(static_cast<std::int64_t>(pointer_y_) - placement.y);
    context_.logical_width = PAGE_WIDTH;
    context_.logical_height = PAGE_HEIGHT;
}

PageScope::~PageScope() {
    context_.pointer_x = pointer_x_;
    context_.pointer_y = pointer_y_;
    context_.logical_width = width_;
    context_.logical_height = height_;
}

void draw_centred_page(vale_render::FrameBuffer& frame, PageContext context,
                       const std::function<void(vale_render::FrameBuffer&)>& draw) {
    const PagePlacement at = page_placement(frame.width, frame.height);
    if (at.direct) {
        draw(frame);
        return;
    }
    vale_render::FrameBuffer page(PAGE_WIDTH, PAGE_HEIGHT);
    // Starting from the frame's own pixels keeps whatever draw leaves unpainted when the whole
    // block is copied back.
    copy_block(frame, at.x, at.y, page, 0, 0, PAGE_WIDTH, PAGE_HEIGHT);
    {
        // The inner block ends the scope before the copy back, and the destructor restores the
        // four values even when draw throws.
        const PageScope scope(context, at);
        draw(page);
    }
    copy_block(page, 0, 0, frame, at.x, at.y, PAGE_WIDTH, PAGE_HEIGHT);
}

void draw_about_page(vale_render::FrameBuffer& frame, PageContext context, const AboutBox& box,
                     const BitmapFonts& fonts, const game_data::GameData& data) {
    draw_centred_page(frame, context, [&](vale_render::FrameBuffer& page) { draw_about_box(box, page, fonts, data); });
}

}  // namespace vale_game::ui8
