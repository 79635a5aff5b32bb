// The park view's panels: the compass with its scroll arrows, the two tool bars
// with the category visibility strips, the card tray's page arrows, the date and
// money panel with the season pictures, the new-mail icon, the Park Map's
// category tabs and the climate badges of the cards. The bars are wooden; the
// buttons carry pictures rather than words, since the view captions them.

#include <array>

#include "ui_icons.hpp"
#include "ui_kit.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

namespace s = vale_test::sample;
using ui::DARK;
using ui::Icon;
using ui::LIGHT;

// The compass: a brass ring around a parchment face with the eight-point rose;
// the knob in the middle shows and hides the panels.
constexpr int COMPASS = 84, CENTRE = 42;
// The left bar's categories in bar order, and the Park Map's tabs in the same order.
constexpr Icon BAR_ICONS[] = {Icon::Tree, Icon::Shrub, Icon::Flower, Icon::Mammal, Icon::Bird, Icon::Reptile, Icon::People};
constexpr Icon TOOL_ICONS[] = {Icon::Net, Icon::Bulldozer, Icon::Microphone, Icon::Map, Icon::Computer};
// Sprite of the arrow for scroll directions 0 (east) to 7, counter-clockwise.
constexpr std::uint32_t ARROW_SPRITES[] = {16, 17, 10, 11, 12, 13, 14, 15};
// Unit vectors of the eight directions, in 1/1000 (y grows downward).
constexpr int DIR_X[] = {1000, 707, 0, -707, -1000, -707, 0, 707};
constexpr int DIR_Y[] = {0, -707, -1000, -707, 0, 707, 1000, 707};

void rose_point(Canvas& c, int direction, int length, int half, std::uint8_t left, std::uint8_t right) {
    const int dx = DIR_X[direction], dy = DIR_Y[direction];
    for (int t = 0; t <= length; ++t) {
        const int w = half * (length - t) / length;
        for (int u = -w; u <= w; ++u) {
            const int x = CENTRE + (dx * t - dy * u) / 1000, y = CENTRE + (dy * t + dx * u) / 1000;
            c.set(x, y, u < 0 ? left : right);
        }
    }
}

Canvas compass_face(bool panels_hidden) {
    Canvas c(COMPASS, COMPASS, 0, 0);
    c.ellipse(CENTRE, CENTRE, 41, 41, DARK);
    c.ball(CENTRE, CENTRE, 40, 40, colour::ORANGE, 4);
    c.ellipse(CENTRE, CENTRE, 33, 33, colour::BROWN + 1);
    c.ellipse(CENTRE, CENTRE, 32, 32, panels_hidden ? colour::SAND + 3 : colour::SAND + 7);
    for (int d = 1; d < 8; d += 2) rose_point(c, d, 20, 5, colour::GREY + 3, colour::GREY + 5);
    for (int d = 0; d < 8; d += 2) {
        const bool north = d == 2;
        rose_point(c, d, 28, 6, north ? colour::RED : colour::GREY + 1, north ? colour::RED + 2 : colour::GREY + 6);
    }
    ui::text(c, "N", CENTRE - 2, 3, 1, DARK);
    ui::text(c, "S", CENTRE - 2, COMPASS - 10, 1, DARK);
    ui::text(c, "W", 3, CENTRE - 3, 1, DARK);
    ui::text(c, "E", COMPASS - 8, CENTRE - 3, 1, DARK);
    // The knob: green while the panels show, red while they are hidden.
    c.ellipse(CENTRE, CENTRE, 10, 10, DARK);
    c.ball(CENTRE, CENTRE, 9, 9, panels_hidden ? colour::RED : colour::GREEN + 3, 3);
    return c;
}

// A lit arrow in the ring, pointing the way the view scrolls.
vale_formats::Sprite compass_arrow(int direction) {
    Canvas c(COMPASS, COMPASS, 0, 0);
    const int dx = DIR_X[direction], dy = DIR_Y[direction];
    for (int t = 14; t <= 38; ++t) {
        const int w = t < 28 ? 2 : (38 - t) * 7 / 10;
        for (int u = -w - 1; u <= w + 1; ++u) {
            const int x = CENTRE + (dx * t - dy * u) / 1000, y = CENTRE + (dy * t + dx * u) / 1000;
            c.set(x, y, (u < -w || u > w) ? DARK : colour::FLOWER + 10);
        }
    }
    return c.sprite();
}

// A tool button: a raised wooden plate with its picture; a hidden category's
// button is dimmed and greyed.
vale_formats::Sprite bar_button(Icon which, int w, int h, bool hidden) {
    Canvas c(w, h, 0, 0);
    ui::outline(c, 0, 0, w, h, DARK);
    ui::raised(c, 1, 1, w - 2, h - 2, hidden ? colour::BROWN + 2 : colour::BROWN + 5, hidden ? colour::BROWN + 4 : colour::BROWN + 8,
               colour::BROWN);
    c.rect(5, 5, w - 10, h - 10, colour::SAND + 6);
    ui::icon(c, which, w / 2, h / 2);
    if (hidden) ui::grey_out(c, 5, 5, w - 10, h - 10);
    return c.sprite();
}

// The visibility strip's lamp beside a category button.
vale_formats::Sprite strip(bool shown) {
    Canvas c(11, 15, 0, 0);
    ui::raised(c, 0, 0, 11, 15, colour::BROWN + 3, colour::BROWN + 6, colour::BROWN, 1);
    c.ellipse(5, 7, 3, 4, DARK);
    c.ellipse(5, 7, 2, 3, shown ? colour::GREEN + 9 : colour::RED);
    return c.sprite();
}

// The card tray's arrow panel and its two lit arrows.
vale_formats::Sprite arrow_panel() {
    Canvas c(25, 60, 0, 0);
    ui::wood(c, 0, 0, 25, 60, 3);
    ui::outline(c, 0, 0, 25, 60, DARK);
    for (int k = 0; k < 2; ++k) {
        ui::sunken(c, 3, 3 + 30 * k, 19, 24, colour::BROWN + 2, colour::BROWN + 5, colour::BROWN);
        ui::arrow(c, 12, 15 + 30 * k, 6, k == 0 ? 0 : 2, colour::BROWN + 4);
    }
    return c.sprite();
}

vale_formats::Sprite lit_arrow(int direction) {
    Canvas c(25, 30, 0, 0);
    ui::raised(c, 3, 3, 19, 24, colour::SAND + 6, LIGHT, colour::BROWN + 1);
    ui::arrow(c, 12, 15, 6, direction, colour::GREEN + 1);
    return c.sprite();
}

// The seasons of the date panel: spring blossom, summer sun, autumn leaf and
// winter snowflake.
vale_formats::Sprite season(int which) {
    Canvas c(26, 30, 0, 0);
    ui::sunken(c, 0, 0, 26, 30, which == 3 ? colour::FEATHER + 2 : colour::FEATHER + 3, colour::BROWN + 1, LIGHT, 1);
    switch (which) {
        case 0:
            c.rect(0, 22, 26, 7, colour::GREEN + 6);
            c.line(13, 24, 13, 12, colour::GREEN + 2);
            for (int k = 0; k < 5; ++k) {
                constexpr int DX[] = {0, 5, 3, -3, -5}, DY[] = {-5, -1, 4, 4, -1};
                c.ellipse(13 + DX[k], 10 + DY[k], 3, 3, colour::FLOWER + 3);
            }
            c.ellipse(13, 10, 2, 2, colour::FLOWER + 10);
            break;
        case 1:
            c.rect(0, 23, 26, 6, colour::GREEN + 7);
            for (int k = 0; k < 8; ++k) c.line(13, 12, 13 + DIR_X[k] * 11 / 1000, 12 + DIR_Y[k] * 11 / 1000, colour::ORANGE + 3);
            c.ellipse(13, 12, 6, 6, colour::FLOWER + 10);
            break;
        case 2:
            c.rect(0, 23, 26, 6, colour::BROWN + 5);
            c.ball(13, 13, 8, 9, colour::ORANGE, 4);
            c.line(7, 22, 19, 5, colour::BROWN + 1);
            break;
        default:
            c.rect(0, 23, 26, 6, colour::SNOW + 2);
            for (int k = 0; k < 4; ++k) {
                c.line(13 - DIR_X[k] * 9 / 1000, 12 - DIR_Y[k] * 9 / 1000, 13 + DIR_X[k] * 9 / 1000, 12 + DIR_Y[k] * 9 / 1000, LIGHT);
            }
            c.ellipse(13, 12, 2, 2, LIGHT);
            break;
    }
    return c.sprite();
}

// The date and money panel: a wooden frame, a well for the season picture and a
// parchment face the date and the money are printed on.
vale_formats::Sprite date_panel() {
    Canvas c(100, 36, 0, 0);
    ui::wood(c, 0, 0, 100, 36, 5);
    ui::outline(c, 0, 0, 100, 36, DARK);
    c.rect(2, 2, 28, 32, DARK);
    ui::parchment(c, 31, 2, 67, 32, 6);
    ui::outline(c, 30, 1, 69, 34, colour::BROWN + 1);
    c.rect(32, 17, 65, 1, colour::SAND + 4);
    return c.sprite();
}

vale_formats::Sprite mail_icon() {
    Canvas c(20, 13, 0, 0);
    c.rect(0, 0, 20, 13, DARK);
    c.rect(1, 1, 18, 11, LIGHT);
    c.line(1, 1, 10, 7, colour::GREY + 3);
    c.line(18, 1, 10, 7, colour::GREY + 3);
    c.rect(14, 2, 4, 3, colour::RED + 1);
    return c.sprite();
}

vale_formats::Sprite tick() {
    Canvas c(14, 12, 0, 0);
    for (int k = 0; k < 3; ++k) {
        c.line(1, 6 + k, 5, 10 + k - 1, colour::GREEN + 1);
        c.line(5, 10 + k - 1, 12, 1 + k, colour::GREEN + 1);
    }
    return c.sprite();
}

// A Park Map tab: a plate with the category's picture, lit while the map shows
// the category and greyed with a red bar while it does not.
vale_formats::Sprite map_tab(Icon which, bool shown) {
    Canvas c(45, 46, 0, 0);
    ui::outline(c, 0, 0, 44, 46, DARK);
    ui::raised(c, 1, 0, 42, 45, colour::SAND + 6, LIGHT, shown ? colour::BROWN + 2 : colour::GREY + 1);
    ui::icon(c, which, 22, 22);
    if (!shown) {
        ui::grey_out(c, 3, 2, 39, 41);
        for (int k = 0; k < 3; ++k) c.line(6, 38 + k, 37, 6 + k, colour::RED + 1);
    }
    return c.sprite();
}

// The climate grade's badge in the card's upper right corner.
vale_formats::Sprite badge(int grade) {
    constexpr std::uint8_t FILL[] = {colour::GREEN + 7, colour::FLOWER + 9, colour::RED + 1};
    Canvas c(14, 14, s::CARD_WIDTH - 16, 2);
    c.ellipse(7, 7, 6, 6, DARK);
    c.ellipse(7, 7, 5, 5, FILL[grade]);
    c.ellipse(5, 5, 1, 1, LIGHT);
    return c.sprite();
}

}  // namespace

void add_park_sprites(SpriteMap& out) {
    out[8] = compass_face(false).sprite();
    out[9] = compass_face(true).sprite();
    for (int d = 0; d < 8; ++d) out[ARROW_SPRITES[d]] = compass_arrow(d);
    out[24] = arrow_panel();
    out[25] = lit_arrow(0);
    out[26] = lit_arrow(2);
    for (std::uint32_t i = 0; i < 5; ++i) out[30 + i] = bar_button(TOOL_ICONS[i], 43, 44, false);
    for (std::uint32_t i = 0; i < 7; ++i) {
        out[50 + i] = bar_button(BAR_ICONS[i], 43, 43, false);
        out[80 + i] = bar_button(BAR_ICONS[i], 43, 43, true);
        out[2900 + i] = map_tab(BAR_ICONS[i], true);
        out[2910 + i] = map_tab(BAR_ICONS[i], false);
    }
    out[57] = strip(true);
    out[87] = strip(false);
    for (std::uint32_t k = 0; k < 4; ++k) out[60 + k] = season(static_cast<int>(k));
    out[64] = date_panel();
    out[312] = mail_icon();
    out[313] = tick();
    for (std::uint32_t g = 0; g < 3; ++g) out[3100 + g] = badge(static_cast<int>(g));
}

}  // namespace vale_test::sample_game
