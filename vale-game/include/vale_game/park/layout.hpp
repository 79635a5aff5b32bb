#pragma once
// Where the park screen's controls stand, as pure functions of the view
// rectangle, so that drawing and hit testing use the same rectangles: the
// compass, the date panel, the two tool bars, the new-mail icon, the card
// tray's arrows and slots, and the Park Map popup. All pictures keep fixed
// offsets from the view's edges, so the screen works at any size from
// 640 × 480 up. Divisions truncate toward zero.

#include <array>
#include <cstdint>
#include <optional>

#include "vale_render/blit.hpp"

namespace vale_game::park {

using vale_render::Rect;

inline constexpr std::size_t RIGHT_BUTTONS = 5, CATEGORY_BUTTONS = 7;
// Right-bar buttons.
inline constexpr std::uint8_t BUTTON_NET = 0, BUTTON_BULLDOZER = 1, BUTTON_MICROPHONE = 2, BUTTON_PARK_MAP = 3,
                              BUTTON_COMPUTER = 4;

inline constexpr std::int32_t TRAY_HEIGHT = 68, CARD_PITCH = 54;
inline constexpr std::int32_t TRAY_ARROWS_LEFT = 30, TRAY_CARDS_LEFT = 63;

bool contains(const Rect& r, std::int32_t x, std::int32_t y);

struct PanelLayout {
    Rect compass;
    std::int32_t compass_centre_x = 0, compass_centre_y = 0;
    Rect date_panel;
    // The new-mail icon.
    Rect mail_icon;
    std::array<Rect, RIGHT_BUTTONS> right_buttons;
    // From the first button's top to the last one's bottom, gaps included.
    Rect right_bar;
    std::array<Rect, CATEGORY_BUTTONS> category_buttons;
    // The visibility strip's targets at the desktop size.
    std::array<Rect, CATEGORY_BUTTONS> strip_targets;
    // The larger targets for a finger.
    std::array<Rect, CATEGORY_BUTTONS> touch_strip_targets;
    // The strip and the buttons, gaps included.
    Rect left_bar;
};

PanelLayout panel_layout(const Rect& view);

// Cards shown on one page of the tray in a view `width` pixels wide (at least 1).
std::uint64_t cards_per_page(std::int32_t width);
Rect tray_left_arrow(const Rect& view);
Rect tray_right_arrow(const Rect& view);
// Card slot k of the tray.
Rect tray_slot(const Rect& view, std::uint64_t k);

struct ParkMapLayout {
    // Side of the drawn map.
    std::int32_t size = 0;
    std::int32_t map_x = 0, map_y = 0;
    Rect panel;
    // Tab i shows category CATEGORY_ORDER[i].
    std::array<Rect, CATEGORY_BUTTONS> tabs;
};

ParkMapLayout park_map_layout(const Rect& view);

}  // namespace vale_game::park
