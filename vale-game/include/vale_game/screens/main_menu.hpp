#pragma once
// The title menu: the background picture and four picture buttons (new park,
// saved park, tutorial, exit), with at most one open dialog at a time: an OK
// message box, the 8-bit load dialog (desktop) or the touch file picker. It
// answers the shell with a `ScreenAction`; a chosen saved park is handed over
// in the settings' `park` field with `OpenSavedPark`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vale_game/common/context.hpp"
#include "vale_game/game_input.hpp"
#include "vale_game/overlay/file_picker.hpp"
#include "vale_game/shell/screen_action.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/message_box.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

struct ImGuiContext;

namespace vale_game::screens {

inline constexpr std::string_view NO_SAVED_PARKS = "There are no saved parks to open.";
inline constexpr std::uint32_t MAIN_MENU_BITMAP = 92;
inline constexpr std::uint8_t MAIN_MENU_FONT = 3;
inline constexpr std::uint8_t HOVER_COLOUR = 56, LABEL_COLOUR = 151;
inline constexpr std::uint32_t BUTTON_SOUND = 20068, EXIT_SOUND = 20069;

struct MainMenuButton {
    std::uint8_t action;
    std::string_view label;
    vale_render::Rect rect;
};

inline constexpr std::array<MainMenuButton, 4> MAIN_MENU_BUTTONS{{
    {0, "Start a|New Park", {100, 110, 220, 150}},
    {1, "Play a|Saved Park", {365, 140, 170, 140}},
    {2, "Tutorial", {170, 300, 145, 80}},
    {3, "Exit", {365, 315, 135, 65}},
}};

class MainMenu {
public:
    MainMenu() = default;
    // The menu with an OK message open (a saved park that did not open).
    static MainMenu with_message(std::string text);

    void draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const;
    ScreenAction handle_input(const GameInput& input, common::GameContext& ctx);
    // The touch-mode part of the overlay pass.
    ScreenAction overlay_ui(ImGuiContext& ui, common::GameContext& ctx);
    // The Back key: closes the touch picker's innermost question or the picker,
    // else in touch mode the message; answers whether it closed something.
    bool close_dialogs(const common::GameContext& ctx);
    // The overlay holds the input: the touch picker is open, or a message is
    // shown in touch mode.
    bool overlay_takes_input(const common::GameContext& ctx) const;

    // The button under the pointer: none while a dialog is open.
    std::optional<std::size_t> hovered(const common::GameContext& ctx) const;

    std::optional<ui8::MessageBox<std::monostate>> message;
    std::optional<ui::FileDialog> file_dialog;
    // In touch mode "Play a Saved Park" opens this instead of the 8-bit dialog.
    std::optional<overlay::FilePicker> file_picker;
};

}  // namespace vale_game::screens
