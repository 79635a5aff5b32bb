/*
 * Shows the whole park as a scaled minimap with the current view outlined on it, and turns a click
 * into a new view origin. Opening copies the category flags from the park, renders the image and
 * lays out the panel; after that, a flag change needs a new render, while a new view size needs
 * just a new layout. The outline maps cells to minimap points and click maps points back to cells,
 * so the two formulas have to change together.
 */
#include "vale_game/park/park_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vale_game/common/context.hpp"
#include "vale_game/common/services.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_render/minimap.hpp"

namespace vale_game::park {

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero. For -3 and 2 the
// quotient -1 leaves a remainder and the signs differ, so the result is -2. Without this,
// positions just left of the map's middle would be pulled towards it.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// Places the view's first and last cells on the minimap's diamond: x - y runs across from the
// middle and x + y runs down. With size 320, cell (64, 32) gives left 320 * 32 / 256 + 160 = 200
// and top 320 * 96 / 256 = 120.
MapOutline map_outline(std::int32_t size, const vale_render::Viewport& view) {
    const std::int64_t m = size;
    const std::int64_t cx = view.cell_x, cy = view.cell_y;
    // The last pixel inside the view, hence the - 1 on both sides.
    const auto end = vale_render::screen_to_cell(view, view.x + view.width - 1, view.y + view.height - 1);
    const std::int64_t ex = end.x, ey = end.y;
    MapOutline o;
    o.left = static_cast<std::int32_t>(floor_div(m * (cx - cy), 256) + m / 2);
    o.top = static_cast<std::int32_t>(floor_div(m * (cx + cy), 256));
    o.right = static_cast<std::int32_t>(floor_div(m * (ex - ey), 256) + m / 2);
    o.bottom = static_cast<std::int32_t>(floor_div(m * (ex + ey), 256));
    return o;
}

void draw_view_outline(vale_render::FrameBuffer& frame, const Rect& rect, const Rect& clip, std::uint8_t colour) {
    if (rect.width < 1 || rect.height < 1) return;
    const auto put = [&](std::int32_t x, std::int32_t y) {
        if (contains(clip, x, y)) frame.set_pixel(x, y, colour);
    };
    const std::int32_t right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    // The loop limits cut the edge to the clip rectangle along its length, so a huge outline costs
    // no more than the clip's size. The put helper still checks the other coordinate, which drops
    // an edge that lies wholly outside.
    for (std::int32_t x = std::max(rect.x, clip.x); x <= std::min(right, clip.x + clip.width - 1); ++x) {
        put(x, rect.y);
        put(x, bottom);
    }
    for (std::int32_t y = std::max(rect.y, clip.y); y <= std::min(bottom, clip.y + clip.height - 1); ++y) {
        put(rect.x, y);
        put(right, y);
    }
}

ParkMapPopup ParkMapPopup::open(const Rect& view, const vale_sim::Park& park, common::GameContext& ctx) {
    ParkMapPopup p;
    // The flags have to be set before render, which reads them. They are the popup's own copy:
    // tabs change this copy, and closing the popup sends it back to the simulation.
    p.flags = park.map_categories;
    p.render(park, ctx);
    p.layout(view);
    return p;
}

void ParkMapPopup::layout(const Rect& view) {
    layout_ = park_map_layout(view);
    // Kept so that draw can cut the view outline to the whole view and not just to the map panel.
    view_copy = view;
}

void ParkMapPopup::render(const vale_sim::Park& park, common::GameContext& ctx) {
    image = vale_render::render_minimap(ctx.renderer, park, flags, PARK_MAP_FILL);
}

void ParkMapPopup::draw(vale_render::FrameBuffer& frame, const vale_render::Viewport& view,
                        const common::GameContext& ctx, vale_render::SpanCache& spans) const {
    const auto& p = layout_;
    frame.fill_rect(p.panel.x, p.panel.y, static_cast<std::uint32_t>(std::max(p.panel.width, 0)),
                    static_cast<std::uint32_t>(std::max(p.panel.height, 0)), PARK_MAP_FILL);
    ui8::draw_rect_outline(frame, p.panel, PARK_MAP_OUTLINE);
    ui8::draw_rect_outline(frame, {p.panel.x + 1, p.panel.y + 1, p.panel.width - 2, p.panel.height - 2},
                           PARK_MAP_INNER_OUTLINE);
    const std::int32_t m = p.size;
    // The size check keeps the copy below from reading past an image that has not been rendered,
    // and m > 0 guards its divisions.
    if (m > 0 && image.size() == vale_render::MINIMAP_SIDE * vale_render::MINIMAP_SIDE) {
        // Nearest-neighbour scaling, cut to the frame.
        const std::int32_t fw = static_cast<std::int32_t>(frame.width), fh = static_cast<std::int32_t>(frame.height);
        // When the map starts left of the frame, k begins at -map_x, so the first pixel written is
        // column 0 of the row.
        const std::int32_t k0 = std::max(0, -p.map_x), k1 = std::min(m, fw - p.map_x);
        for (std::int32_t u = std::max(0, -p.map_y); u < std::min(m, fh - p.map_y); ++u) {
            // Picks the source row: with m = 320, row 319 reads 319 * 256 / 320 = 255, the last
            // one.
            const std::uint8_t* src = image.data() + static_cast<std::size_t>(u * 256 / m) * 256;
            std::uint8_t* dst = frame.pixels.data() + static_cast<std::size_t>(p.map_y + u) * frame.width + p.map_x;
            for (std::int32_t k = k0; k < k1; ++k) dst[k] = src[k * 256 / m];
        }
    }
    const MapOutline o = map_outline(m, view);
    draw_view_outline(frame, {p.map_x + o.left, p.map_y + o.top, o.right - o.left, o.bottom - o.top}, view_copy,
                      VIEW_OUTLINE_COLOUR);
    for (std::size_t i = 0; i < p.tabs.size(); ++i) {
        const std::uint32_t id = ((flags & TAB_BITS[i]) != 0 ? TAB_SHOWN_SPRITE : TAB_HIDDEN_SPRITE) + static_cast<std::uint32_t>(i);
        if (const auto* sprite = ctx.data->sprite(id)) {
            vale_render::blit_spans(frame, *sprite, spans.spans_for(id, *sprite), p.tabs[i].x, p.tabs[i].y, {});
        }
    }
}

std::optional<vale_render::Cell> ParkMapPopup::click(std::int32_t x, std::int32_t y,
                                                     const vale_render::Viewport& view) const {
    const std::int32_t m = layout_.size;
    if (m <= 0) return std::nullopt;
    const std::int32_t h = m / 2;
    // The map is a diamond, so the horizontal and vertical distances from its centre are added.
    // With size 320 the limit is 160, and a point 100 across and 60 down is already outside.
    if (std::abs(x - h - layout_.map_x) + std::abs(y - h - layout_.map_y) >= h) return std::nullopt;
    const MapOutline o = map_outline(m, view);
    const std::int32_t ow = o.right - o.left, oh = o.bottom - o.top;
    // Half the outline is taken off so that the view ends up centred on the click, not with its
    // corner there. The result is scaled to the 256-wide minimap.
    const std::int32_t col = (256 * (x - layout_.map_x - ow / 2)) / m;
    const std::int32_t row = (256 * (y - layout_.map_y - oh / 2)) / m;
    // The minimap point (col, row) back to a cell, as the minimap's diamond
    // was laid out: distances from the map's left and top edges.
    const float fcol = static_cast<float>(col), frow = static_cast<float>(row);
    const float w = (fcol / 256.0f - 0.5f) * 128.0f;
    const float a = static_cast<float>(row / 2);
    const float b = (frow / 256.0f - 0.5f) * 128.0f + static_cast<float>(col / 2);
    const float d = std::sqrt(128.0f * 128.0f + 128.0f * 128.0f);
    // The root works out to the size of col / 2 + row / 2 - 64, and the one for ny to that of row
    // / 2 - col / 2 + 64. Point (160, 96) gives cell (64, 32), the inverse of map_outline.
    auto nx = static_cast<std::int32_t>(std::sqrt((w + a) * (w + a) + b * b) * 128.0f / d);
    // The square root loses the sign, so it is put back here: nx is negative when col + row is
    // below 128.
    if ((1.0f - fcol / 128.0f) * 128.0f > frow) nx = -nx;
    const float e = static_cast<float>(col / 2) - (frow / 256.0f + 0.5f) * 128.0f;
    auto ny = static_cast<std::int32_t>(std::sqrt((a - w) * (a - w) + e * e) * 128.0f / d);
    if (frow < (fcol / 128.0f - 1.0f) * 128.0f) ny = -ny;
    return vale_render::Cell{nx, ny};
}

std::optional<std::size_t> ParkMapPopup::tab_index_at(std::int32_t x, std::int32_t y) const {
    for (std::size_t i = 0; i < layout_.tabs.size(); ++i) {
        if (contains(layout_.tabs[i], x, y)) return i;
    }
    return std::nullopt;
}

std::optional<TabCaption> ParkMapPopup::tab_at(std::int32_t x, std::int32_t y) const {
    const auto i = tab_index_at(x, y);
    if (!i) return std::nullopt;
    TabCaption c;
    c.tab = *i;
    c.text = std::string(CATEGORY_BAR_NAMES[*i]) + " on/off";
    c.anchor = layout_.tabs[*i];
    // Numbers the captions from 500 by tab, so tab 2 has id 502 and moving to another tab gives a
    // different id.
    c.id = 500 + static_cast<std::uint32_t>(*i);
    return c;
}

}  // namespace vale_game::park
