#pragma once
// Small pure helpers of the park screen: a finger or mouse drag in pixels
// turned into whole-cell steps of the view's origin on the diamond grid, a
// point on the on-screen compass turned into one of eight scroll directions,
// the typed words the park recognises and the version text. They keep no
// state beyond what they are given.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vale_game::park {

// The origin cell may leave the map by this much, so that the map's edges can
// be brought to the middle of the view: x in −12..w−9, y in −2..h+1.
inline constexpr std::int32_t ORIGIN_MIN_X = -12, ORIGIN_MIN_Y = -2;
inline constexpr std::int32_t ORIGIN_MAX_X_FROM_WIDTH = -9, ORIGIN_MAX_Y_FROM_HEIGHT = 1;
inline constexpr std::int32_t MAP_CELLS = 128;

// Compass directions 0 east, 1 north-east … 7 south-east; the two other
// answers of `compass_zone`.
inline constexpr std::uint8_t COMPASS_NONE = 255, COMPASS_CENTRE = 8, COMPASS_OUTSIDE = 10;

// Cell steps of the origin for compass direction d (the compass scroll).
inline constexpr std::array<std::int32_t, 8> COMPASS_STEP_X = {1, 0, -1, -1, -1, 0, 1, 1};
inline constexpr std::array<std::int32_t, 8> COMPASS_STEP_Y = {-1, -1, -1, 0, 1, 1, 1, 0};

// The last characters typed in the park view, upper case.
inline constexpr std::size_t TYPED_KEEP = 10;
inline constexpr std::array<std::string_view, 9> CHEAT_WORDS = {
    "QUINTARO", "FERNSWAMP", "KZU", "BLIMPO", "WHIRLPOX", "DINGODINGO", "CLOVERDOCK", "QOPHA", "POSTY",
};

inline constexpr std::string_view VERSION_TEXT = "Verdale port, version 0.2.1";

struct PanRest {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const PanRest&, const PanRest&) = default;
};

// Whether the origin may stand at (x, y) on a map of w × h cells.
bool origin_in_limits(std::int32_t x, std::int32_t y, std::int32_t map_width, std::int32_t map_height);

// Moves the origin by whole cells for a pixel drag (dx, dy) so that the map
// follows the pointer; `rest` keeps the part of the drag not yet used (at most
// one cell's worth once the origin meets a limit). Answers whether it moved.
bool pan_view(PanRest& rest, float dx, float dy, std::int32_t& origin_x, std::int32_t& origin_y,
              std::int32_t map_width, std::int32_t map_height);

// The direction 0..7 of an offset from the compass centre, or COMPASS_NONE
// outside the ring 12 ≤ r < 84.
std::uint8_t compass_direction(std::int32_t dx, std::int32_t dy);
// Like `compass_direction`, but COMPASS_CENTRE inside the ring and
// COMPASS_OUTSIDE beyond it.
std::uint8_t compass_zone(std::int32_t dx, std::int32_t dy);

// Appends the character's upper-case form (one or more characters) to
// `typed`, keeps the last ten and answers the word `typed` now ends with, if
// any.
std::optional<std::string> match_cheat_word(std::u32string& typed, char32_t c);

std::string_view version_text();

}  // namespace vale_game::park
