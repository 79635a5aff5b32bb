/*
 * Works out where the park view's controls stand, as plain arithmetic on the view rectangle with
 * no stored state. Calling these functions again after the view changes size is enough to move
 * everything. The same rectangles can serve drawing and hit tests, as the Park Map popup does with
 * its layout.
 */
#include "vale_game/park/layout.hpp"

#include <algorithm>

namespace vale_game::park {

// The right and bottom edges are outside, so two rectangles that touch never both claim a pixel,
// and one of zero width or height contains nothing.
bool contains(const Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

PanelLayout panel_layout(const Rect& view) {
    const std::int32_t l = view.x, t = view.y, w = view.width, h = view.height;
    const std::int32_t r = l + w, b = t + h;
    PanelLayout p;
    p.compass = {r - 93, t + 8, 85, 85};
    p.compass_centre_x = r - 51;
    p.compass_centre_y = t + 50;
    p.date_panel = {l + 8, t + 8, 99, 35};
    p.mail_icon = {l + 10, b - 30, 20, 13};
    // 228 is the height of the right bar, 46 * 4 + 44, so the bar is centred: a view 480 high
    // starts it at 126.
    const std::int32_t y0 = t + (h - 228) / 2;
    for (std::size_t i = 0; i < RIGHT_BUTTONS; ++i) {
        p.right_buttons[i] = {r - 53, y0 + 46 * static_cast<std::int32_t>(i), 43, 44};
    }
    p.right_bar = {r - 53, y0, 43, 46 * 4 + 44};
    const std::int32_t z = t + (h - 320) / 2;
    for (std::size_t i = 0; i < CATEGORY_BUTTONS; ++i) {
        const std::int32_t top = z + 46 * static_cast<std::int32_t>(i);
        p.category_buttons[i] = {l + 11, top, 43, 43};
        p.strip_targets[i] = {l, top + 14, 11, 15};
        // The touch target reaches 6 pixels further up and down than the mouse target, 27 high
        // instead of 15.
        p.touch_strip_targets[i] = {l, top + 8, 11, 27};
    }
    p.left_bar = {l, z, 54, 46 * 6 + 43};
    return p;
}

std::uint64_t cards_per_page(std::int32_t width) {
    // One card's width is held back from the cards, and the floor of 1 keeps a very narrow view
    // from having an empty page.
    return static_cast<std::uint64_t>(std::max<std::int32_t>(1, width / CARD_PITCH - 1));
}

Rect tray_left_arrow(const Rect& view) {
    return {view.x + TRAY_ARROWS_LEFT, view.y + view.height - 64, 25, 30};
}

Rect tray_right_arrow(const Rect& view) {
    return {view.x + TRAY_ARROWS_LEFT, view.y + view.height - 34, 25, 30};
}

Rect tray_slot(const Rect& view, std::uint64_t k) {
    return {view.x + TRAY_CARDS_LEFT + CARD_PITCH * static_cast<std::int32_t>(k), view.y + view.height - TRAY_HEIGHT,
            CARD_PITCH, TRAY_HEIGHT};
}

ParkMapLayout park_map_layout(const Rect& view) {
    ParkMapLayout p;
    // A 640 by 480 view gives a map of 320 at (160, 55), inside a panel at (155, 50) that is 330
    // wide and 381 high.
    const std::int32_t m = std::min(view.width, view.height) * 2 / 3;
    p.size = m;
    p.map_x = view.x + (view.width - m) / 2;
    p.map_y = view.y + (view.height - m) / 2 - 25;
    p.panel = {p.map_x - 5, view.y + (view.height - m) / 2 - 30, m + 10, m + 61};
    // Centres a tab row 315 wide, seven tabs of 45, under the map.
    const std::int32_t tx = p.map_x + (m - 315) / 2;
    for (std::size_t i = 0; i < CATEGORY_BUTTONS; ++i) {
        p.tabs[i] = {tx + 45 * static_cast<std::int32_t>(i), p.map_y + m + 5, 45, 46};
    }
    return p;
}

}  // namespace vale_game::park
