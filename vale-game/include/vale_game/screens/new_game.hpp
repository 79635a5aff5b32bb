#pragma once
// The three screens of a new park: the ranger's name and the difficulty, the
// location (the climate, picked on a world map) and the map choice (a
// generated terrain, made again on request, and the start). The choices live
// in the game context; only the map-choice screen talks to the simulation.

#include <array>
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

inline constexpr std::uint32_t NAME_BITMAP = 94, LOCATION_BITMAP = 96, MAP_CHOICE_BITMAP = 98, MAP_CHOICE_BACK_BITMAP = 99;
// The world maps, one per climate, start here.
inline constexpr std::uint32_t WORLD_MAP_BASE = 400;
inline constexpr std::int32_t WORLD_MAP_X = 70, WORLD_MAP_Y = 65;
inline constexpr vale_render::Rect NAME_FIELD{129, 126, 381, 27};
inline constexpr vale_render::Rect NEW_MAP_BUTTON{415, 230, 145, 40};
inline constexpr std::int32_t PREVIEW_X = 120, PREVIEW_Y = 110;
// The background shown around the map's diamond in the preview.
inline constexpr std::uint8_t PREVIEW_FILL = 245;
// Every category shown in the preview.
inline constexpr std::uint8_t PREVIEW_CATEGORIES = 127;
// A name holds at most this many characters.
inline constexpr std::size_t NAME_LIMIT = 16;

struct DifficultyButton {
    std::string_view label;
    vale_render::Rect rect;
};
inline constexpr std::array<DifficultyButton, 3> DIFFICULTY_BUTTONS{{
    {"Easy", {160, 240, 110, 50}},
    {"Medium", {270, 240, 110, 50}},
    {"Hard", {380, 240, 96, 50}},
}};

inline constexpr std::uint32_t NEXT_SOUND = 20043, BACK_SOUND = 20044, DIFFICULTY_SOUND = 20068, KEY_SOUND = 20072,
                               CLIMATE_SOUND = 20073, NEW_MAP_SOUND = 20074;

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
    // A new terrain and its preview; the simulation's events are dropped.
    void generate(common::GameContext& ctx);

    void draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const;
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);

    // 256 × 256 palette indexes, row by row.
    std::vector<std::uint8_t> preview;
};

// Edits the ranger's name with one key code: Backspace removes the last
// character, printable characters (every code from 160 on, 255 too) are
// appended up to 16 characters; controls and 127..159 change nothing.
void type_name_key(std::string& name, std::int32_t code);

// The caption of the Back and Next buttons of these screens.
std::optional<Caption> front_screen_tooltip(std::int32_t x, std::int32_t y, vale_render::Rect back,
                                            std::string_view next_caption);

}  // namespace vale_game::screens
