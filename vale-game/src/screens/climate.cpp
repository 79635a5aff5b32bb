/*
 * Draws the rain and temperature chart of a climate and finds which climate lies under a point of
 * the region map. The bar functions turn table values into rows relative to an unshifted chart,
 * and the drawing code adds the caller's offset to bars, pictures and texts alike. Picking works
 * the other way: a screen point becomes a pixel of the map picture, and that pixel's palette index
 * is looked up among the climates.
 */
#include "vale_game/screens/climate.hpp"

#include <string>

#include <fmt/format.h>

#include "vale_game/ui8/text.hpp"
#include "vale_render/spans.hpp"

namespace vale_game::screens {

namespace {

// Texts centred on a row are drawn half a line higher.
std::int32_t centred_top(const ui8::BitmapFonts& fonts, std::int32_t y) {
    return y - fonts.line_height(CHART_FONT) / 2;
}

void draw_text_at(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, std::int32_t x, std::int32_t y,
                  std::string_view text) {
    ui8::draw_text(frame, fonts, CHART_FONT, x, y, text, 0);
}

void draw_centred_on_x(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, std::int32_t x, std::int32_t y,
                       std::string_view text) {
    draw_text_at(frame, fonts, x - ui8::text_width(fonts, CHART_FONT, text) / 2, y, text);
}

void fill_rows(vale_render::FrameBuffer& frame, std::int32_t x, std::int32_t width, BarRows rows, std::int32_t dy,
               std::uint8_t colour) {
    // An empty or reversed span must stop here, because a negative height cast to unsigned would
    // become a huge one.
    if (rows.bottom <= rows.top) return;
    frame.fill_rect(x, rows.top + dy, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows.bottom - rows.top),
                    colour);
}

}  // namespace

// Integer scaling in which 60 units of rain fill 66 rows, so 30 gives 33 and 50 gives 55.
std::int32_t rain_bar_height(std::uint8_t rain) { return 66 * std::int32_t{rain} / 60; }

std::int32_t temperature_row(std::uint8_t stored) {
    // Stored values below 20 (colder than −30 °F) never occur in the table;
    // the floor keeps them below the base row all the same.
    const std::int32_t scaled = 66 * (std::int32_t{stored} - 20);
    // Division rounds toward zero, so negative values need their own branch to round down: 85
    // gives 4290 / 130 = 33 rows above the base, while 19 gives -66, floored to -1, one row below
    // it.
    const std::int32_t floored = scaled >= 0 ? scaled / 130 : -((-scaled + 129) / 130);
    return CHART_BASE_ROW - floored;
}

BarRows rain_bar_rows(std::uint8_t climate) {
    const std::int32_t h = rain_bar_height(CLIMATES.at(climate).rain);
    return {CHART_BASE_ROW - h, CHART_BASE_ROW};
}

BarRows temperature_bar_rows(std::uint8_t climate) {
    const auto& c = CLIMATES.at(climate);
    // Rows grow downward, so the high temperature is the top of the bar and the low one its
    // bottom.
    return {temperature_row(c.high), temperature_row(c.low)};
}

std::uint8_t climate_of_region_index(std::uint8_t index) {
    for (std::uint8_t c = 0; c < CLIMATE_COUNT; ++c) {
        if (REGION_MAP_INDEXES[c] == index) return c;
    }
    return NO_CLIMATE;
}

void draw_climate_chart(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, const game_data::GameData& data,
                        std::uint8_t climate, std::int32_t dx, std::int32_t dy) {
    // This check comes before the bar functions, whose at() would throw for an index outside the
    // table.
    if (climate >= CLIMATE_COUNT) return;
    const auto& c = CLIMATES[climate];
    vale_render::blit_stored(frame, data, RAIN_FRAME_SPRITE, dx + 510, dy + 198);
    vale_render::blit_stored(frame, data, TEMPERATURE_FRAME_SPRITE, dx + 536, dy + 198);

    const BarRows rain = rain_bar_rows(climate);
    fill_rows(frame, dx + 514, 14, rain, dy, RAIN_COLOUR);
    const BarRows temperature = temperature_bar_rows(climate);
    fill_rows(frame, dx + 540, 7, temperature, dy, TEMPERATURE_COLOUR);

    const std::string rain_text = fmt::format("{}", c.rain);
    // Subtracting the text width right-aligns the number against the chart's left side, level with
    // the top of the bar.
    draw_text_at(frame, fonts, dx + 505 - ui8::text_width(fonts, CHART_FONT, rain_text), centred_top(fonts, dy + rain.top),
                 rain_text);
    const auto degrees = [](std::uint8_t stored) { return fmt::format("{}", std::int32_t{stored} - TEMPERATURE_BIAS); };
    draw_text_at(frame, fonts, dx + 555, centred_top(fonts, dy + temperature.top), degrees(c.high));
    draw_text_at(frame, fonts, dx + 555, centred_top(fonts, dy + temperature.bottom), degrees(c.low));

    draw_centred_on_x(frame, fonts, dx + 517, dy + 182, "Rain");
    draw_centred_on_x(frame, fonts, dx + 552, dy + 182, "Temp");
    draw_centred_on_x(frame, fonts, dx + 517, dy + 276, "in/yr");
    draw_centred_on_x(frame, fonts, dx + 544, dy + 276, "\u00B0F");
}

std::uint8_t climate_at_map_point(const game_data::GameData& data, std::int32_t ox, std::int32_t oy, std::int32_t x,
                                  std::int32_t y) {
    const auto* map = data.sprite(REGION_MAP_SPRITE);
    if (!map) return NO_CLIMATE;
    // 64-bit arithmetic keeps extreme coordinates from overflowing, and negative results are
    // rejected before the casts to size_t below.
    const std::int64_t u = std::int64_t{x} - (std::int64_t{ox} + map->x_offset);
    const std::int64_t v = std::int64_t{y} - (std::int64_t{oy} + map->y_offset);
    if (u < 0 || v < 0 || u >= map->width || v >= map->height) return NO_CLIMATE;
    const auto at = static_cast<std::size_t>(v) * map->width + static_cast<std::size_t>(u);
    // A picture whose pixels or mask fall short of its size picks nothing there.
    if (at >= map->mask.size() || at >= map->pixels.size() || map->mask[at] == 0) return NO_CLIMATE;
    return climate_of_region_index(map->pixels[at]);
}

}  // namespace vale_game::screens
