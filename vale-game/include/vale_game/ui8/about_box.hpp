#pragma once
// The About box: a 640 × 480 page with a picture, a window in which the
// credits scroll upward without end, fading toward both ends of the window,
// and an "OK" label. The park view holds it while it is open, scrolls it in
// its update and closes it on a press on the "OK" area or with Escape.

#include <cstdint>
#include <string>
#include <vector>

#include "game_data/store.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::ui8 {

inline constexpr std::uint32_t ABOUT_PICTURE_SPRITE = 348;
inline constexpr std::int32_t ABOUT_PICTURE_X = 80;
inline constexpr std::int32_t ABOUT_PICTURE_Y = 57;
// The credits window, in page coordinates; its bottom edge is at 337.
inline constexpr vale_render::Rect ABOUT_CREDITS_WINDOW = {319, 147, 233, 190};
inline constexpr std::uint8_t ABOUT_CREDITS_BACKGROUND = 181;
// Where a press closes the box.
inline constexpr vale_render::Rect ABOUT_OK_RECT = {157, 357, 67, 64};
// Credit colours by distance from the nearer end of the visible rows; rows
// further in are colour 21.
inline constexpr std::uint8_t ABOUT_FADE[] = {181, 179, 177, 205, 207};
inline constexpr std::uint8_t ABOUT_CREDITS_COLOUR = 21;
inline constexpr std::uint64_t ABOUT_STEP_MS = 100;
inline constexpr std::int32_t ABOUT_STEP_PIXELS = 2;

struct AboutRow {
    // Index into AboutBox::lines.
    std::size_t line = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const AboutRow&, const AboutRow&) = default;
};

struct AboutBox {
    // The credit lines; blank lines are kept as empty lines.
    std::vector<std::string> lines;
    // The line at the top of the window.
    std::size_t top_line = 0;
    // Pixels that the top line has already moved up out of the window.
    std::int32_t scroll_offset = 0;
    // Shell time of the next scroll step.
    std::uint64_t next_step_ms = 0;

    // Reads the credits (none when the game data lacks them or they do not
    // parse) and sets the first scroll step 100 ms ahead.
    static AboutBox open(const game_data::GameData& data, std::uint64_t now_ms);
    // Runs the scroll steps that are due: 2 pixels every 100 ms, starting
    // again with the first line after the last.
    void scroll(std::uint64_t now_ms, const BitmapFonts& fonts);
};

// The credit rows to write, in page coordinates, top to bottom; rows above
// the window are left out.
std::vector<AboutRow> about_rows(const AboutBox& box, const BitmapFonts& fonts);
// The page in 640 × 480 coordinates.
void draw_about_box(const AboutBox& box, vale_render::FrameBuffer& frame, const BitmapFonts& fonts,
                    const game_data::GameData& data);

}  // namespace vale_game::ui8
