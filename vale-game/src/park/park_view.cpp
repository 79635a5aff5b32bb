#include "vale_game/park/park_view.hpp"

// A plain stand-in for the park screen: it starts the park's music, keeps
// the view rectangle and answers nothing.

namespace vale_game::park {

ParkView::ParkView(common::GameContext& ctx) {
    auto& sp = ctx.sound_player;
    sp.active = true;
    sp.set_music();
    sp.in_park = true;
    sp.set_music();
    view_rect = {0, 0, static_cast<std::int32_t>(ctx.logical_size[0]), static_cast<std::int32_t>(ctx.logical_size[1])};
}

void ParkView::resize(common::GameContext& ctx) {
    view_rect = {0, 0, static_cast<std::int32_t>(ctx.logical_size[0]), static_cast<std::int32_t>(ctx.logical_size[1])};
}

ScreenAction ParkView::update(common::GameContext&) { return ScreenAction::None; }

void ParkView::draw(vale_render::FrameBuffer& frame, common::GameContext&) {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
}

ScreenAction ParkView::handle_input(const GameInput&, common::GameContext&) { return ScreenAction::None; }

ScreenAction ParkView::overlay_ui(ImGuiContext&, common::GameContext&) { return ScreenAction::None; }

std::optional<Caption> ParkView::update_tooltip(std::int32_t, std::int32_t, common::GameContext&) {
    return std::nullopt;
}

void ParkView::confirm_exit(common::GameContext&) { held_keys = 0; }

bool ParkView::close_for_back(common::GameContext&) { return false; }

bool ParkView::overlay_takes_input(const common::GameContext&) const { return false; }

std::uint8_t ParkView::cursor_tool(const common::GameContext&) const { return tool; }

}  // namespace vale_game::park
