// The pictures of the screens before the park: the logo and the title, the title
// menu, the three new-game screens with the climate chart's bar frames, the world
// maps of the location choice and the hidden region map the clicks are read
// from, and the About page. The words a screen prints itself (button labels of
// the title menu, the difficulty names, titles) are left to it; the pictures
// carry only the captions no code prints, such as Back and Next.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "ui_kit.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

namespace s = vale_test::sample;
using ui::DARK;
using ui::LIGHT;
using ui::noise;

constexpr int SCREEN_W = 640, SCREEN_H = 480;
constexpr int MAP_W = 440, MAP_H = 340;

// ---- Scenery shared by the logo, the title and the title menu.

// A sky of the blue feather ramp, light toward the horizon.
void sky(Canvas& c, int h) {
    for (int y = 0; y < h; ++y) {
        const int at = y * 3 * 4 / std::max(h - 1, 1);
        for (int x = 0; x < c.width(); ++x) {
            const int step = at / 4 + ((at % 4) > ((x + y * 2) % 4) ? 1 : 0);
            c.set(x, y, static_cast<std::uint8_t>(colour::FEATHER + std::min(step, 3)));
        }
    }
}

// Rolling hills whose crest at column x lies at `base` + a slow wave.
void hills(Canvas& c, int base, int amplitude, int period, int salt, std::uint8_t ink) {
    std::vector<int> crest(static_cast<std::size_t>(c.width()));
    int top = c.height();
    for (int x = 0; x < c.width(); ++x) {
        const int phase = (x * 1000 / period + salt * 137) % 2000;
        const int tri = phase < 1000 ? phase : 2000 - phase;  // 0..1000..0
        crest[static_cast<std::size_t>(x)] = base - amplitude * tri * (2000 - tri) / 1000000;
        top = std::min(top, crest[static_cast<std::size_t>(x)]);
    }
    // Row by row, in runs of the columns the hill reaches.
    for (int y = std::max(top, 0); y < c.height(); ++y)
        for (int x = 0; x < c.width();) {
            if (crest[static_cast<std::size_t>(x)] > y) {
                ++x;
                continue;
            }
            int end = x;
            while (end < c.width() && crest[static_cast<std::size_t>(end)] <= y) ++end;
            c.rect(x, y, end - x, 1, ink);
            x = end;
        }
}

void fir(Canvas& c, int x, int foot, int h, std::uint8_t dark) {
    c.rect(x - 1, foot - h / 5, 3, h / 5, colour::BROWN + 1);
    c.triangle(x, foot - h, h / 4, foot - h / 5, dark);
    c.triangle(x - 1, foot - h + 2, h / 8, foot - h / 3, static_cast<std::uint8_t>(dark + 2));
}

void landscape(Canvas& c) {
    const int horizon = c.height() * 11 / 20;
    sky(c, horizon + 40);
    // A low sun and a few clouds.
    c.ellipse(c.width() * 3 / 4, horizon - 90, 26, 26, colour::FLOWER + 10);
    c.ellipse(c.width() * 3 / 4, horizon - 90, 20, 20, colour::FLOWER + 11);
    for (int k = 0; k < 4; ++k) {
        const int cx = 70 + k * 160 + noise(k, 1, 5) % 40, cy = 40 + noise(k, 2, 5) % 60;
        c.ellipse(cx, cy, 34, 9, colour::SNOW + 1);
        c.ellipse(cx + 12, cy - 6, 18, 8, colour::SNOW + 2);
    }
    hills(c, horizon - 30, 60, 320, 1, colour::GREEN + 8);
    hills(c, horizon, 40, 240, 2, colour::GREEN + 6);
    // A lake in the valley.
    c.ellipse(c.width() / 3, horizon + 40, c.width() / 5, 16, colour::WATER + 8);
    c.ellipse(c.width() / 3 - 10, horizon + 38, c.width() / 7, 8, colour::WATER + 10);
    hills(c, horizon + 90, 50, 420, 3, colour::GREEN + 4);
    for (int k = 0; k < 26; ++k) {
        const int x = noise(k, 7, 11) % c.width(), foot = horizon + 40 + (k * 37) % 110;
        fir(c, x, foot, 36 + noise(k, 8, 11) % 50, colour::GREEN + 1);
    }
    hills(c, c.height() - 20, 30, 500, 4, colour::GREEN + 2);
}

// The dark green board the new-game screens are painted on, in a wooden frame.
void board(Canvas& c, int salt) {
    ui::wood(c, 0, 0, c.width(), c.height(), salt);
    constexpr int EDGE = 16;
    c.rect(EDGE - 2, EDGE - 2, c.width() - 2 * EDGE + 4, c.height() - 2 * EDGE + 4, DARK);
    ui::vertical_ramp(c, EDGE, EDGE, c.width() - 2 * EDGE, c.height() - 2 * EDGE, colour::GREEN, 3);
}

void back_next(Canvas& c, int back_y, std::string_view next) {
    ui::button(c, 84, back_y, 64, 23, "< BACK");
    ui::button(c, 470, 360, 90, 50, next, 2);
}

// ---- The world map: a continent whose regions are the nine climates.

struct Vertex {
    int x, y;
};
// The continent's coast, in map pixels; the climates' name centres lie inside.
constexpr Vertex COAST[] = {
    {28, 48},   {70, 44},   {120, 50},  {175, 46},  {215, 58},  {240, 74},  {262, 60},  {300, 52},
    {345, 48},  {392, 56},  {414, 78},  {404, 104}, {386, 118}, {398, 146}, {384, 178}, {362, 204},
    {352, 232}, {368, 256}, {386, 284}, {396, 318}, {386, 334}, {370, 318}, {352, 284}, {334, 258},
    {306, 258}, {280, 266}, {256, 282}, {236, 302}, {226, 326}, {212, 338}, {190, 322}, {170, 300},
    {134, 282}, {104, 256}, {80, 222},  {60, 180},  {44, 140},  {30, 104},  {20, 72},
};

// The columns where row y crosses the coast, in order: a point is inside where
// an odd number of crossings lie to its left.
std::vector<int> crossings(int y) {
    std::vector<int> xs;
    constexpr std::size_t N = std::size(COAST);
    for (std::size_t i = 0, j = N - 1; i < N; j = i++) {
        const Vertex a = COAST[i], b = COAST[j];
        if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// Lakes inland and the islands of the warm south: (centre, radii, land).
struct Blot {
    int x, y, rx, ry;
    bool land;
};
constexpr Blot BLOTS[] = {
    {300, 116, 14, 5, false}, {322, 122, 10, 6, false}, {282, 126, 6, 9, false}, {100, 96, 6, 4, false},
    {326, 330, 20, 4, true}, {356, 340, 12, 3, true},  {300, 336, 8, 3, true},
};

// A coast that wanders a little around the outline: each row is shifted
// sideways by a few pixels.
bool land_at(int x, int y, const std::vector<int>& row_crossings) {
    const int wx = x + (noise(y / 5, 0, 31) % 5) - 2;
    for (const Blot& b : BLOTS) {
        const long dx = wx - b.x, dy = y - b.y;
        if (dx * dx * b.ry * b.ry + dy * dy * b.rx * b.rx <= long(b.rx) * b.rx * b.ry * b.ry) return b.land;
    }
    bool inside = false;
    for (const int cross : row_crossings) inside ^= wx < cross;
    return inside;
}

// The climate of a land pixel: the nearest name centre, with wavy borders.
int climate_at(int x, int y) {
    const int wx = x + (noise(x / 7, y / 7, 41) % 9) - 4, wy = y + (noise(x / 7, y / 7, 43) % 9) - 4;
    int best = 0;
    long best_d = -1;
    for (int c = 0; c < 9; ++c) {
        const long dx = wx - (s::CLIMATE_NAME_CENTRES[static_cast<std::size_t>(c)].x - s::LOCATION_MAP_ORIGIN.x);
        const long dy = wy - (s::CLIMATE_NAME_CENTRES[static_cast<std::size_t>(c)].y - s::LOCATION_MAP_ORIGIN.y);
        const long d = dx * dx + dy * dy;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return best;
}

// Each climate's fill and its lit fill when chosen.
constexpr std::array<std::array<std::uint8_t, 2>, 9> CLIMATE_FILL = {{
    {colour::GREEN + 1, colour::GREEN + 5},  // tropical
    {colour::GREEN + 4, colour::GREEN + 8},  // subtropical
    {colour::FUR + 10, colour::FUR + 13},    // maritime
    {colour::GREEN + 7, colour::GREEN + 10}, // continental warm
    {colour::FUR + 2, colour::FUR + 5},      // continental cool
    {colour::SAND + 3, colour::SAND + 6},    // semi-arid
    {colour::FUR + 16, colour::FUR + 19},    // arid
    {colour::BROWN + 3, colour::BROWN + 7},  // mountain
    {colour::ORANGE + 1, colour::ORANGE + 3},  // mediterranean
}};

// Climate by map pixel (255 over water), and where the coast and the borders
// between climates run.
struct ClimateGrid {
    std::vector<std::uint8_t> climate, coast, border;
};

ClimateGrid climate_grid() {
    const std::size_t n = static_cast<std::size_t>(MAP_W * MAP_H);
    ClimateGrid g{std::vector<std::uint8_t>(n, 255), std::vector<std::uint8_t>(n, 0), std::vector<std::uint8_t>(n, 0)};
    for (int y = 0; y < MAP_H; ++y) {
        const std::vector<int> row = crossings(y);
        for (int x = 0; x < MAP_W; ++x)
            if (land_at(x, y, row)) g.climate[static_cast<std::size_t>(y * MAP_W + x)] = static_cast<std::uint8_t>(climate_at(x, y));
    }
    const auto at = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= MAP_W || y >= MAP_H) return 255;
        return g.climate[static_cast<std::size_t>(y * MAP_W + x)];
    };
    for (int y = 0; y < MAP_H; ++y)
        for (int x = 0; x < MAP_W; ++x) {
            const int k = at(x, y);
            if (k == 255) continue;
            const std::size_t i = static_cast<std::size_t>(y * MAP_W + x);
            g.coast[i] = at(x - 1, y) == 255 || at(x + 1, y) == 255 || at(x, y - 1) == 255 || at(x, y + 1) == 255;
            g.border[i] = at(x + 1, y) != k || at(x, y + 1) != k;
        }
    return g;
}

vale_formats::Sprite region_map(const ClimateGrid& grid) {
    Canvas c(MAP_W, MAP_H, 0, 0);
    for (int y = 0; y < MAP_H; ++y)
        for (int x = 0; x < MAP_W; ++x)
            if (const std::uint8_t k = grid.climate[static_cast<std::size_t>(y * MAP_W + x)]; k != 255)
                c.set(x, y, s::REGION_ENTRIES[k]);
    return c.sprite();
}

vale_formats::Sprite world_map(const ClimateGrid& grid, int chosen) {
    Canvas c(MAP_W, MAP_H, 0, 0);
    for (int y = 0; y < MAP_H; ++y)
        for (int x = 0; x < MAP_W; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * MAP_W + x);
            const int k = grid.climate[i];
            if (k == 255) continue;
            std::uint8_t ink = CLIMATE_FILL[static_cast<std::size_t>(k)][k == chosen ? 1 : 0];
            // Mountains get ridges, the rest a little texture.
            if (k == 7 && (x + 2 * y) % 11 == 0) ink = colour::BROWN + 1;
            else if ((x * 7 + y * 13 + (x * y) % 5) % 23 == 0) ink = static_cast<std::uint8_t>(ink - 1);  // the next darker of its ramp
            if (grid.border[i]) ink = k == chosen ? LIGHT : colour::BROWN;
            if (grid.coast[i]) ink = k == chosen ? LIGHT : colour::GREY + 1;
            c.set(x, y, ink);
        }
    return c.sprite();
}

// ---- The screens.

vale_formats::Sprite logo() {
    Canvas c(SCREEN_W, SCREEN_H, 0, 0);
    c.rect(0, 0, SCREEN_W, SCREEN_H, DARK);
    // A leaf in a ring.
    c.ellipse(320, 180, 86, 86, colour::GREEN + 6);
    c.ellipse(320, 180, 78, 78, DARK);
    for (int y = -60; y <= 60; ++y) {
        const int half = (3600 - y * y) * 40 / 3600;
        c.rect(320 - half, 180 + y, 2 * half + 1, 1, static_cast<std::uint8_t>(colour::GREEN + 4 + (y + 60) / 30));
    }
    c.rect(319, 120, 3, 128, colour::GREEN + 1);
    for (int k = 0; k < 5; ++k) {
        c.line(320, 140 + k * 22, 320 - 26 + k * 2, 128 + k * 22, colour::GREEN + 1);
        c.line(320, 140 + k * 22, 320 + 26 - k * 2, 128 + k * 22, colour::GREEN + 1);
    }
    ui::text_in(c, "VERDALE", 0, 300, SCREEN_W, 60, 7, colour::GREEN + 8, colour::GREEN + 1);
    ui::text_in(c, "A PARK-BUILDING GAME", 0, 380, SCREEN_W, 20, 2, colour::GREY + 6, DARK);
    return c.sprite();
}

vale_formats::Sprite title() {
    Canvas c(SCREEN_W, SCREEN_H, 0, 0);
    landscape(c);
    // The name on a wooden sign.
    ui::wood(c, 120, 60, 400, 110, 7);
    ui::outline(c, 120, 60, 400, 110, DARK);
    ui::outline(c, 124, 64, 392, 102, colour::BROWN + 1);
    ui::text_in(c, "VERDALE", 120, 60, 400, 110, 8, colour::SAND + 7, DARK);
    c.rect(170, 170, 10, 70, colour::BROWN + 2);
    c.rect(460, 170, 10, 70, colour::BROWN + 2);
    return c.sprite();
}

// A wooden sign on two posts, for the title menu's choices.
void sign(Canvas& c, int x, int y, int w, int h, int salt) {
    c.rect(x + w / 5 - 4, y + h - 4, 8, 24, colour::BROWN + 1);
    c.rect(x + 4 * w / 5 - 4, y + h - 4, 8, 24, colour::BROWN + 1);
    ui::wood(c, x, y, w, h, salt);
    ui::outline(c, x, y, w, h, DARK);
    ui::outline(c, x + 3, y + 3, w - 6, h - 6, colour::BROWN + 1);
    for (int cx : {x + 8, x + w - 9})
        for (int cy : {y + 8, y + h - 9}) c.ellipse(cx, cy, 2, 2, colour::GREY + 5);
}

vale_formats::Sprite main_menu() {
    Canvas c(SCREEN_W, SCREEN_H, 0, 0);
    landscape(c);
    // The four choices: new park, saved park, tutorial, exit.
    sign(c, 100, 110, 220, 150, 1);
    sign(c, 365, 140, 170, 140, 2);
    sign(c, 170, 300, 145, 80, 3);
    sign(c, 365, 315, 135, 65, 4);
    // A little emblem on each: a sapling, a book, a signpost, a door.
    c.triangle(210, 128, 10, 150, colour::GREEN + 7);
    c.rect(209, 150, 3, 8, colour::BROWN + 2);
    c.rect(438, 152, 24, 16, colour::SAND + 7);
    c.rect(449, 152, 2, 16, colour::BROWN + 1);
    c.rect(240, 308, 4, 14, colour::GREY + 6);
    ui::arrow(c, 252, 311, 6, 2, colour::GREY + 6);
    c.rect(425, 322, 14, 6, colour::BROWN + 1);
    ui::text_in(c, "VERDALE", 0, 20, SCREEN_W, 60, 5, colour::SAND + 7, DARK);
    return c.sprite();
}

vale_formats::Sprite name_screen() {
    Canvas c(SCREEN_W, SCREEN_H, 0, 0);
    board(c, 3);
    // The name field's well; the screen fills its inside.
    ui::sunken(c, 125, 122, 389, 35, colour::GREEN + 1, LIGHT, DARK);
    // Plates for the three difficulty buttons.
    const int xs[] = {160, 270, 380}, ws[] = {110, 110, 96};
    for (int k = 0; k < 3; ++k) {
        ui::raised(c, xs[k] + 2, 242, ws[k] - 4, 46, colour::BROWN + 3, colour::BROWN + 6, colour::BROWN);
        ui::outline(c, xs[k] + 1, 241, ws[k] - 2, 48, DARK);
    }
    back_next(c, 365, "NEXT");
    return c.sprite();
}

vale_formats::Sprite location_screen() {
    Canvas c(SCREEN_W, SCREEN_H, 0, 0);
    board(c, 5);
    // The sea the continent lies in fills the board, with a banner for the
    // title above the land.
    for (int y = 16; y < SCREEN_H - 16; ++y) {
        const std::uint8_t sea = static_cast<std::uint8_t>(colour::WATER + 4 + (y - 16) / 150);
        c.rect(16, y, SCREEN_W - 32, 1, sea);
        for (int x = 16 + (y * 7) % 23; x < SCREEN_W - 16; x += 23) c.rect(x, y, 3, 1, static_cast<std::uint8_t>(sea + 2));
    }
    ui::parchment(c, 85, 70, 480, 35, 2);
    ui::outline(c, 85, 70, 480, 35, colour::BROWN + 1);
    // The panel the climate chart is printed on.
    ui::parchment(c, 482, 176, 98, 118, 9);
    ui::outline(c, 482, 176, 98, 118, DARK);
    back_next(c, 365, "NEXT");
    return c.sprite();
}

vale_formats::Sprite map_choice_screen() {
    Canvas c(SCREEN_W, SCREEN_H, 0, 0);
    board(c, 8);
    ui::sunken(c, 114, 104, 268, 268, colour::GREEN, LIGHT, DARK, 3);
    // The plate behind the screen's "New map" and the Start button.
    ui::raised(c, 415, 224, 145, 44, colour::BROWN + 3, colour::BROWN + 6, colour::BROWN);
    ui::outline(c, 414, 223, 147, 46, DARK);
    ui::arrow(c, 436, 246, 8, 2, colour::SAND + 6);
    ui::button(c, 470, 360, 90, 50, "START", 2);
    return c.sprite();
}

vale_formats::Sprite back_button() {
    Canvas c(64, 23, 0, 0);
    ui::button(c, 0, 0, 64, 23, "< BACK");
    return c.sprite();
}

// The chart's two bar frames: a dark trough in a bevelled frame with a tick
// every 11 rows.
vale_formats::Sprite bar_frame(int w) {
    Canvas c(w, 76, 0, 0);
    ui::outline(c, 0, 0, w, 76, DARK);
    ui::sunken(c, 1, 1, w - 2, 74, colour::GREY + 1, LIGHT, colour::GREY + 3);
    for (int y = 70; y > 4; y -= 11) {
        c.rect(1, y, 3, 1, LIGHT);
        c.rect(w - 4, y, 3, 1, LIGHT);
    }
    return c.sprite();
}

vale_formats::Sprite about_page() {
    constexpr int W = 480, H = 366;
    Canvas c(W, H, 0, 0);
    ui::wood(c, 0, 0, W, H, 12);
    ui::outline(c, 0, 0, W, H, DARK);
    ui::parchment(c, 14, 14, W - 28, H - 28, 4);
    ui::outline(c, 13, 13, W - 26, H - 26, colour::BROWN + 1);
    ui::text_in(c, "VERDALE", 14, 24, W - 28, 50, 5, colour::GREEN + 2, colour::SAND + 3);
    // A window on the park: hills, a lake and firs.
    Canvas scene(200, 200, 0, 0);
    landscape(scene);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) c.set(30 + x, 90 + y, scene.at(x, y));
    ui::outline(c, 29, 89, 202, 202, DARK);
    // The frame around the credits window, which the page fills itself.
    ui::sunken(c, 235, 86, 241, 198, colour::GREY + 2, LIGHT, DARK, 4);
    // The plate of the OK label.
    ui::raised(c, 77, 300, 67, 60, colour::GREEN + 2, colour::GREEN + 6, DARK);
    ui::outline(c, 76, 299, 69, 62, DARK);
    return c.sprite();
}

}  // namespace

void add_front_sprites(SpriteMap& out) {
    out[1] = logo();
    out[2] = title();
    out[92] = main_menu();
    out[94] = name_screen();
    out[96] = location_screen();
    out[98] = map_choice_screen();
    out[99] = back_button();
    out[88] = bar_frame(22);
    out[89] = bar_frame(15);
    const ClimateGrid grid = climate_grid();
    out[s::REGION_MAP] = region_map(grid);
    for (int climate = 0; climate < 9; ++climate) out[s::WORLD_MAP_BASE + static_cast<std::uint32_t>(climate)] = world_map(grid, climate);
    out[348] = about_page();
}

}  // namespace vale_test::sample_game
