// The PDA: the hand-held computer's body with its seven page tabs, the pictures
// of its pages, the scrolling lists' arrows, the identification game's answer
// boxes and results, the census markers, the mail and location dialogs, the
// category tabs, the bird-song quiz's pieces, the field guide's index pages and,
// per species, the identification picture and the field guide's plate. Pages
// print their own words; the pictures carry only captions no code prints.
//
// The screen behind the pages is the field guide's leaf with its two page
// arrows: every other page covers it with a picture of its own, and a species
// plate shows only the species (and, for the animals with a voice, the speaker).

#include <algorithm>
#include <array>
#include <string_view>

#include "media.hpp"
#include "ui_icons.hpp"
#include "ui_kit.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

namespace s = vale_test::sample;
using ui::DARK;
using ui::Icon;
using ui::LIGHT;
using vale_formats::ObjectCategory;

// Page pictures are drawn at this point of the 640 × 480 page.
constexpr int PX = 69, PY = 59, PAGE_W = 502, PAGE_H = 399;
// Indexed by the PDA's category number, 0 to 5, without a bounds check. The order has to match
// CATEGORIES in category_of, or a category would get another one's icon.
constexpr Icon CATEGORY_ICONS[] = {Icon::Tree, Icon::Shrub, Icon::Flower, Icon::Mammal, Icon::Bird, Icon::Reptile};

// The screen's slate: a dark blue-grey with faint scan lines.
constexpr std::uint8_t SLATE = colour::FUR + 8, SLATE_DARK = colour::FUR + 7, SLATE_LIGHT = colour::FUR + 10;

// Starts a page: it fills the ground, lays a line on every fourth row from row 1 and frames the
// edge. The canvas origin is page point (PX, PY), so band, well and plate subtract that point
// themselves, while direct c and ui calls need coordinates already reduced by it. Later drawing
// covers the lines and the frame.
Canvas page(std::uint8_t ground, std::uint8_t lines) {
    Canvas c(PAGE_W, PAGE_H, 0, 0);
    c.rect(0, 0, PAGE_W, PAGE_H, ground);
    for (int y = 1; y < PAGE_H; y += 4) c.rect(0, y, PAGE_W, 1, lines);
    ui::outline(c, 0, 0, PAGE_W, PAGE_H, DARK);
    return c;
}

// A box given in page coordinates.
void band(Canvas& c, int x, int y, int w, int h, std::uint8_t fill) { c.rect(x - PX, y - PY, w, h, fill); }
// The rectangle asked for is the usable inside: the sunken box is drawn two pixels larger on each
// side. A well at 77, 78 of 310 × 200 becomes a box at canvas 6, 17 of 314 × 204, so neighbouring
// wells need room for both rims.
void well(Canvas& c, int x, int y, int w, int h, std::uint8_t fill) {
    ui::sunken(c, x - PX - 2, y - PY - 2, w + 4, h + 4, fill, LIGHT, DARK);
}
// Unlike a well, a plate stays within its rectangle: the outline takes the outermost pixel and the
// raised face is inset by one. Without a caption the face is left blank for other drawing.
void plate(Canvas& c, int x, int y, int w, int h, std::uint8_t face, std::string_view caption = {}) {
    ui::outline(c, x - PX, y - PY, w, h, DARK);
    ui::raised(c, x - PX + 1, y - PY + 1, w - 2, h - 2, face, LIGHT, SLATE_DARK);
    if (!caption.empty()) ui::text_in(c, caption, x - PX, y - PY, w, h, 1, DARK, DARK);
}

// The "Back to Park Info" arrow and the printer of the pages that have them.
void back_button(Canvas& c) {
    plate(c, 87, 355, 46, 37, colour::SAND + 6);
    // The arrow head points left and the bar is its tail. The head is centred on canvas row 314
    // and the bar covers rows 311 to 317, so both share one axis; move them together.
    ui::arrow(c, 87 - PX + 16, 355 - PY + 18, 9, 0, colour::GREEN + 1);
    c.rect(87 - PX + 24, 355 - PY + 15, 12, 7, colour::GREEN + 1);
}
void print_button(Canvas& c, int x, int y) {
    plate(c, x, y, 46, 37, colour::SAND + 6);
    // The plate takes page coordinates but c.rect takes canvas ones, so the corner is converted
    // once here and the printer's parts are placed relative to it.
    const int l = x - PX, t = y - PY;
    c.rect(l + 13, t + 6, 20, 10, LIGHT);
    c.rect(l + 8, t + 15, 30, 12, colour::GREY + 3);
    c.rect(l + 13, t + 24, 20, 8, LIGHT);
    c.rect(l + 15, t + 27, 16, 1, colour::GREY + 2);
    c.rect(l + 32, t + 18, 3, 2, colour::GREEN + 8);
}

// ---- The body and its tabs.

constexpr std::string_view TAB_LABELS[] = {"FINDO|SPECIES", "SPECIES|CHECKLIST", "FIELD|GUIDE", "EMAIL",
                                           "BUDGET",        "PARK|INFO",         "NAME|THAT|SONG"};
// Selected tab: sprite id and left edge by tab index; it reaches to two pixels
// before the tab's right end.
constexpr std::uint32_t TAB_SPRITES[] = {337, 339, 338, 340, 343, 341, 342};
constexpr int TAB_X[] = {77, 152, 224, 301, 381, 450, 517};
constexpr int TAB_Y = 33, TAB_H = 24;
// Tabs repeat every 71 pixels from x = 69 and are 69 wide, so tab i ends at 138 + 71 * i. The
// width is what remains from its left edge: 138 - 77 = 61 for tab 0 and 564 - 517 = 47 for tab 6.
// Changing TAB_X therefore moves the left edge and leaves the right one in place.
int tab_width(int i) { return 69 + 71 * i + 69 - TAB_X[i]; }

// Lines 8 pixels apart, so three fit a tab.
void tab_label(Canvas& c, std::string_view label, int x, int y, int w, int h, std::uint8_t ink) {
    int lines = 1;
    for (char ch : label) lines += ch == '|';
    // The last line needs no gap below it, hence the - 1. In a tab 24 high, three lines take 23
    // pixels and start at offset 0, two take 15 and start at 4, and one takes 7 and starts at 8.
    int top = y + (h - (lines * 8 - 1)) / 2;
    while (true) {
        const std::size_t bar = label.find('|');
        const std::string_view line = label.substr(0, bar);
        ui::text(c, line, x + (w - ui::text_width(line, 1)) / 2, top, 1, ink);
        // Must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be removed
        // and the loop would draw the last line for ever.
        if (bar == std::string_view::npos) break;
        label.remove_prefix(bar + 1);
        top += 8;
    }
}

vale_formats::Sprite body() {
    // X0 and Y0 are the screen position of the sprite's top left corner. The tabs, the screen and
    // the arrows are given in screen coordinates and have these subtracted before drawing, so the
    // page area starts at 37, 57 on this canvas.
    constexpr int W = 576, H = 475, X0 = 32, Y0 = 2;
    Canvas c(W, H, 0, 0);
    // The case: rounded corners, a lit rim and a darker face.
    constexpr int R = 24;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The distance by which a pixel lies beyond the straight part of the edges, towards
            // the nearest corner's centre lines. It is 0 in the middle, so one circle test serves
            // all four corners: at (0, 0) both are 24 and 1152 > 576 skips the pixel, while at (0,
            // 24) the sum is exactly 576 and the pixel is kept.
            const int dx = std::max({R - x, x - (W - 1 - R), 0}), dy = std::max({R - y, y - (H - 1 - R), 0});
            if (dx * dx + dy * dy > R * R) continue;
            const bool rim = dx * dx + dy * dy > (R - 3) * (R - 3) || x < 3 || y < 3 || x >= W - 3 || y >= H - 3;
            // The rim is lit from the upper left: its pixels are light while x + y is below 288
            // and dark beyond, which puts the change part of the way along the top and left edges.
            c.set(x, y, rim ? (x + y < W / 2 ? colour::GREEN + 4 : DARK) : colour::GREEN + 1);
        }
    // The tab row.
    for (int i = 0; i < 7; ++i) {
        const int x = TAB_X[i] - X0, w = tab_width(i);
        // These are the unselected tabs. selected_tab uses the same width, height and label
        // layout, so its sprite covers one of them exactly when placed at TAB_X and TAB_Y.
        ui::raised(c, x, TAB_Y - Y0, w, TAB_H, colour::GREEN + 3, colour::GREEN + 6, DARK, 1);
        tab_label(c, TAB_LABELS[i], x, TAB_Y - Y0, w, TAB_H, colour::SAND + 7);
    }
    // The screen's bezel and the field guide's leaf behind the pages.
    ui::sunken(c, PX - X0 - 2, PY - Y0 - 2, PAGE_W + 4, PAGE_H + 4, DARK, colour::GREEN + 5, DARK, 2);
    // The leaf fills the same 502 × 399 area as the page pictures, so a page hides it and the
    // arrows completely. It must be drawn before the arrows, which lie on top of it.
    ui::parchment(c, PX - X0, PY - Y0, PAGE_W, PAGE_H, 21);
    for (const auto& [x, y, direction] : {std::array{76, 377, 0}, std::array{533, 378, 2}}) {
        ui::raised(c, x - X0, y - Y0, 29, 26, colour::GREEN + 5, LIGHT, DARK);
        ui::arrow(c, x - X0 + 14, y - Y0 + 13, 7, direction, LIGHT);
    }
    // The maker's badge and the speaker grille below the screen.
    for (int k = 0; k < 6; ++k) c.rect(W / 2 - 30 + 11 * k, H - 12, 6, 2, DARK);
    return c.sprite();
}

vale_formats::Sprite selected_tab(int i) {
    const int w = tab_width(i);
    // The canvas is the tab itself, so the label is laid out from 0, 0 here and from the tab's
    // position in body. Both go through tab_label with equal sizes, which keeps the words from
    // shifting when a tab is selected.
    Canvas c(w, TAB_H, 0, 0);
    ui::raised(c, 0, 0, w, TAB_H, colour::SAND + 7, LIGHT, colour::BROWN + 2, 1);
    tab_label(c, TAB_LABELS[i], 0, 0, w, TAB_H, ui::HIGHLIGHT);
    return c.sprite();
}

// ---- Small pieces.

vale_formats::Sprite list_piece(int kind, std::uint8_t face) {
    // The kind picks the mark on a common 18 × 18 button: 0 is the up arrow, 1 the down arrow and
    // 2 three grip lines on rows 6, 9 and 12. Other values give a blank button. The face colour
    // lets two lists share the shapes.
    Canvas c(18, 18, 0, 0);
    ui::outline(c, 0, 0, 18, 18, DARK);
    ui::raised(c, 1, 1, 16, 16, face, LIGHT, SLATE_DARK);
    if (kind == 0) ui::arrow(c, 9, 8, 5, 1, DARK);
    if (kind == 1) ui::arrow(c, 9, 9, 5, 3, DARK);
    if (kind == 2)
        for (int k = 0; k < 3; ++k) c.rect(5, 6 + 3 * k, 8, 1, SLATE_DARK);
    return c.sprite();
}

// Both states have the same size and outline, so one can replace the other in place; only the
// bevel and the face shade change.
vale_formats::Sprite answer_box(bool pressed) {
    Canvas c(152, 62, 0, 0);
    ui::outline(c, 0, 0, 152, 62, DARK);
    if (pressed) ui::sunken(c, 1, 1, 150, 60, colour::SAND + 4, LIGHT, SLATE_DARK, 3);
    else ui::raised(c, 1, 1, 150, 60, colour::SAND + 7, LIGHT, SLATE_DARK, 3);
    return c.sprite();
}

vale_formats::Sprite result(bool correct) {
    Canvas c(400, 258, 0, 0);
    ui::outline(c, 0, 0, 400, 258, DARK);
    ui::raised(c, 1, 1, 398, 256, correct ? colour::GREEN + 1 : colour::RED, correct ? colour::GREEN + 5 : colour::RED + 2, DARK, 4);
    // A tick or a cross behind the message, faint.
    const std::uint8_t mark = correct ? colour::GREEN + 2 : colour::RED + 1;
    // Nine shifted copies make a thick stroke. The tick is shifted vertically, so its two legs
    // still meet at (185, 160 + k) in each copy; the cross is shifted sideways.
    for (int k = -4; k <= 4; ++k) {
        if (correct) {
            c.line(150, 120 + k, 185, 160 + k, mark);
            c.line(185, 160 + k, 260, 70 + k, mark);
        } else {
            c.line(150 + k, 60, 250 + k, 170, mark);
            c.line(250 + k, 60, 150 + k, 170, mark);
        }
    }
    // The plates of "Next species" and of the second button (Try Again, or the
    // field guide after a right guess).
    for (const int x : {18, 304}) ui::raised(c, x, 191, 77, 45, correct ? colour::GREEN + 3 : colour::RED + 1, LIGHT, DARK);
    return c.sprite();
}

vale_formats::Sprite census_marker(bool overeaten) {
    Canvas c(14, 13, 0, 0);
    if (overeaten) {
        // A leaf with a bite taken out of it.
        c.ellipse(7, 6, 6, 5, colour::GREEN + 3);
        c.ellipse(12, 3, 3, 3, DARK);
        c.line(2, 11, 7, 6, colour::GREEN + 1);
        // The bite is laid down in DARK and then turned red here, including the part of its disc
        // that lies outside the leaf. The opaque test leaves unpainted pixels alone, so the marker
        // keeps its transparent surroundings. Anything else drawn in DARK before this loop would
        // turn red too.
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 14; ++x)
                if (c.opaque(x, y) && c.at(x, y) == DARK) c.set(x, y, colour::RED + 2);
    } else {
        // An empty bowl.
        c.rect(1, 5, 12, 2, colour::ORANGE + 1);
        // The sides slope in by one pixel a row: row 7 is 12 wide from x = 1, and row 11 is 4 wide
        // from x = 5.
        for (int y = 7; y < 12; ++y) c.rect(1 + (y - 7), y, 12 - 2 * (y - 7), 1, colour::ORANGE);
    }
    return c.sprite();
}

vale_formats::Sprite dialog() {
    Canvas c(300, 200, 0, 0);
    ui::outline(c, 0, 0, 300, 200, DARK);
    ui::raised(c, 1, 1, 298, 198, colour::ROOF + 1, colour::ROOF + 4, DARK, 3);
    // The two blank button plates are 80 wide with 50 pixels outside and 40 between them, so the
    // pair is centred in the 300-pixel dialog.
    for (const int x : {50, 170}) {
        ui::outline(c, x, 151, 80, 31, DARK);
        ui::raised(c, x + 1, 152, 78, 29, colour::ROOF + 3, colour::ROOF + 6, colour::ROOF, 2);
    }
    return c.sprite();
}

vale_formats::Sprite mail_button(int w, int h) {
    Canvas c(w, h, 0, 0);
    ui::outline(c, 0, 0, w, h, DARK);
    ui::raised(c, 1, 1, w - 2, h - 2, colour::FEATHER, colour::FEATHER + 3, DARK);
    return c.sprite();
}

// The category must be 0 to 5, as it indexes CATEGORY_ICONS directly. The marked picture differs
// only by the star, so both kinds can be swapped in the same place.
vale_formats::Sprite category_tab(int category, bool marked) {
    Canvas c(47, 48, 0, 0);
    ui::outline(c, 0, 0, 47, 48, DARK);
    ui::raised(c, 1, 1, 45, 46, colour::SAND + 6, LIGHT, colour::BROWN + 2);
    ui::icon(c, CATEGORY_ICONS[category], 23, 24);
    if (marked) {
        // A gold star in the corner: nothing is left to find here.
        c.triangle(38, 3, 6, 12, colour::FLOWER + 9);
        c.triangle(38, 7, 6, 11, colour::FLOWER + 9);
        c.ellipse(38, 9, 2, 2, colour::FLOWER + 10);
    }
    return c.sprite();
}

vale_formats::Sprite chosen_category() {
    Canvas c(47, 48, 0, 0);
    // Three nested one-pixel frames, dark, gold and dark. The inside is left unpainted, so this
    // sprite can lie over a category tab of the same 47 × 48 size without hiding its icon.
    for (int t = 0; t < 3; ++t) ui::outline(c, t, t, 47 - 2 * t, 48 - 2 * t, t == 1 ? colour::FLOWER + 10 : DARK);
    return c.sprite();
}

// ---- Pages.

vale_formats::Sprite menu_page() {
    Canvas c = page(colour::GREEN + 1, colour::GREEN);
    c.ellipse(PAGE_W / 2, PAGE_H / 2, 120, 120, colour::GREEN + 2);
    // A smaller disc in the ground colour leaves an eight-pixel ring of the first one. It also
    // wipes the page's lines inside the ring, so the leaf has a plain ground.
    c.ellipse(PAGE_W / 2, PAGE_H / 2, 112, 112, colour::GREEN + 1);
    // A faint leaf behind the welcome.
    for (int y = -80; y <= 80; ++y) {
        // The half width follows a parabola, with 6400 being 80 squared: 48 at the middle row, 36
        // at 40 rows above or below, and 0 at the tips, where the + 1 below still leaves a single
        // pixel.
        const int half = (6400 - y * y) * 48 / 6400;
        c.rect(PAGE_W / 2 - half, PAGE_H / 2 + y, 2 * half + 1, 1, colour::GREEN + 2);
    }
    c.rect(PAGE_W / 2 - 1, PAGE_H / 2 - 80, 3, 170, colour::GREEN + 1);
    ui::text_in(c, "FIELD COMPUTER", 0, PAGE_H - 40, PAGE_W, 20, 1, colour::GREEN + 4, colour::GREEN + 4);
    return c.sprite();
}

vale_formats::Sprite identify_page() {
    Canvas c = page(SLATE, SLATE_DARK);
    // identify_picture centres itself with offsets worked out from this well's 310 × 200 size. If
    // the well is resized, the numbers there must follow.
    well(c, 77, 78, 310, 200, SLATE_DARK);
    well(c, 397, 81, 168, 197, SLATE_DARK);
    band(c, 74, 283, 490, 72, SLATE_LIGHT);
    well(c, 77, 357, 480, 48, SLATE_DARK);
    return c.sprite();
}

vale_formats::Sprite checklist_page() {
    Canvas c = page(colour::FEATHER, colour::FEATHER + 1);
    band(c, 119, 65, 402, 27, DARK);
    well(c, 109, 118, 201, 257, colour::FEATHER + 1);
    well(c, 331, 118, 201, 257, colour::FEATHER + 1);
    print_button(c, 528, 62);
    return c.sprite();
}

vale_formats::Sprite email_list_page() {
    Canvas c = page(colour::FEATHER, colour::FEATHER + 1);
    band(c, 83, 66, 475, 22, DARK);
    well(c, 83, 90, 475, 282, colour::FEATHER + 1);
    return c.sprite();
}

vale_formats::Sprite email_message_page() {
    Canvas c = page(colour::FEATHER, colour::FEATHER + 1);
    // A sheet of letter paper with a stamp.
    ui::outline(c, 89 - PX, 95 - PY, 462, 250, DARK);
    c.rect(90 - PX, 96 - PY, 460, 248, colour::SNOW + 2);
    // Writing lines every 16 pixels from 170 to 330. They start below the heavier rule at 161 and
    // stop before the sheet's lower edge at 345.
    for (int y = 170; y < 340; y += 16) band(c, 99, y, 442, 1, colour::SNOW);
    band(c, 99, 161, 442, 2, colour::FEATHER + 2);
    // The stamp is a red block with a paper-coloured one inset by four pixels, which leaves a
    // border. The oval's centre, 527, 120, is the middle of the 34 × 40 block.
    band(c, 510, 100, 34, 40, colour::RED + 1);
    band(c, 514, 104, 26, 32, colour::SNOW + 2);
    c.ellipse(527 - PX, 120 - PY, 8, 10, colour::GREEN + 4);
    return c.sprite();
}

vale_formats::Sprite budget_page() {
    Canvas c = page(colour::SAND + 7, colour::SAND + 6);
    band(c, 74, 72, 492, 34, colour::GREEN + 1);
    for (int y : {141, 217, 241, 265, 309}) band(c, 84, y, 457, 1, colour::BROWN + 4);
    band(c, 320, 150, 1, 160, colour::BROWN + 4);
    band(c, 84, 362, 467, 34, colour::SAND + 5);
    ui::outline(c, 84 - PX, 362 - PY, 467, 34, colour::BROWN + 2);
    return c.sprite();
}

vale_formats::Sprite park_info_page() {
    Canvas c = page(colour::SAND + 7, colour::SAND + 6);
    band(c, 74, 84, 492, 36, colour::GREEN + 1);
    for (int y : {178, 203, 228, 253}) band(c, 110, y, 420, 1, colour::SAND + 4);
    // The places are wrapped in std::array because a braced list in a range loop needs elements of
    // one type, and an array can be unpacked into x, y, w and h.
    for (const auto& [x, y, w, h] : {std::array{101, 298, 138, 66}, std::array{262, 298, 112, 67}, std::array{395, 297, 139, 67}})
        plate(c, x, y, w, h, colour::GREEN + 2);
    return c.sprite();
}

vale_formats::Sprite location_page() {
    Canvas c = page(colour::WATER + 4, colour::WATER + 5);
    // This strip is given in canvas coordinates, so it starts at 0 to reach both edges of the
    // page, and only its height on the page is converted: 66 - 59 = 7.
    ui::parchment(c, 0, 66 - PY, PAGE_W, 25, 3);
    ui::outline(c, 0, 66 - PY, PAGE_W, 25, colour::BROWN + 1);
    // The panel the climate chart is printed on.
    ui::parchment(c, 481 - PX, 170 - PY, 98 - 8, 118, 9);
    back_button(c);
    plate(c, 492, 355, 64, 36, colour::SAND + 6);
    return c.sprite();
}

vale_formats::Sprite census_page() {
    Canvas c = page(colour::GREEN + 2, colour::GREEN + 1);
    band(c, 74, 70, 432, 40, colour::GREEN);
    // The heading band runs from 130 to 513, exactly from the left edge of the first well to the
    // right edge of the second, so the three have to be moved together.
    band(c, 130, 117, 383, 23, colour::GREEN);
    well(c, 130, 141, 178, 209, colour::GREEN + 1);
    well(c, 335, 141, 178, 209, colour::GREEN + 1);
    band(c, 218, 362, 328, 24, colour::SAND + 7);
    back_button(c);
    print_button(c, 506, 76);
    return c.sprite();
}

vale_formats::Sprite graphs_page() {
    Canvas c = page(SLATE, SLATE_DARK);
    for (int k = 0; k < 5; ++k) {
        // The buttons repeat every 43 pixels. The first is one pixel taller than the rest, hence
        // the separate table of heights.
        constexpr int Y[] = {133, 176, 219, 262, 305}, H[] = {36, 35, 35, 35, 35};
        plate(c, 106, Y[k], 129, H[k], colour::SAND + 6);
    }
    well(c, 270, 133, 254, 195, DARK);
    // Four lines divide the chart's 195 rows into five bands of 39. They are drawn after the well,
    // whose fill would otherwise cover them.
    for (int k = 1; k < 5; ++k) band(c, 270, 133 + k * 39, 254, 1, colour::GREY + 1);
    for (int k = 1; k < 6; ++k) band(c, 270 + k * 51, 133, 1, 195, colour::GREY + 1);
    for (int x : {270, 329, 387, 443, 497}) plate(c, x, 367, 39, 23, colour::SAND + 6);
    back_button(c);
    print_button(c, 506, 76);
    return c.sprite();
}

constexpr std::string_view QUIZ_OPTIONS[] = {"ONE|PLAYER", "TWO|PLAYERS", "EASY", "HARD"};
// Parallel to QUIZ_OPTIONS: entries 0 and 1 form the left column and 2 and 3 the right one.
// quiz_setup_page uses one index for the place and the caption.
constexpr int OPTION_X[] = {160, 160, 374, 374}, OPTION_Y[] = {200, 268, 200, 268};

vale_formats::Sprite quiz_setup_page() {
    Canvas c = page(SLATE, SLATE_DARK);
    for (int k = 0; k < 4; ++k) plate(c, OPTION_X[k], OPTION_Y[k], 110, 50, colour::SAND + 6, QUIZ_OPTIONS[k]);
    plate(c, 254, 342, 128, 34, colour::GREEN + 1);
    // Notes drifting across the top.
    for (int k = 0; k < 5; ++k) {
        // These are canvas coordinates, not page ones. The notes stand 100 pixels apart, and k % 2
        // lowers every second one by 8 pixels.
        const int x = 40 + 100 * k, y = 18 + (k % 2) * 8;
        c.ellipse(x, y + 10, 4, 3, SLATE_LIGHT);
        c.rect(x + 3, y, 1, 10, SLATE_LIGHT);
    }
    return c.sprite();
}

vale_formats::Sprite quiz_option(int k) {
    // The size and caption match the plate quiz_setup_page draws for the same k, so the lit
    // picture covers the plain one exactly. Change 110 × 50 in both places.
    Canvas c(110, 50, 0, 0);
    ui::lit_button(c, 0, 0, 110, 50, QUIZ_OPTIONS[k]);
    return c.sprite();
}

// The centre is in canvas coordinates. The drawing is not symmetric about it: it reaches from cx -
// 12 to cx + 18 and 12 pixels up and down, so callers shift the centre to the left to make it look
// centred.
void speaker(Canvas& c, int cx, int cy, std::uint8_t ink) {
    c.rect(cx - 12, cy - 5, 7, 10, ink);
    c.triangle(cx - 6, cy - 12, 0, cy + 12, ink);
    // The cone's rows are widest at the centre line and shrink with integer steps: 8 pixels at cy,
    // 4 at six rows away, 1 at eleven and none at twelve.
    for (int y = cy - 12; y <= cy + 12; ++y) c.rect(cx - 6, y, std::abs(y - cy) < 12 ? 8 - std::abs(y - cy) * 8 / 12 : 0, 1, ink);
    // Three sound waves, each the right-hand part of a circle of radius r. Rows go seven tenths of
    // the radius up and down; division truncates towards zero, so the range is symmetric, such as
    // -4 to 4 for r = 6.
    for (int r : {6, 11, 16})
        for (int a = -r * 7 / 10; a <= r * 7 / 10; ++a) {
            // Finds the largest whole b with a * a + b * b <= r * r, so the arc is drawn without
            // square roots. For r = 6, row a = 0 gives b = 6 and row a = 4 gives b = 4, as 16 + 16
            // fits within 36 and 25 + 16 does not.
            int b = 0;
            while ((b + 1) * (b + 1) + a * a <= r * r) ++b;
            c.set(cx + 2 + b, cy + a, ink);
        }
}

vale_formats::Sprite quiz_turn_page() {
    Canvas c = page(SLATE, SLATE_DARK);
    plate(c, 257, 125, 124, 69, colour::GREEN + 2);
    // The centre is 58, 34 within the 124 × 69 plate, the same as in lit_play_song, so the speaker
    // does not jump when the lit picture covers the button.
    speaker(c, 257 - PX + 58, 125 - PY + 34, colour::SAND + 7);
    return c.sprite();
}

// Both corners, the card's and its hint button's, are page coordinates. quiz_cards converts them
// after it knows the area they span.
struct CardPlace {
    int x, y, hint_x, hint_y;
};
constexpr CardPlace EASY_CARDS[] = {{164, 233, 170, 331}, {293, 249, 299, 347}, {421, 233, 427, 331}};
constexpr CardPlace HARD_CARDS[] = {
    {101, 222, 107, 319}, {199, 233, 205, 331}, {293, 249, 299, 347}, {387, 233, 393, 331}, {484, 221, 490, 319}};

// The card places of a turn: a well for each card and the plate of its hint
// button. The sprite spans only them, placed by its offsets.
vale_formats::Sprite quiz_cards(std::span<const CardPlace> cards) {
    // The box starts inside out, with the left and top at the page's size and the right and bottom
    // at 0, so the first card sets all four sides. At least one card is needed, since an empty
    // list would leave a negative size.
    int left = PAGE_W, top = PAGE_H, right = 0, bottom = 0;
    for (const CardPlace& p : cards) {
        left = std::min({left, p.x - 3, p.hint_x});
        top = std::min(top, p.y - 3);
        right = std::max({right, p.x + s::CARD_WIDTH + 3, p.hint_x + 38});
        bottom = std::max({bottom, p.y + s::CARD_HEIGHT + 3, p.hint_y + 20});
    }
    // The offsets put the cropped canvas back in its place on the page. For the easy cards left is
    // 164 - 3 = 161 and top is 233 - 3 = 230, which gives offsets 92 and 171. From here on
    // positions are relative to left and top, not to PX and PY.
    Canvas c(right - left, bottom - top, left - PX, top - PY);
    for (const CardPlace& p : cards) {
        // The three-pixel margin is the one counted into the box above. A wider rim needs both
        // changed, or the outer cards would be cut off.
        ui::sunken(c, p.x - left - 3, p.y - top - 3, s::CARD_WIDTH + 6, s::CARD_HEIGHT + 6, SLATE_DARK, LIGHT, DARK);
        ui::outline(c, p.hint_x - left, p.hint_y - top, 38, 20, DARK);
        ui::raised(c, p.hint_x - left + 1, p.hint_y - top + 1, 36, 18, colour::SAND + 6, LIGHT, SLATE_DARK);
    }
    return c.sprite();
}

vale_formats::Sprite quiz_hint_strip() {
    Canvas c(PAGE_W, 105, 0, 0);
    c.rect(0, 0, PAGE_W, 105, SLATE_DARK);
    ui::outline(c, 0, 0, PAGE_W, 105, DARK);
    ui::sunken(c, 96, 5, 290, 52, SLATE, LIGHT, DARK);
    return c.sprite();
}

vale_formats::Sprite lit_play_song() {
    // Has the size of the plate on quiz_turn_page, with the face sunken and brightly coloured to
    // show the song playing.
    Canvas c(124, 69, 0, 0);
    ui::outline(c, 0, 0, 124, 69, DARK);
    ui::sunken(c, 1, 1, 122, 67, colour::FLOWER + 9, LIGHT, DARK);
    speaker(c, 58, 34, colour::RED);
    return c.sprite();
}

vale_formats::Sprite press_here() {
    Canvas c(18, 12, 0, 0);
    // The arrow points up, and the small block below it is its shaft.
    ui::arrow(c, 9, 5, 5, 1, colour::FLOWER + 10);
    c.rect(7, 8, 4, 4, colour::FLOWER + 10);
    return c.sprite();
}

vale_formats::Sprite picked_card() {
    Canvas c(s::CARD_WIDTH, s::CARD_HEIGHT, 0, 0);
    // The frame is four pixels thick: t = 0 and t = 3 are dark and the two between are gold. The
    // inside stays unpainted, so the card's picture shows through.
    for (int t = 0; t < 4; ++t) ui::outline(c, t, t, s::CARD_WIDTH - 2 * t, s::CARD_HEIGHT - 2 * t, t % 3 == 0 ? DARK : colour::FLOWER + 10);
    return c.sprite();
}

vale_formats::Sprite note() {
    Canvas c(16, 14, 0, 0);
    c.ellipse(4, 11, 3, 2, colour::FLOWER + 10);
    c.ellipse(12, 9, 3, 2, colour::FLOWER + 10);
    c.rect(6, 1, 2, 10, colour::FLOWER + 10);
    c.rect(14, 0, 2, 9, colour::FLOWER + 10);
    c.rect(6, 0, 10, 3, colour::FLOWER + 10);
    return c.sprite();
}

vale_formats::Sprite lit_hint() {
    // The 38 × 20 size is that of the hint plates in quiz_cards, so this covers one exactly when
    // placed at hint_x, hint_y.
    Canvas c(38, 20, 0, 0);
    ui::outline(c, 0, 0, 38, 20, DARK);
    ui::sunken(c, 1, 1, 36, 18, colour::FLOWER + 8, LIGHT, DARK, 1);
    return c.sprite();
}

vale_formats::Sprite quiz_over_page() {
    Canvas c = page(SLATE, SLATE_DARK);
    // A cup for the winner.
    const int cx = PAGE_W / 2, top = 170 - PY + 20;
    c.ellipse(cx, top + 10, 26, 22, colour::FLOWER + 8);
    // Squares off the top of the cup. The ellipse is 53 pixels wide and starts at top - 12; this
    // block has the same width and covers its upper half, which leaves a flat rim and a round
    // bottom.
    c.rect(cx - 26, top - 12, 53, 22, colour::FLOWER + 8);
    c.rect(cx - 4, top + 30, 9, 16, colour::FLOWER + 8);
    c.rect(cx - 16, top + 44, 33, 6, colour::BROWN + 2);
    c.ellipse(cx - 8, top - 2, 4, 8, colour::FLOWER + 10);
    plate(c, 234, 324, 122, 36, colour::GREEN + 1);
    return c.sprite();
}

vale_formats::Sprite span_mark() {
    Canvas c(33, 19, 0, 0);
    ui::outline(c, 0, 0, 33, 19, ui::HIGHLIGHT);
    c.rect(1, 1, 31, 17, colour::FLOWER + 10);
    return c.sprite();
}

// The field guide's index of a category: a leaf in the category's colours with
// the category's picture in the corners.
vale_formats::Sprite field_guide_index(int category) {
    Canvas c(PAGE_W, PAGE_H, 0, 0);
    // Built without page(), because the leaf replaces the plain ground and its lines. The last
    // argument changes with the category.
    ui::parchment(c, 0, 0, PAGE_W, PAGE_H, 30 + category);
    ui::outline(c, 0, 0, PAGE_W, PAGE_H, DARK);
    ui::outline(c, 6, 6, PAGE_W - 12, PAGE_H - 12, colour::BROWN + 2);
    band(c, 120, 122, 400, 1, colour::BROWN + 3);
    band(c, 370, 130, 1, 260, colour::SAND + 4);
    // The two icons mirror each other: x = 26 is 26 pixels from the first column, and PAGE_W - 27
    // = 475 is 26 from the last one, 501.
    for (const auto& [x, y] : {std::array{26, 26}, std::array{PAGE_W - 27, 26}})
        ui::icon(c, CATEGORY_ICONS[category], x, y);
    return c.sprite();
}

// ---- Per species.

ObjectCategory category_of(unsigned pda_category) {
    // Translates by table, so nothing depends on how ObjectCategory numbers its values. The index
    // is not checked and must be below 6.
    constexpr ObjectCategory CATEGORIES[] = {ObjectCategory::Tree,   ObjectCategory::Shrub, ObjectCategory::Flower,
                                             ObjectCategory::Mammal, ObjectCategory::Bird,  ObjectCategory::Reptile};
    return CATEGORIES[pda_category];
}

// The species' look as large as it fits a box, its foot on the box's bottom.
void paste_fitted(Canvas& c, const vale_formats::Sprite& look, int x, int y, int w, int h) {
    // Tries the factors 3, 2, 1, 1/2, 1/3 and so on until both sides fit, so pixels are enlarged
    // or reduced by whole steps only. A look of 200 × 60 in a box of 134 × 96 fails at 3, 2 and 1
    // and fits at 1/2 as 100 × 30.
    int num = 3, den = 1;
    while (look.width * num / den > w || look.height * num / den > h) {
        if (num > 1) --num;
        else ++den;
    }
    // Uses the same truncating division as the loop, so the size placed is the size tested. In a
    // box at 8, 8 of 134 × 96, a 100 × 30 result lands at x = 25 and y = 74, with its foot on row
    // 104.
    const int pw = look.width * num / den, ph = look.height * num / den;
    c.paste_scaled(look, x + (w - pw) / 2, y + h - ph, num, den);
}

// The picture of the identification game: the species in its habitat, framed.
vale_formats::Sprite identify_picture(const vale_formats::ObjectRecord& r, const vale_formats::Sprite& look) {
    constexpr int W = 150, H = 108;
    // The offsets, 80 and 46, centre this picture in the 310 × 200 well of identify_page.
    Canvas c(W, H, (310 - W) / 2, (200 - H) / 2);
    // Bit 0 of the terrain mask decides the ground: when it is clear the lower part is painted as
    // water, otherwise as grass.
    const bool water = (r.terrain_mask & 1) == 0;
    // The sky takes the upper three fifths, 64 of the 108 rows, and the ground the other 44. The
    // species' box ends at row 104, so its foot stands on the ground and not on the frame.
    ui::vertical_ramp(c, 0, 0, W, H * 3 / 5, colour::FEATHER + 1, 3);
    c.rect(0, H * 3 / 5, W, H - H * 3 / 5, water ? colour::WATER + 5 : colour::GREEN + 6);
    c.rect(0, H * 3 / 5, W, 2, water ? colour::WATER + 8 : colour::GREEN + 4);
    paste_fitted(c, look, 8, 8, W - 16, H - 12);
    ui::outline(c, 0, 0, W, H, DARK);
    return c.sprite();
}

// The answer's small picture: the species on a light ground in a thin frame.
vale_formats::Sprite answer_picture(const vale_formats::Sprite& look) {
    constexpr int W = s::ANSWER_PICTURE_WIDTH, H = s::ANSWER_PICTURE_HEIGHT;
    Canvas c(W, H, 0, 0);
    c.rect(0, 0, W, H, colour::SNOW + 1);
    paste_fitted(c, look, 3, 3, W - 6, H - 6);
    ui::outline(c, 0, 0, W, H, colour::BROWN + 1);
    return c.sprite();
}

// The field guide's plate: the species in an oval on the right of the page and,
// for the animals with a voice, the speaker button in the upper right corner.
vale_formats::Sprite field_guide_plate(const vale_formats::ObjectRecord& r, const vale_formats::Sprite& look, bool speaker_button) {
    const bool tree = r.category == ObjectCategory::Tree;
    // The sprite starts at its highest part: the speaker button at 67 if there is one, otherwise
    // the oval, at 120 for trees and 220 for the rest. pic_top keeps the oval's own place, so the
    // button does not move it.
    const int left = 430, top = speaker_button ? 67 : tree ? 120 : 220, pic_top = tree ? 120 : 220;
    const int pic_h = tree ? 236 : 140;
    // The height runs from the highest part to the oval's lower end: 293 for an animal with a
    // voice, 236 for a tree and 140 for other species. The gap between button and oval stays
    // unpainted, so the leaf behind shows there.
    Canvas c(566 - left, pic_top + pic_h - top, left - PX, top - PY);
    // oy is the oval's top within the sprite: 220 - 67 = 153 below a speaker button and 0 without
    // one.
    const int oy = pic_top - top, cx = 62;
    c.ellipse(cx, oy + pic_h / 2, 60, pic_h / 2 - 2, colour::BROWN + 2);
    c.ellipse(cx, oy + pic_h / 2, 57, pic_h / 2 - 5, colour::SAND + 5);
    paste_fitted(c, look, cx - 46, oy + 14, 92, pic_h - 32);
    if (speaker_button) {
        const int bx = 522 - left, by = 67 - top;
        ui::outline(c, bx, by, 42, 40, DARK);
        ui::raised(c, bx + 1, by + 1, 40, 38, colour::GREEN + 5, LIGHT, DARK);
        speaker(c, bx + 20, by + 20, LIGHT);
    }
    return c.sprite();
}

}  // namespace

// Fills the map with the fixed pictures first and the species' pictures last. The species' looks
// must already be in the map when this is called, since the last loop reads them from it.
// Assigning to an id that is present replaces its picture.
void add_pda_sprites(const Records& records, SpriteMap& out) {
    out[300] = body();
    // The ids do not follow the tab order, so they go through TAB_SPRITES: tab 1 is 339 and tab 2
    // is 338.
    for (int i = 0; i < 7; ++i) out[TAB_SPRITES[i]] = selected_tab(i);
    out[310] = list_piece(0, colour::SAND + 6);
    out[311] = list_piece(1, colour::SAND + 6);
    out[318] = list_piece(2, colour::SAND + 6);
    // The same three list pieces again with a lighter face. Here the grip has the lowest id, 334,
    // unlike in the first set, where it is 318 after the arrows.
    out[335] = list_piece(0, colour::FEATHER + 3);
    out[336] = list_piece(1, colour::FEATHER + 3);
    out[334] = list_piece(2, colour::FEATHER + 3);
    out[319] = answer_box(false);
    out[320] = answer_box(true);
    out[316] = result(true);
    out[317] = result(false);
    out[345] = census_marker(true);
    out[346] = census_marker(false);
    out[347] = dialog();
    out[332] = mail_button(49, 21);
    out[333] = mail_button(46, 22);
    // One index ties the three families together: the plain tab is 70 + k, the starred one 100 + k
    // and the index page 12500 + k.
    for (std::uint32_t k = 0; k < 6; ++k) {
        out[70 + k] = category_tab(static_cast<int>(k), false);
        out[100 + k] = category_tab(static_cast<int>(k), true);
        out[12500 + k] = field_guide_index(static_cast<int>(k));
    }
    out[77] = chosen_category();
    out[314] = menu_page();
    out[302] = identify_page();
    out[303] = checklist_page();
    out[304] = email_list_page();
    out[331] = email_message_page();
    out[305] = budget_page();
    out[306] = park_info_page();
    out[308] = location_page();
    out[309] = census_page();
    out[315] = graphs_page();
    out[321] = quiz_setup_page();
    for (std::uint32_t k = 0; k < 4; ++k) out[350 + k] = quiz_option(static_cast<int>(k));
    out[330] = quiz_turn_page();
    out[322] = quiz_cards(EASY_CARDS);
    out[323] = quiz_cards(HARD_CARDS);
    out[324] = quiz_hint_strip();
    out[356] = lit_play_song();
    out[326] = press_here();
    out[355] = picked_card();
    out[327] = note();
    out[325] = lit_hint();
    out[328] = quiz_over_page();
    out[329] = span_mark();
    // Goes by category and not straight through the records, because the category number also
    // decides below which species get a speaker button.
    for (unsigned category = 0; category < 6; ++category)
        for (const vale_formats::ObjectRecord* r : pda_species(records, category)) {
            // This refers into the same map that the next lines add to, which works only while
            // inserting leaves existing entries in place, as std::map does. With a container that
            // moves its entries, the look would have to be copied first.
            const vale_formats::Sprite& look = out.at(s::LOOK_BASE + r->id);
            out[s::IDENTIFY_PICTURE_BASE + r->id] = identify_picture(*r, look);
            out[s::ANSWER_PICTURE_BASE + r->id] = answer_picture(look);
            // Mammals and birds get the speaker button; for the other four categories the plate
            // starts at its oval.
            const bool voice = category_of(category) == ObjectCategory::Mammal || category_of(category) == ObjectCategory::Bird;
            out[s::FIELD_GUIDE_BASE + r->id] = field_guide_plate(*r, look, voice);
        }
}

}  // namespace vale_test::sample_game
