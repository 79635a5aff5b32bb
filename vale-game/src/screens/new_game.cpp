#include "vale_game/screens/new_game.hpp"

// Plain stand-ins for the new-game screens: Next and Back answer their
// actions without pictures or sounds.

namespace vale_game::screens {

namespace {

bool inside(const vale_render::Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

ScreenAction front_input(const GameInput& input, vale_render::Rect back, ScreenAction next_action,
                         ScreenAction back_action) {
    if (input.kind == GameInputKind::Key && input.x == KEY_ESCAPE) return back_action;
    if (input.kind != GameInputKind::Press) return ScreenAction::None;
    if (inside(NEXT_BUTTON, input.x, input.y)) return next_action;
    if (inside(back, input.x, input.y)) return back_action;
    return ScreenAction::None;
}

}  // namespace

void NameScreen::draw(vale_render::FrameBuffer& frame, const common::GameContext&) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
}

ScreenAction NameScreen::handle_input(const GameInput& input, common::GameContext& ctx) {
    if (input.kind == GameInputKind::Key && input.x != KEY_ESCAPE) {
        type_name_key(ctx.ranger_name, input.x);
        return ScreenAction::None;
    }
    return front_input(input, BACK_BUTTON, ScreenAction::ToLocation, ScreenAction::ToMainMenu);
}

void LocationScreen::draw(vale_render::FrameBuffer& frame, const common::GameContext&) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
}

ScreenAction LocationScreen::handle_input(const GameInput& input, common::GameContext&) {
    return front_input(input, BACK_BUTTON, ScreenAction::ToMapChoice, ScreenAction::ToName);
}

MapChoiceScreen::MapChoiceScreen(common::GameContext&) : preview(256 * 256, 0) {}

void MapChoiceScreen::draw(vale_render::FrameBuffer& frame, const common::GameContext&) const {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
}

ScreenAction MapChoiceScreen::handle_input(const GameInput& input, common::GameContext&) {
    return front_input(input, MAP_CHOICE_BACK_BUTTON, ScreenAction::EnterPark, ScreenAction::ToLocation);
}

void type_name_key(std::string& name, std::int32_t code) {
    (void)name;
    (void)code;
}

std::optional<Caption> front_screen_tooltip(std::int32_t x, std::int32_t y, vale_render::Rect back,
                                            std::string_view next_caption) {
    if (inside(back, x, y)) return Caption{"Back", back, 1, false};
    if (inside(NEXT_BUTTON, x, y)) return Caption{std::string(next_caption), NEXT_BUTTON, 2, false};
    return std::nullopt;
}

}  // namespace vale_game::screens
