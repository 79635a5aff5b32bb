#pragma once
// The climate chart drawn beside the world map where a park's climate is
// chosen (a rain bar and a temperature range bar with their numbers), and the
// map's hit test, which finds the climate under a point by the colour of a
// hidden region map.

#include <array>
#include <cstdint>
#include <string_view>

#include "game_data/store.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::pda {

inline constexpr std::uint8_t NO_CLIMATE = 255;

struct ClimateInfo {
    std::string_view name;
    // Inches a year.
    std::uint8_t rain;
    // Degrees Fahrenheit with 50 added.
    std::uint8_t stored_low;
    std::uint8_t stored_high;
    // Where the location screen prints the name.
    std::int32_t name_x, name_y;
};
inline constexpr std::array<ClimateInfo, 9> CLIMATES = {{
    {"Tropical", 60, 115, 143, 450, 375},
    {"Subtropical", 45, 80, 140, 380, 275},
    {"Maritime", 60, 80, 125, 140, 125},
    {"Continental Warm", 35, 40, 130, 380, 205},
    {"Continental Cool", 30, 30, 120, 400, 155},
    {"Semi-Arid", 25, 30, 134, 270, 265},
    {"Arid", 10, 60, 145, 210, 295},
    {"Mountain", 20, 20, 120, 180, 135},
    {"Mediterranean", 20, 80, 137, 170, 255},
}};

inline constexpr std::uint32_t CLIMATE_REGION_MAP = 344;

// The height of the rain bar and the row of a stored temperature.
std::int32_t rain_bar_height(std::uint8_t rain);
std::int32_t temperature_row(std::uint8_t stored);

// Draws the chart of a climate (0..8) moved by (dx, dy); nothing for another index.
void draw_climate_chart(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts, const game_data::GameData& data,
                        std::uint8_t climate, std::int32_t dx, std::int32_t dy);
// The climate under a point of a map drawn at (ox, oy), or NO_CLIMATE.
std::uint8_t climate_at_map_point(const game_data::GameData& data, std::int32_t ox, std::int32_t oy, std::int32_t x,
                                  std::int32_t y);

}  // namespace vale_game::pda
