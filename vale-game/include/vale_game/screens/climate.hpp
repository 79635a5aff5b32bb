#pragma once
// The nine climates as the interface shows them: their names, yearly rain and
// temperature range, and where the location screen prints each name on its
// world map. `draw_climate_chart` draws the small rain and temperature bars
// beside a world map; `climate_at_map_point` finds the climate under a point
// by sampling the hidden region map, whose palette index names the climate.
// Both the new game's location screen and the computer's change-location
// page use them. The simulation keeps its own climate figures; this table is
// the interface's only.

#include <array>
#include <cstdint>
#include <string_view>

#include "game_data/store.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::screens {

inline constexpr std::uint8_t CLIMATE_COUNT = 9;
inline constexpr std::uint8_t NO_CLIMATE = 255;
// Temperatures are kept as unsigned bytes with this added.
inline constexpr std::uint8_t TEMPERATURE_BIAS = 50;

struct ClimateInfo {
    std::string_view name;
    // Inches a year.
    std::uint8_t rain;
    // Stored temperatures (°F + 50).
    std::uint8_t low, high;
    // The centre of the name on the location screen's map.
    std::int32_t name_x, name_y;
};

inline constexpr std::array<ClimateInfo, CLIMATE_COUNT> CLIMATES{{
    {"Tropical", 60, 65 + 50, 93 + 50, 450, 375},
    {"Subtropical", 45, 30 + 50, 90 + 50, 380, 275},
    {"Maritime", 60, 30 + 50, 75 + 50, 140, 125},
    {"Continental Warm", 35, -10 + 50, 80 + 50, 380, 205},
    {"Continental Cool", 30, -20 + 50, 70 + 50, 400, 155},
    {"Semi-Arid", 25, -20 + 50, 84 + 50, 270, 265},
    {"Arid", 10, 10 + 50, 95 + 50, 210, 295},
    {"Mountain", 20, -30 + 50, 70 + 50, 180, 135},
    {"Mediterranean", 20, 30 + 50, 87 + 50, 170, 255},
}};

// The hidden region map, sampled and never drawn, and its index of each
// climate, by climate.
inline constexpr std::uint32_t REGION_MAP_SPRITE = 344;
inline constexpr std::array<std::uint8_t, CLIMATE_COUNT> REGION_MAP_INDEXES{42, 32, 218, 37, 124, 46, 133, 41, 156};

// The chart's pieces, before the drawing offset.
inline constexpr std::uint32_t RAIN_FRAME_SPRITE = 88, TEMPERATURE_FRAME_SPRITE = 89;
inline constexpr std::int32_t CHART_BASE_ROW = 268;
inline constexpr std::uint8_t CHART_FONT = 7;
inline constexpr std::uint8_t RAIN_COLOUR = 210, TEMPERATURE_COLOUR = 144;

// Rows [top, bottom) of a bar: from the high end down to, not including, the
// low end.
struct BarRows {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const BarRows&, const BarRows&) = default;
};

// ⌊66 × rain / 60⌋ pixels.
std::int32_t rain_bar_height(std::uint8_t rain);
// The chart row of a stored temperature: −30 °F on the base row, about 2 °F a
// pixel above it.
std::int32_t temperature_row(std::uint8_t stored);
BarRows rain_bar_rows(std::uint8_t climate);
BarRows temperature_bar_rows(std::uint8_t climate);

// The climate whose region map index this is, else NO_CLIMATE.
std::uint8_t climate_of_region_index(std::uint8_t index);

// Draws the chart of a climate (0..8; anything else draws nothing) moved by
// (dx, dy). Missing frame sprites are left out.
void draw_climate_chart(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, const game_data::GameData& data,
                        std::uint8_t climate, std::int32_t dx, std::int32_t dy);
inline void draw_climate_chart(vale_render::FrameBuffer& frame, const common::GameContext& ctx, std::uint8_t climate,
                               std::int32_t dx, std::int32_t dy) {
    draw_climate_chart(frame, ctx.fonts, *ctx.data, climate, dx, dy);
}

// The climate under (x, y) on a world map drawn at (ox, oy), or NO_CLIMATE off
// the region map, on a transparent pixel or on an index that names none.
std::uint8_t climate_at_map_point(const game_data::GameData& data, std::int32_t ox, std::int32_t oy, std::int32_t x,
                                  std::int32_t y);

}  // namespace vale_game::screens
