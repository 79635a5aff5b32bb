#pragma once
// What a screen answers the shell after an update, an input or an overlay
// pass. Screens never switch screens themselves: the shell's screen machine
// builds the next one from this answer.

#include <cstdint>

namespace vale_game {

enum class ScreenAction : std::uint8_t {
    ToMainMenu = 0,
    ToName = 1,
    ToLocation = 2,
    ToMapChoice = 3,
    EnterPark = 4,
    // Opens the settings' `park`, or the newest saved park when it names none.
    OpenSavedPark = 5,
    Quit = 6,
    None = 255,
};

}  // namespace vale_game
