#pragma once
// The shell's current screen, one variant at a time in the order of the
// start-up walk: the start-up videos, the title menu, the three new-game
// screens and the park. The video screen and the park view are boxed: they are
// large, and the video screen lives only at start. `screen_name` gives the
// names the headless trace prints.

#include <memory>
#include <string_view>
#include <variant>

#include "vale_game/common/context.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/screens/video.hpp"
#include "vale_game/shell/screen_action.hpp"
#include "vale_render/frame.hpp"

namespace vale_game {

using Screen = std::variant<std::unique_ptr<screens::VideoScreen>, screens::MainMenu, screens::NameScreen,
                            screens::LocationScreen, screens::MapChoiceScreen, std::unique_ptr<park::ParkView>>;

// "logo", "intro", "title", "boss", "main-menu", "name", "location",
// "map-choice" or "park".
std::string_view screen_name(const Screen& screen);

// The park view when the park is shown, else null.
park::ParkView* park_of(Screen& screen);
const park::ParkView* park_of(const Screen& screen);

// Draws the screen in force; the caller has copied the context's palette into
// the frame's palette first.
void draw_screen(Screen& screen, vale_render::FrameBuffer& frame, vale_render::Palette& palette,
                 common::GameContext& ctx);
// Hands one input record to the screen in force.
ScreenAction screen_handle_input(Screen& screen, const GameInput& input, common::GameContext& ctx);

}  // namespace vale_game
