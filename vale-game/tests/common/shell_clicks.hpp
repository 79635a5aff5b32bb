#pragma once
// Clicks on the shell's screens as a player makes them, and the buttons of the
// title menu and the name screen by name, so that a test says what it presses.

#include <cstdint>
#include <utility>

#include "vale_game/game_input.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_render/blit.hpp"

namespace vale_test_ui {

// The pointer moves to the point, presses and releases there.
inline void click(vale_game::shell::Shell& shell, std::int32_t x, std::int32_t y) {
    shell.dispatch_input(vale_game::GameInput::move(x, y));
    shell.dispatch_input(vale_game::GameInput::press(x, y));
    shell.dispatch_input(vale_game::GameInput::release(x, y));
}

// The middle of a button.
inline std::pair<std::int32_t, std::int32_t> centre(vale_render::Rect button) {
    return {button.x + button.width / 2, button.y + button.height / 2};
}

// Inputs in the middle of a button.
inline vale_game::GameInput move_onto(vale_render::Rect button) {
    const auto [x, y] = centre(button);
    return vale_game::GameInput::move(x, y);
}
inline vale_game::GameInput press_on(vale_render::Rect button) {
    const auto [x, y] = centre(button);
    return vale_game::GameInput::press(x, y);
}
inline vale_game::GameInput release_on(vale_render::Rect button) {
    const auto [x, y] = centre(button);
    return vale_game::GameInput::release(x, y);
}
inline void click_on(vale_game::shell::Shell& shell, vale_render::Rect button) {
    const auto [x, y] = centre(button);
    click(shell, x, y);
}

// The title menu's buttons.
inline constexpr vale_render::Rect NEW_PARK = vale_game::screens::MAIN_MENU_BUTTONS[0].rect,
                                   SAVED_PARK = vale_game::screens::MAIN_MENU_BUTTONS[1].rect,
                                   TUTORIAL = vale_game::screens::MAIN_MENU_BUTTONS[2].rect,
                                   EXIT = vale_game::screens::MAIN_MENU_BUTTONS[3].rect;
// The name screen's difficulty buttons.
inline constexpr vale_render::Rect EASY = vale_game::screens::DIFFICULTY_BUTTONS[0].rect,
                                   MEDIUM = vale_game::screens::DIFFICULTY_BUTTONS[1].rect,
                                   HARD = vale_game::screens::DIFFICULTY_BUTTONS[2].rect;

}  // namespace vale_test_ui
