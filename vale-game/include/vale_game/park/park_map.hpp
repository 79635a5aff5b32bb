#pragma once
// The Park Map popup: the whole map as a small diamond picture with the part
// the view shows outlined, seven tabs that choose which categories the map
// shows, and a press or drag on the map that moves the view there. The park's
// own category choice changes only when the popup closes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_game/park/layout.hpp"
#include "vale_render/frame.hpp"
#include "vale_render/spans.hpp"
#include "vale_render/view.hpp"
#include "vale_sim/park.hpp"

namespace vale_game::common {
class GameContext;
}

namespace vale_game::park {

inline constexpr std::uint8_t PARK_MAP_FILL = 93;
inline constexpr std::uint8_t PARK_MAP_OUTLINE = 101, PARK_MAP_INNER_OUTLINE = 98, VIEW_OUTLINE_COLOUR = 253;
inline constexpr std::uint32_t TAB_SHOWN_SPRITE = 2900, TAB_HIDDEN_SPRITE = 2910;
// The category bit of each tab, in tab order.
inline constexpr std::uint8_t TAB_BITS[] = {1, 2, 4, 16, 32, 64, 8};

struct TabCaption {
    std::size_t tab = 0;
    std::string text;
    Rect anchor;
    std::uint32_t id = 0;
};

// The view outline's corners relative to the map's top-left corner.
struct MapOutline {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ParkMapPopup {
    std::vector<std::uint8_t> image;
    ParkMapLayout layout_;
    Rect view_copy;
    bool dragging = false;
    std::uint8_t flags = 0;

    static ParkMapPopup open(const Rect& view, const vale_sim::Park& park, common::GameContext& ctx);
    void layout(const Rect& view);
    void render(const vale_sim::Park& park, common::GameContext& ctx);
    void draw(vale_render::FrameBuffer& frame, const vale_render::Viewport& view, const common::GameContext& ctx,
              vale_render::SpanCache& spans) const;
    // The view origin cell for a press at (x, y) on the map diamond; none elsewhere.
    std::optional<vale_render::Cell> click(std::int32_t x, std::int32_t y, const vale_render::Viewport& view) const;
    std::optional<TabCaption> tab_at(std::int32_t x, std::int32_t y) const;
    std::optional<std::size_t> tab_index_at(std::int32_t x, std::int32_t y) const;
};

MapOutline map_outline(std::int32_t size, const vale_render::Viewport& view);

// The rectangle's border rows and columns, only the pixels inside `clip`.
void draw_view_outline(vale_render::FrameBuffer& frame, const Rect& rect, const Rect& clip, std::uint8_t colour);

}  // namespace vale_game::park
