// The sample game's videos: the intro (a sun rising over hills under the
// game's name), the boss (a figure at a desk who talks and waves) and the
// advisor's eleven clips (a round-headed cartoon ranger on the magenta that
// the game draws as transparent). Each is short and small, drawn here frame by
// frame and written with the test encoder.

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "canvas.hpp"
#include "media.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/smacker_writer.hpp"

namespace vale_test::sample_game {

namespace {

using Frames = std::vector<SmackerFrameSpec>;

struct Rgb {
    int r, g, b;
};

void put(SmackerPalette& p, std::size_t i, Rgb c) {
    p[3 * i] = static_cast<std::uint8_t>(c.r);
    p[3 * i + 1] = static_cast<std::uint8_t>(c.g);
    p[3 * i + 2] = static_cast<std::uint8_t>(c.b);
}

void ramp(SmackerPalette& p, std::size_t first, std::size_t n, Rgb from, Rgb to) {
    for (std::size_t k = 0; k < n; ++k) {
        auto mix = [&](int a, int b) { return a + (b - a) * static_cast<int>(k) / static_cast<int>(n - 1); };
        put(p, first + k, {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
    }
}

Bytes pixels_of(const Canvas& c) { return c.sprite().pixels; }

// Block capitals, 5 × 7, one row a string.
using Glyph = std::array<std::string_view, 7>;
Glyph glyph(char ch) {
    switch (ch) {
        case 'V': return {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."};
        case 'E': return {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"};
        case 'R': return {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"};
        case 'D': return {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."};
        case 'A': return {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"};
        case 'L': return {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"};
        case 'B': return {"XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX."};
        case 'O': return {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."};
        case 'S': return {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."};
        default: return {".....", ".....", ".....", ".....", ".....", ".....", "....."};
    }
}

// Text in block letters with its top left at (x, y), each glyph cell sx × sy.
void text(Canvas& c, std::string_view s, int x, int y, int sx, int sy, std::uint8_t colour) {
    for (char ch : s) {
        const Glyph g = glyph(ch);
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (g[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] == 'X') c.rect(x + k * sx, y + r * sy, sx, sy, colour);
        x += 6 * sx;
    }
}

int text_width(std::string_view s, int sx) { return static_cast<int>(s.size()) * 6 * sx - sx; }

// The start-up videos are stored at half height and shown with every row
// doubled (header flag 4), as the edition's full-screen videos are.
constexpr int VIDEO_W = 640, VIDEO_H = 240;
constexpr std::uint32_t DOUBLED = 4;

// Intro palette: 0 black, 1-32 sky from night blue (top) to dawn orange
// (horizon), 40-47 the sun, 50-55 far hills, 56-61 near hills, 70 the title,
// 71 its shadow.
SmackerPalette intro_palette(int light) {
    SmackerPalette p{};
    const int l = 40 + 60 * light / 4;
    ramp(p, 1, 32, {20 * l / 100, 30 * l / 100, 90 * l / 100}, {250 * l / 100, 150 * l / 100, 60 * l / 100});
    ramp(p, 40, 8, {255, 150, 40}, {255, 250, 170});
    ramp(p, 50, 6, {30, 70, 70}, {60, 110, 90});
    ramp(p, 56, 6, {30, 100, 30}, {110, 190, 70});
    put(p, 70, {255, 255, 255});
    put(p, 71, {40, 30, 30});
    return p;
}

// A picture under construction: small canvases are laid over it where they
// are opaque, so a frame redraws only what moves.
struct Picture {
    int width, height;
    Bytes pixels;

    template <class Keep>
    void overlay(const Canvas& c, int x0, int y0, Keep keep) {
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                const int px = x0 + x, py = y0 + y;
                if (px < 0 || py < 0 || px >= width || py >= height || !c.opaque(x, y)) continue;
                std::uint8_t& at = pixels[static_cast<std::size_t>(py * width + px)];
                if (keep(at)) continue;
                at = c.at(x, y);
            }
    }
    void overlay(const Canvas& c, int x0, int y0) {
        overlay(c, x0, y0, [](std::uint8_t) { return false; });
    }
};

Bytes intro() {
    constexpr int FRAMES = 10, HORIZON = 170;
    // The sky and the hills stay; the sun rises behind the hills and the title
    // appears above them.
    Canvas land(VIDEO_W, VIDEO_H, 0, 0);
    for (int y = 0; y < VIDEO_H; ++y) land.rect(0, y, VIDEO_W, 1, static_cast<std::uint8_t>(1 + std::min(31, y * 32 / HORIZON)));
    for (int x = 0; x < VIDEO_W; ++x) {
        const int far = HORIZON - 20 + static_cast<int>(16 * std::sin(x / 70.0) + 8 * std::sin(x / 23.0 + 1));
        const int near = HORIZON + 10 + static_cast<int>(18 * std::sin(x / 110.0 + 2));
        for (int y = far; y < VIDEO_H; ++y) land.set(x, y, static_cast<std::uint8_t>(50 + std::min(5, (y - far) / 6)));
        for (int y = near; y < VIDEO_H; ++y) land.set(x, y, static_cast<std::uint8_t>(56 + std::min(5, (y - near) / 8)));
    }
    const Bytes base = pixels_of(land);
    // Rows are shown doubled, so the sun is drawn twice as wide as high.
    Canvas sun(120, 60, 0, 0);
    for (int k = 7; k >= 0; --k) sun.ellipse(60, 30, 24 + 4 * (7 - k), 12 + 2 * (7 - k), static_cast<std::uint8_t>(47 - k));
    const int title_w = text_width("VERDALE", 12);
    Canvas title(title_w + 4, 7 * 6 + 3, 0, 0);
    text(title, "VERDALE", 4, 3, 12, 6, 71);
    text(title, "VERDALE", 0, 0, 12, 6, 70);
    const auto behind_hills = [](std::uint8_t under) { return under >= 50; };

    Frames frames;
    for (int t = 0; t < FRAMES; ++t) {
        Picture p{VIDEO_W, VIDEO_H, base};
        p.overlay(sun, VIDEO_W / 2 - 60, HORIZON + 10 - t * 9 - 30, behind_hills);
        if (t >= 5) p.overlay(title, (VIDEO_W - title_w) / 2, 30);
        SmackerFrameSpec f{.pixels = std::move(p.pixels), .key_frame = t == 0};
        // The sky brightens as the sun comes up.
        if (t % 3 == 0) f.palette = intro_palette(t / 3 + 1);
        frames.push_back(std::move(f));
    }
    return write_smacker({.version = '4', .width = VIDEO_W, .height = VIDEO_H, .frame_rate = 150, .flags = DOUBLED},
                         frames)
        .bytes;
}

// Boss palette: 0 black, 1-4 wall, 5-8 window sky, 10-14 desk, 20-23 skin,
// 30-33 suit, 34 hair, 40 white, 41 tie, 42 brass, 43 mouth.
SmackerPalette boss_palette() {
    SmackerPalette p{};
    ramp(p, 1, 4, {150, 140, 120}, {220, 210, 180});
    ramp(p, 5, 4, {90, 150, 230}, {180, 220, 250});
    ramp(p, 10, 5, {70, 40, 20}, {170, 110, 60});
    ramp(p, 20, 4, {170, 120, 90}, {250, 210, 170});
    ramp(p, 30, 4, {20, 25, 50}, {70, 80, 120});
    put(p, 34, {60, 40, 30});
    put(p, 40, {255, 255, 255});
    put(p, 41, {190, 30, 40});
    put(p, 42, {220, 180, 60});
    put(p, 43, {110, 20, 30});
    return p;
}

Bytes boss() {
    constexpr int FRAMES = 8, CX = 320;
    Canvas room(VIDEO_W, VIDEO_H, 0, 0);
    Canvas& c = room;
    c.rect(0, 0, VIDEO_W, VIDEO_H, 2);
    c.rect(0, 150, VIDEO_W, 4, 1);
    // A window with a view of the sky behind the figure.
    c.rect(420, 20, 160, 90, 10);
    c.rect(426, 24, 148, 82, 6);
    c.rect(426, 24, 148, 30, 5);
    c.rect(498, 24, 4, 82, 10);
    // The figure: suit, tie, head with hair and eyes.
    c.ellipse(CX, 170, 90, 50, 31);
    c.rect(CX - 90, 170, 180, 60, 31);
    c.triangle(CX, 130, 14, 150, 40);
    c.rect(CX - 5, 134, 10, 40, 41);
    c.rect(CX - 12, 112, 24, 20, 21);
    c.ellipse(CX, 80, 40, 32, 22);
    c.ellipse(CX, 56, 38, 14, 34);
    c.rect(CX - 18, 76, 10, 5, 40);
    c.rect(CX + 8, 76, 10, 5, 40);
    c.rect(CX - 14, 77, 4, 4, 0);
    c.rect(CX + 12, 77, 4, 4, 0);
    c.rect(CX - 120, 184, 30, 14, 22);
    const Bytes base = pixels_of(room);
    // The desk with a brass plate, in front of the waving arm.
    Canvas desk(VIDEO_W, 50, 0, 0);
    desk.rect(0, 0, VIDEO_W, 50, 12);
    desk.rect(0, 0, VIDEO_W, 6, 14);
    desk.rect(CX - 70, 16, 140, 26, 42);
    text(desk, "BOSS", CX - text_width("BOSS", 4) / 2, 22, 4, 2, 0);

    Frames frames;
    for (int t = 0; t < FRAMES; ++t) {
        Picture p{VIDEO_W, VIDEO_H, base};
        // The mouth talks, one hand waves.
        Canvas mouth(24, 6, 0, 0);
        mouth.rect(0, 0, 24, (t % 3 == 1) ? 6 : (t % 3 == 2 ? 3 : 1), 43);
        p.overlay(mouth, CX - 12, 96);
        Canvas arm(120, 100, 0, 0);
        const int wave = (t / 2) % 2 == 0 ? -12 : 12;
        for (int w = -4; w <= 4; ++w) arm.line(10 + w, 90, 60 + wave + w, 24, 31);
        arm.rect(52 + wave, 8, 18, 16, 22);
        p.overlay(arm, CX + 70, 100);
        p.overlay(desk, 0, 190);
        SmackerFrameSpec f{.pixels = std::move(p.pixels), .key_frame = t == 0};
        if (t == 0) f.palette = boss_palette();
        frames.push_back(std::move(f));
    }
    return write_smacker({.version = '2', .width = VIDEO_W, .height = VIDEO_H, .frame_rate = 150, .flags = DOUBLED},
                         frames)
        .bytes;
}

// The advisor's palette: 0 the magenta background (shown transparent), 1-4
// fur, 5 white, 6 black, 7 mouth, 8 tongue, 9-10 shirt, 11 trousers, 12 hat,
// 13 hat band, 14 the fly, 15 apple, 16 leaf.
namespace ink {
constexpr std::uint8_t BACK = 0, FUR = 1, WHITE = 5, BLACK = 6, MOUTH = 7, TONGUE = 8, SHIRT = 9, SHIRT_DARK = 10,
                       TROUSERS = 11, HAT = 12, BAND = 13, FLY = 14, APPLE = 15, LEAF = 16;
}

SmackerPalette advisor_palette() {
    SmackerPalette p{};
    put(p, ink::BACK, {255, 0, 255});
    ramp(p, ink::FUR, 4, {150, 90, 40}, {230, 170, 100});
    put(p, ink::WHITE, {250, 250, 250});
    put(p, ink::BLACK, {16, 16, 16});
    put(p, ink::MOUTH, {120, 20, 20});
    put(p, ink::TONGUE, {230, 60, 48});
    put(p, ink::SHIRT, {40, 140, 50});
    put(p, ink::SHIRT_DARK, {20, 90, 30});
    put(p, ink::TROUSERS, {140, 110, 80});
    put(p, ink::HAT, {200, 160, 40});
    put(p, ink::BAND, {110, 70, 40});
    put(p, ink::FLY, {40, 40, 60});
    put(p, ink::APPLE, {230, 60, 48});
    put(p, ink::LEAF, {40, 100, 40});
    return p;
}

// Mouth shapes of the head: 0 closed, 1 a little open, 2 wide open, 3 round,
// 4 smiling, 5 closed with the eyes shut.
constexpr int MOUTHS = 6;

// The round head centred on (cx, cy), radius 30, with a ranger's hat.
void head(Canvas& c, int cx, int cy, int mouth) {
    c.ellipse(cx - 28, cy - 6, 8, 10, ink::FUR + 1);
    c.ellipse(cx + 28, cy - 6, 8, 10, ink::FUR + 1);
    c.ball(cx, cy, 30, 30, ink::FUR, 4);
    c.ellipse(cx, cy - 28, 34, 6, ink::HAT);
    c.ellipse(cx, cy - 36, 18, 10, ink::HAT);
    c.rect(cx - 18, cy - 32, 36, 3, ink::BAND);
    for (int side : {-1, 1}) {
        if (mouth == 5) {
            c.rect(cx + side * 11 - 5, cy - 4, 10, 2, ink::BLACK);
        } else {
            c.ellipse(cx + side * 11, cy - 4, 6, 7, ink::WHITE);
            c.ellipse(cx + side * 11 + 1, cy - 3, 3, 3, ink::BLACK);
        }
    }
    c.ellipse(cx, cy + 5, 4, 3, ink::BLACK);
    switch (mouth) {
        case 1: c.ellipse(cx, cy + 15, 8, 3, ink::MOUTH); break;
        case 2:
            c.ellipse(cx, cy + 16, 11, 7, ink::MOUTH);
            c.ellipse(cx, cy + 20, 6, 3, ink::TONGUE);
            break;
        case 3: c.ellipse(cx, cy + 16, 5, 6, ink::MOUTH); break;
        case 4:
            for (int x = -10; x <= 10; ++x) c.rect(cx + x, cy + 20 - x * x / 16, 1, 2, ink::BLACK);
            break;
        default: c.rect(cx - 9, cy + 14, 18, 2, ink::BLACK); break;
    }
}

// The body below a head at (cx, cy): shirt, arms by gesture (0 down, 1 left
// raised, 2 right raised, 3 both raised, 4 pointing right), trousers.
void body(Canvas& c, int cx, int cy, int gesture) {
    c.rect(cx - 8, cy + 28, 16, 10, ink::FUR + 2);
    c.ellipse(cx, cy + 60, 34, 26, ink::SHIRT);
    c.rect(cx - 34, cy + 60, 68, 70, ink::SHIRT);
    c.rect(cx - 2, cy + 40, 4, 90, ink::SHIRT_DARK);
    c.rect(cx - 30, cy + 130, 26, 80, ink::TROUSERS);
    c.rect(cx + 4, cy + 130, 26, 80, ink::TROUSERS);
    c.ellipse(cx - 17, cy + 212, 16, 6, ink::BLACK);
    c.ellipse(cx + 17, cy + 212, 16, 6, ink::BLACK);
    for (int side : {-1, 1}) {
        const bool raised = gesture == 3 || (side < 0 && gesture == 1) || (side > 0 && gesture == 2);
        const int sx = cx + side * 34, sy = cy + 50;
        int hx = sx + side * 12, hy = sy + 80;
        if (raised) hx = sx + side * 26, hy = sy - 50;
        if (side > 0 && gesture == 4) hx = sx + 50, hy = sy + 4;
        for (int w = -5; w <= 5; ++w) c.line(sx + w, sy, hx + w, hy, ink::SHIRT);
        c.ellipse(hx, hy, 9, 9, ink::FUR + 2);
    }
}

struct Clip {
    int width, height;
    Frames frames;
};

Clip new_clip(int w, int h) { return {w, h, {}}; }

Canvas blank(const Clip& clip) {
    Canvas c(clip.width, clip.height, 0, 0);
    c.rect(0, 0, clip.width, clip.height, ink::BACK);
    return c;
}

void add(Clip& clip, const Canvas& c) {
    SmackerFrameSpec f{.pixels = pixels_of(c), .key_frame = clip.frames.empty()};
    if (clip.frames.empty()) f.palette = advisor_palette();
    clip.frames.push_back(std::move(f));
}

Bytes finish(Clip& clip) {
    // The clip player never shows a clip's last frame: it repeats the one before.
    clip.frames.push_back({.pixels = clip.frames.back().pixels});
    return write_smacker({.version = '2', .width = static_cast<std::uint32_t>(clip.width),
                          .height = static_cast<std::uint32_t>(clip.height), .frame_rate = 100},
                         clip.frames)
        .bytes;
}

// The whole figure with its head centred at (cx, cy) in a 196 × 312 clip.
void figure(Canvas& c, int cx, int cy, int mouth, int gesture) {
    body(c, cx, cy, gesture);
    head(c, cx, cy, mouth);
}

constexpr int BODY_W = 196, BODY_H = 312;
// Where the head clip lies on the body clip; the standing figure's head is
// centred on it.
constexpr int HEAD_X = 62, HEAD_Y = 42, HEAD_W = 72, HEAD_H = 88;
constexpr int STAND_X = HEAD_X + HEAD_W / 2, STAND_Y = HEAD_Y + 52;

Bytes head_clip() {
    Clip clip = new_clip(HEAD_W, HEAD_H);
    for (int m = 0; m < MOUTHS; ++m) {
        Canvas c = blank(clip);
        head(c, HEAD_W / 2, 52, m);
        add(clip, c);
    }
    return finish(clip);
}

Bytes body_clip() {
    Clip clip = new_clip(BODY_W, BODY_H);
    for (int g = 0; g < 5; ++g) {
        Canvas c = blank(clip);
        body(c, STAND_X, STAND_Y, g);
        add(clip, c);
    }
    return finish(clip);
}

// The standing figure in one pose, drawn once and moved across a clip.
Canvas posed(int mouth, int gesture) {
    Canvas c(BODY_W, BODY_H, 0, 0);
    figure(c, STAND_X, STAND_Y, mouth, gesture);
    return c;
}

void add_moved(Clip& clip, const Canvas& figure, int dx, int dy) {
    Picture p{clip.width, clip.height, Bytes(static_cast<std::size_t>(clip.width * clip.height), ink::BACK)};
    p.overlay(figure, dx, dy);
    SmackerFrameSpec f{.pixels = std::move(p.pixels), .key_frame = clip.frames.empty()};
    if (clip.frames.empty()) f.palette = advisor_palette();
    clip.frames.push_back(std::move(f));
}

// Rising from below (entrance at the bottom) or jumping off (exit).
Bytes rise_clip(bool up) {
    Clip clip = new_clip(BODY_W, BODY_H);
    constexpr int STEPS = 8;
    const Canvas pose = up ? posed(4, 3) : posed(2, 0);
    for (int t = 0; t < STEPS; ++t) {
        const int k = up ? STEPS - 1 - t : t;
        // The exit first hops, then drops out of sight.
        const int hop = up ? 0 : (t == 1 ? -24 : (t == 2 ? -36 : 0));
        add_moved(clip, pose, 0, k * BODY_H / (STEPS - 1) + hop);
    }
    return finish(clip);
}

// Sliding in from the left edge (entrance) or out to it (exit).
Bytes slide_clip(bool in) {
    Clip clip = new_clip(BODY_W, BODY_H);
    constexpr int STEPS = 8;
    const Canvas pose = in ? posed(4, 1) : posed(0, 0);
    for (int t = 0; t < STEPS; ++t) {
        const int k = in ? STEPS - 1 - t : t;
        add_moved(clip, pose, -k * (BODY_W + 40) / (STEPS - 1), 0);
    }
    return finish(clip);
}

// The head talking at (cx, cy) and an arm from its shoulder, `shoulder` to
// the right, to a hand that waves to and fro from frame to frame.
void waving_head(Canvas& c, int cx, int cy, int shoulder, int t) {
    head(c, cx, cy, t % 2 ? 2 : 4);
    const int hand = t % 2 ? -8 : 8;
    c.line(cx + shoulder, cy + 40, cx + 60 + hand, cy - 10, ink::SHIRT);
    c.ellipse(cx + 60 + hand, cy - 16, 10, 10, ink::FUR + 2);
}

// A head and a waving hand leaning in from the left edge.
Bytes wave_side_clip() {
    Clip clip = new_clip(120, 160);
    const int in[] = {-40, -10, 20, 30, 30, 30, 30, 20, -10};
    for (int t = 0; t < 9; ++t) {
        Canvas c = blank(clip);
        const int cx = in[t], cy = 80;
        c.rect(0, cy + 30, cx + 20, 60, ink::SHIRT);
        waving_head(c, cx, cy, 30, t);
        add(clip, c);
    }
    return finish(clip);
}

// The head rising from the bottom edge with a waving hand.
Bytes wave_bottom_clip() {
    Clip clip = new_clip(160, 120);
    const int up[] = {160, 110, 72, 60, 60, 60, 60, 72, 110};
    for (int t = 0; t < 9; ++t) {
        Canvas c = blank(clip);
        const int cx = 70, cy = up[t];
        c.rect(cx - 34, cy + 30, 68, 60, ink::SHIRT);
        waving_head(c, cx, cy, 34, t);
        add(clip, c);
    }
    return finish(clip);
}

// Only the head pops in from the left, looks around and goes.
Bytes head_peek_clip() {
    Clip clip = new_clip(120, 120);
    const int in[] = {-40, 0, 34, 40, 40, 40, 34, 0, -40};
    for (int t = 0; t < 9; ++t) {
        Canvas c = blank(clip);
        head(c, in[t], 64, t == 4 ? 5 : (t == 3 || t == 5 ? 3 : 0));
        add(clip, c);
    }
    return finish(clip);
}

// A snack: an apple eaten in bites.
Bytes apple_clip() {
    Clip clip = new_clip(176, 152);
    for (int t = 0; t < 8; ++t) {
        Canvas c = blank(clip);
        head(c, 70, 60, t % 2 ? 2 : 0);
        c.rect(46, 90, 48, 62, ink::SHIRT);
        const int ax = 122, ay = 96;
        c.ellipse(ax, ay, 16, 15, ink::APPLE);
        c.rect(ax - 1, ay - 22, 3, 8, ink::BAND);
        c.ellipse(ax + 6, ay - 18, 5, 3, ink::LEAF);
        // Each bite takes a round piece out of the left of the apple.
        for (int b = 0; b < t / 2; ++b) c.ellipse(ax - 16 + b * 8, ay - 6 + b * 5, 8, 8, ink::BACK);
        c.ellipse(ax + 18, ay + 10, 9, 9, ink::FUR + 2);
        add(clip, c);
    }
    return finish(clip);
}

// A snack: a fly loops around the head and is caught by the tongue.
Bytes fly_clip() {
    Clip clip = new_clip(216, 204);
    for (int t = 0; t < 10; ++t) {
        Canvas c = blank(clip);
        const bool caught = t >= 8;
        head(c, 100, 120, caught ? 4 : (t == 7 ? 2 : 3));
        c.rect(66, 150, 68, 54, ink::SHIRT);
        if (t < 8) {
            const double a = t * 0.8;
            const int fx = 100 + static_cast<int>(70 * std::cos(a)), fy = 60 + static_cast<int>(40 * std::sin(a));
            c.ellipse(fx, fy, 4, 3, ink::FLY);
            c.ellipse(fx - 3, fy - 4, 3, 2, ink::WHITE);
            c.ellipse(fx + 3, fy - 4, 3, 2, ink::WHITE);
            if (t == 7) c.line(100, 136, fx, fy, ink::TONGUE);
        }
        add(clip, c);
    }
    return finish(clip);
}

}  // namespace

std::map<std::string, Bytes> videos() {
    const std::string dir = std::string(sample::VIDEO_DIR) + "/";
    std::map<std::string, Bytes> out;
    out[dir + "INTRO.SMK"] = intro();
    out[dir + "BOSS.SMK"] = boss();
    out[dir + "WAVESI01.SMK"] = wave_side_clip();
    out[dir + "WAVBOT1.SMK"] = wave_bottom_clip();
    out[dir + "MALHEAD.SMK"] = head_clip();
    out[dir + "HEDAPS01.SMK"] = head_peek_clip();
    out[dir + "BHEAVE01.SMK"] = rise_clip(true);
    out[dir + "JUMPDIS1.SMK"] = rise_clip(false);
    out[dir + "JIN.SMK"] = slide_clip(true);
    out[dir + "JOUT.SMK"] = slide_clip(false);
    out[dir + "MALBOD.SMK"] = body_clip();
    out[dir + "PICTEE.SMK"] = apple_clip();
    out[dir + "CATFLY01.SMK"] = fly_clip();
    return out;
}

}  // namespace vale_test::sample_game
