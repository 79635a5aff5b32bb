#pragma once
// The three screens of a new park: the ranger's name and the difficulty, the
// location (the climate, picked on a world map) and the map choice (a
// generated terrain, made again on request, and the start). The choices live
// in the game context; only the map-choice screen talks to the simulation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/caption.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/shell/screen_action.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::screens {

// Places of the background pictures' buttons.
inline constexpr vale_render::Rect BACK_BUTTON{84, 365, 64, 23};
inline constexpr vale_render::Rect MAP_CHOICE_BACK_BUTTON{84, 366, 64, 23};
inline constexpr vale_render::Rect NEXT_BUTTON{470, 360, 90, 50};
inline constexpr std::string_view NEXT_CAPTION = "Next";
inline constexpr std::string_view START_CAPTION = "Start Game";

class NameScreen {
public:
    void draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const;
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);

    // Touch mode: the overlay's ranger-name dialog is open, and should take
    // the keyboard focus.
    bool editor_open = false;
    bool editor_focus = false;
};

// The location screen keeps no state: the choice is the context's `climate`.
class LocationScreen {
public:
    void draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const;
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);
};

class MapChoiceScreen {
public:
    // Asks the simulation for a new terrain and draws its preview.
    explicit MapChoiceScreen(common::GameContext& ctx);

    void draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const;
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);

    // 256 × 256 palette indexes, row by row.
    std::vector<std::uint8_t> preview;
};

// Edits the ranger's name with one key code: Backspace (or 255) removes the
// last character, printable characters are appended up to 16 characters.
void type_name_key(std::string& name, std::int32_t code);

// The caption of the Back and Next buttons of these screens.
std::optional<Caption> front_screen_tooltip(std::int32_t x, std::int32_t y, vale_render::Rect back,
                                            std::string_view next_caption);

}  // namespace vale_game::screens
