#pragma once
// The park's time in months and years, the weather each period brings, and
// the year end with its budget.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "vale_sim/types.hpp"

namespace vale_sim {

struct SimContext;

inline constexpr std::uint32_t STEPS_PER_MONTH = 4;
inline constexpr std::uint32_t STEPS_PER_YEAR = 48;
inline constexpr Money MAX_MONEY = 999999;

// How warm a climate is at the start and in the middle of the year.
struct ClimateRow {
    std::uint8_t start = 0;
    std::uint8_t middle = 0;
};
inline constexpr std::size_t CLIMATE_COUNT = 9;
inline constexpr std::array<ClimateRow, CLIMATE_COUNT> CLIMATE_TABLE = {{
    {115, 143}, {80, 140}, {80, 125}, {40, 130}, {30, 120}, {30, 134}, {60, 145}, {20, 120}, {80, 137},
}};

// None for a climate outside the table.
std::optional<ClimateRow> climate_row(std::uint8_t climate);

// "May. '00": the month and the year of at least two digits.
std::string calendar_text(std::uint32_t step);

struct Season {
    std::uint32_t temperature = 0;
    Vegetation vegetation = Vegetation::Green;
    std::uint8_t cold_level = 0;  // 0..3
    friend bool operator==(const Season&, const Season&) = default;
};

// The weather of a calendar step; none for a climate outside the table.
std::optional<Season> season_at(std::uint32_t step, std::uint8_t climate);

// Sets the park's temperature, vegetation and cold level from its calendar
// and climate, and tells the screens when vegetation or cold level change.
void update_season(SimContext& ctx);

// The new year's budget (the grant and the visitors' income) and the money it
// brings.
void year_end(SimContext& ctx);

}  // namespace vale_sim
