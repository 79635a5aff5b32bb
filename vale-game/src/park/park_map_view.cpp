#include <algorithm>

#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/park_view.hpp"

// The park view's side of the Park Map popup: opening and closing it, and a
// press or drag on it moving the view.

namespace vale_game::park {

namespace cmd = vale_sim::cmd;

void ParkView::open_park_map(common::GameContext& ctx) {
    park_map = ParkMapPopup::open(view_rect, ctx.simulation.world().park, ctx);
    popup = Popup::ParkMap;
    (void)dispatch_request(ctx, cmd::SetNoPeeks{true});
}

void ParkView::close_park_map(common::GameContext& ctx) {
    const std::uint8_t flags = park_map ? park_map->flags : ctx.simulation.world().park.map_categories;
    if (park_map && park_map->dragging) ctx.sound_player.stop_loop();
    park_map.reset();
    popup = Popup::None;
    (void)dispatch_request(ctx, cmd::SetNoPeeks{false});
    (void)dispatch_request(ctx, cmd::SetMapCategories{flags});
}

bool ParkView::park_map_press(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    if (!park_map) return false;
    if (!contains(park_map->layout_.panel, x, y)) {
        close_park_map(ctx);
        return false;
    }
    if (const auto tab = park_map->tab_index_at(x, y)) {
        park_map->flags ^= TAB_BITS[*tab];
        park_map->render(ctx.simulation.world().park, ctx);
        ctx.sound_player.play_sound(sounds::TAB);
        return true;
    }
    park_map->dragging = true;
    ctx.sound_player.play_loop(sounds::SCROLL_LOOP);
    park_map_drag(x, y);
    return true;
}

void ParkView::park_map_drag(std::int32_t x, std::int32_t y) {
    const auto cell = park_map->click(x, y, viewport());
    if (!cell) return;
    // A large view could otherwise be left outside the scroll limits, where
    // the compass and the keys refuse every step.
    origin_x = std::clamp(cell->x, ORIGIN_MIN_X, MAP_CELLS + ORIGIN_MAX_X_FROM_WIDTH);
    origin_y = std::clamp(cell->y, ORIGIN_MIN_Y, MAP_CELLS + ORIGIN_MAX_Y_FROM_HEIGHT);
}

}  // namespace vale_game::park
