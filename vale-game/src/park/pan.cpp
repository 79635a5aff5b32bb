#include "vale_game/park/pan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vale_game::park {

bool origin_in_limits(std::int32_t x, std::int32_t y, std::int32_t map_width, std::int32_t map_height) {
    return x >= ORIGIN_MIN_X && x <= map_width + ORIGIN_MAX_X_FROM_WIDTH && y >= ORIGIN_MIN_Y &&
           y <= map_height + ORIGIN_MAX_Y_FROM_HEIGHT;
}

bool pan_view(PanRest& rest, float dx, float dy, std::int32_t& origin_x, std::int32_t& origin_y, std::int32_t map_width,
              std::int32_t map_height) {
    rest.x += dx;
    rest.y += dy;
    const float fx = -rest.x / 80.0f;
    const float fy = -rest.y / 42.0f;
    // std::round takes halves away from zero.
    const auto m = static_cast<std::int32_t>(std::round(fx + fy));
    const auto n = static_cast<std::int32_t>(std::round(fy - fx));
    if (m == 0 && n == 0) return false;
    const std::int64_t want_x = std::int64_t{origin_x} + m, want_y = std::int64_t{origin_y} + n;
    const auto new_x = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(want_x, ORIGIN_MIN_X, std::int64_t{map_width} + ORIGIN_MAX_X_FROM_WIDTH));
    const auto new_y = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(want_y, ORIGIN_MIN_Y, std::int64_t{map_height} + ORIGIN_MAX_Y_FROM_HEIGHT));
    const std::int32_t sx = new_x - origin_x, sy = new_y - origin_y;
    // The pixels of the step actually taken are handed back.
    rest.x += static_cast<float>(40 * (sx - sy));
    rest.y += static_cast<float>(21 * (sx + sy));
    if (new_x != want_x || new_y != want_y) {
        // At a limit only one cell's worth of drag is kept, so turning back
        // moves the view at once.
        rest.x = std::clamp(rest.x, -80.0f, 80.0f);
        rest.y = std::clamp(rest.y, -42.0f, 42.0f);
    }
    const bool moved = new_x != origin_x || new_y != origin_y;
    origin_x = new_x;
    origin_y = new_y;
    return moved;
}

std::uint8_t compass_direction(std::int32_t dx, std::int32_t dy) {
    const std::int64_t r2 = std::int64_t{dx} * dx + std::int64_t{dy} * dy;
    if (r2 < 144 || r2 > 7055) return COMPASS_NONE;
    const std::int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    if (5 * ay < 2 * ax) return dx > 0 ? 0 : 4;
    if (5 * ax < 2 * ay) return dy < 0 ? 2 : 6;
    if (dx > 0) return dy < 0 ? 1 : 7;
    return dy < 0 ? 3 : 5;
}

std::uint8_t compass_zone(std::int32_t dx, std::int32_t dy) {
    const std::int64_t r2 = std::int64_t{dx} * dx + std::int64_t{dy} * dy;
    if (r2 < 144) return COMPASS_CENTRE;
    if (r2 > 7055) return COMPASS_OUTSIDE;
    return compass_direction(dx, dy);
}

namespace {

// Appends the upper-case form of `c`, which may be more than one character.
// Beyond a to z and the Latin-1 letters this covers every character whose
// upper case holds a plain capital letter, so that a word typed with a long s,
// a dotless i or a ligature is still recognised.
void append_upper(std::u32string& typed, char32_t c) {
    if (c >= U'a' && c <= U'z') {
        typed.push_back(c - U'a' + U'A');
        return;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        typed.push_back(c - 0x20);
        return;
    }
    switch (c) {
        case 0xB5: typed.push_back(0x39C); return;
        case 0xDF: typed += U"SS"; return;
        case 0xFF: typed.push_back(0x178); return;
        case 0x131: typed.push_back(U'I'); return;
        case 0x149: typed += U"\u02BCN"; return;
        case 0x17F: typed.push_back(U'S'); return;
        case 0x1F0: typed += U"J\u030C"; return;
        case 0x1E96: typed += U"H\u0331"; return;
        case 0x1E97: typed += U"T\u0308"; return;
        case 0x1E98: typed += U"W\u030A"; return;
        case 0x1E99: typed += U"Y\u030A"; return;
        case 0x1E9A: typed += U"A\u02BE"; return;
        case 0xFB00: typed += U"FF"; return;
        case 0xFB01: typed += U"FI"; return;
        case 0xFB02: typed += U"FL"; return;
        case 0xFB03: typed += U"FFI"; return;
        case 0xFB04: typed += U"FFL"; return;
        case 0xFB05:
        case 0xFB06: typed += U"ST"; return;
        default: typed.push_back(c); return;
    }
}

}  // namespace

std::optional<std::string> match_cheat_word(std::u32string& typed, char32_t c) {
    append_upper(typed, c);
    if (typed.size() > TYPED_KEEP) typed.erase(0, typed.size() - TYPED_KEEP);
    for (const std::string_view word : CHEAT_WORDS) {
        if (word.size() > typed.size()) continue;
        const auto tail = typed.substr(typed.size() - word.size());
        if (std::equal(word.begin(), word.end(), tail.begin(),
                       [](char a, char32_t b) { return static_cast<char32_t>(a) == b; })) {
            return std::string(word);
        }
    }
    return std::nullopt;
}

std::string_view version_text() { return VERSION_TEXT; }

}  // namespace vale_game::park
