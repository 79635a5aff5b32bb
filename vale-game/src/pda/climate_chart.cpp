/*
 * Draws a small chart with one bar for a climate's rain and one for its temperature range, and
 * works out which climate a point on a region map belongs to. The chart turns stored bytes into
 * bar heights and rows counted from BASE_ROW, and the labels use the same rows, so text and bars
 * stay level with each other. The caller's dx and dy shift the finished layout as a whole. The map
 * lookup is separate: it reads the map sprite's own pixels and matches their colour against a
 * fixed table.
 */
#include "vale_game/pda/climate_chart.hpp"

#include <fmt/format.h>

#include "vale_game/ui8/text.hpp"
#include "vale_render/blit.hpp"

namespace vale_game::pda {

namespace {

constexpr std::uint8_t CHART_FONT = 7, CHART_INK = 0, RAIN_COLOUR = 210, TEMPERATURE_COLOUR = 144;
constexpr std::int32_t BASE_ROW = 268;

void blit(vale_render::FrameBuffer& frame, const game_data::GameData& data, std::uint32_t id, std::int32_t x,
          std::int32_t y) {
    if (const auto* sprite = data.sprite(id)) vale_render::blit_sprite(frame, *sprite, x, y, {});
}

// Columns x0..x1 and rows top..bottom, the far ends excluded as the bars' sizes count them.
void fill_rows(vale_render::FrameBuffer& frame, std::int32_t x0, std::int32_t x1, std::int32_t top, std::int32_t bottom,
               std::uint8_t colour) {
    // An empty or reversed span draws nothing. Without this test a negative size would turn into a
    // huge unsigned one in the casts below.
    if (bottom <= top || x1 <= x0) return;
    frame.fill_rect(x0, top, static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(bottom - top), colour);
}

// Gives the top row at which text of the chart font has its middle on row y. With no such font, y
// comes back unchanged.
std::int32_t centred_top(const ui8::BitmapFonts& fonts, std::int32_t y) {
    const auto* font = fonts.get(CHART_FONT);
    return font ? y - (font->ascent + font->descent) / 2 : y;
}

void text_centred_x(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, std::int32_t cx, std::int32_t y,
                    std::string_view text) {
    ui8::draw_text(frame, fonts, CHART_FONT, cx - ui8::text_width(fonts, CHART_FONT, text) / 2, y, text, CHART_INK);
}

// A climate's byte keeps temperatures 50 degrees up, so that -30 fits.
std::string degrees(std::uint8_t stored) { return fmt::format("{}", static_cast<int>(stored) - 50); }

// The index of a colour is the climate number that climate_at_map_point returns, so the order here
// must not change.
constexpr std::uint8_t REGION_COLOURS[9] = {42, 32, 218, 37, 124, 46, 133, 41, 156};

}  // namespace

// 60 units of rain make 66 pixels, and the division rounds down: 30 gives 33, 0 gives no bar.
std::int32_t rain_bar_height(std::uint8_t rain) { return 66 * rain / 60; }

// Warmer means higher up, so a smaller row. A stored 20 (-30 degrees) sits on row 268, and a
// stored 150 (100 degrees) on 268 - 66 = 202.
std::int32_t temperature_row(std::uint8_t stored) { return BASE_ROW - 66 * (static_cast<std::int32_t>(stored) - 20) / 130; }

void draw_climate_chart(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, const game_data::GameData& data,
                        std::uint8_t climate, std::int32_t dx, std::int32_t dy) {
    if (climate >= CLIMATES.size()) return;
    const ClimateInfo& c = CLIMATES[climate];
    blit(frame, data, 88, dx + 510, dy + 198);
    blit(frame, data, 89, dx + 536, dy + 198);
    const std::int32_t h = rain_bar_height(c.rain);
    fill_rows(frame, dx + 514, dx + 528, dy + BASE_ROW - h, dy + BASE_ROW, RAIN_COLOUR);
    const std::int32_t high = temperature_row(c.stored_high), low = temperature_row(c.stored_low);
    // The warmer end has the smaller row and so is the top of the bar. If both ends fall on the
    // same row, no bar is drawn.
    fill_rows(frame, dx + 540, dx + 547, dy + high, dy + low, TEMPERATURE_COLOUR);
    const std::string rain = fmt::format("{}", c.rain);
    ui8::draw_text(frame, fonts, CHART_FONT, dx + 505 - ui8::text_width(fonts, CHART_FONT, rain),
                   centred_top(fonts, dy + BASE_ROW - h), rain, CHART_INK);
    ui8::draw_text(frame, fonts, CHART_FONT, dx + 555, centred_top(fonts, dy + high), degrees(c.stored_high), CHART_INK);
    ui8::draw_text(frame, fonts, CHART_FONT, dx + 555, centred_top(fonts, dy + low), degrees(c.stored_low), CHART_INK);
    text_centred_x(frame, fonts, dx + 517, dy + 182, "Rain");
    text_centred_x(frame, fonts, dx + 552, dy + 182, "Temp");
    text_centred_x(frame, fonts, dx + 517, dy + 276, "in/yr");
    text_centred_x(frame, fonts, dx + 544, dy + 276, "\u00b0F");
}

std::uint8_t climate_at_map_point(const game_data::GameData& data, std::int32_t ox, std::int32_t oy, std::int32_t x,
                                  std::int32_t y) {
    const auto* map = data.sprite(CLIMATE_REGION_MAP);
    if (!map) return NO_CLIMATE;
    // Takes the point into the sprite's own pixels, in 64 bits so that extreme positions cannot
    // overflow the sums.
    const std::int64_t u = std::int64_t{x} - (std::int64_t{ox} + map->x_offset);
    const std::int64_t v = std::int64_t{y} - (std::int64_t{oy} + map->y_offset);
    if (u < 0 || v < 0 || u >= map->width || v >= map->height) return NO_CLIMATE;
    const std::size_t at = static_cast<std::size_t>(v) * map->width + static_cast<std::size_t>(u);
    // A zero mask marks a pixel outside the drawn shape. Both arrays are checked for length before
    // they are read.
    if (at >= map->mask.size() || at >= map->pixels.size() || map->mask[at] == 0) return NO_CLIMATE;
    for (std::uint8_t c = 0; c < 9; ++c)
        if (REGION_COLOURS[c] == map->pixels[at]) return c;
    return NO_CLIMATE;
}

}  // namespace vale_game::pda
