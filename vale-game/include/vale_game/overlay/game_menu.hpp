#pragma once
// The park screen's menus in the touch-friendly mode: the touch HUD (floating
// "☰ Menu" and "✕ tool" buttons at the top centre) and the game menu (a modal
// window with the Park, Options and Disasters menus). The items answer the
// same menu command ids as the 8-bit menu bar, so the park screen runs them
// the same way. Both functions only report what was chosen; they keep nothing
// between frames and change nothing themselves.
//
// The overlay's fonts have no glyphs for the menu and close marks: those are
// drawn with lines onto the buttons (`draw_menu_mark`, `draw_close_mark`).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct ImGuiContext;
struct ImDrawList;

namespace vale_game::overlay {

// The snapshot the park screen builds every frame before showing either piece.
struct MenuState {
    // Caption of the selected card category or tool; none when nothing is selected.
    std::optional<std::string> tool_caption;
    bool paused = false;
    bool sound_off = false;
    // Background sounds and music.
    bool background_sounds_off = false;
    bool advisor_off = false;
    bool disasters_off = false;
    // The ranger has reached the Elk class.
    bool elk = false;

    friend bool operator==(const MenuState&, const MenuState&) = default;
};

// Answers of the two functions besides the menu command ids 0..18.
inline constexpr std::uint8_t MENU_RESULT_NONE = 19;
inline constexpr std::uint8_t MENU_RESULT_OPEN = 20;  // HUD only
inline constexpr std::uint8_t MENU_RESULT_CLOSE = 21;
inline constexpr std::uint8_t MENU_RESULT_DROP_TOOL = 22;  // HUD only
// A menu piece with no answer this frame.
inline constexpr std::uint8_t MENU_NO_ITEM = 255;

// Window widths from which the Park and Options menus stand side by side.
inline constexpr float GAME_MENU_TWO_COLUMNS = 460.0f;
inline constexpr float DISASTER_BUTTON_WIDTH = 118.0f;

// Shows the game menu for one frame. Escape and a tap on the dimmed backdrop
// answer MENU_RESULT_CLOSE.
std::uint8_t show_game_menu(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, const MenuState& state);
// Shows the HUD for one frame.
std::uint8_t show_touch_hud(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, const MenuState& state);

// The pieces of the menu window, drawn into the current window. The switches
// work on copies: the command their id runs toggles the setting, and the next
// frame's state shows it.
std::uint8_t game_menu_contents(const MenuState& state, float window_width);
std::uint8_t park_menu(bool elk);
std::uint8_t options_menu(const MenuState& state);

// Three bars, and a diagonal cross, centred on (x, y) and `size` points wide.
void draw_menu_mark(ImDrawList& list, float x, float y, float size, std::uint32_t colour);
void draw_close_mark(ImDrawList& list, float x, float y, float size, std::uint32_t colour);

}  // namespace vale_game::overlay
