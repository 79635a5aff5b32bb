/*
 * Turns the park's step count into a date text, a season and the yearly accounts. season_at
 * computes temperature, vegetation and cold level from the step and the climate's row without
 * touching the park; update_season stores that result and announces only what changed. year_end
 * closes the budget and pays out the year's income.
 */
#include "vale_sim/calendar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include <utility>  // before int.hpp, which uses std::cmp_less without it

#include "vale_base/int.hpp"
#include "vale_base/log.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {
namespace {

constexpr std::array<const char*, 12> MONTH_NAMES = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::uint32_t HALF_YEAR = STEPS_PER_YEAR / 2;

}  // namespace

std::optional<ClimateRow> climate_row(std::uint8_t climate) {
    if (climate >= CLIMATE_COUNT) return std::nullopt;
    return CLIMATE_TABLE[climate];
}

std::string calendar_text(std::uint32_t step) {
    // With 48 steps a year and 4 a month, step 53 is 5 steps into year 1, giving "Feb. '01".
    const std::uint32_t month = (step % STEPS_PER_YEAR) / STEPS_PER_MONTH;
    return fmt::format("{}. '{:02}", MONTH_NAMES[month], step / STEPS_PER_YEAR);
}

std::optional<Season> season_at(std::uint32_t step, std::uint8_t climate) {
    const auto row = climate_row(climate);
    if (!row) return std::nullopt;
    const std::uint32_t a = step % STEPS_PER_YEAR;
    // Time runs up to midyear and back down, so both halves share one slope. With 48 steps a year,
    // step 30 counts as 18.
    const std::uint32_t t = a < HALF_YEAR ? a : STEPS_PER_YEAR - a;
    const std::uint32_t s = row->start;
    // The sum is unsigned and needs a middle no lower than the start. A start of 40, a middle of
    // 100 and t 12 give 40 + 30 = 70.
    const std::uint32_t m = row->middle;
    Season season;
    // (m − s) × t / 24 by a reciprocal, exact for every t up to 24.
    season.temperature = s + (((m - s) * t * 10923u) >> 18);
    // The limits differ by half: a temperature of 85 is still winter on the way up but autumn on
    // the way down.
    if (a < HALF_YEAR) {
        season.vegetation = season.temperature < 91 ? Vegetation::Winter : Vegetation::Green;
    } else if (season.temperature < 80) {
        season.vegetation = Vegetation::Winter;
    } else if (season.temperature < 100) {
        season.vegetation = Vegetation::Autumn;
    } else {
        season.vegetation = Vegetation::Green;
    }
    // One level for every full 12 degrees below 82: 71 gives 0, 70 gives 1, 58 gives 2, and 46 or
    // less gives 3.
    const std::int32_t below = 82 - static_cast<std::int32_t>(season.temperature);
    season.cold_level = static_cast<std::uint8_t>(std::clamp(below / 12, 0, 3));
    return season;
}

void update_season(SimContext& ctx) {
    Park& park = ctx.world.park;
    const auto season = season_at(park.calendar.step, park.climate);
    if (!season) {
        // The senders keep the climate in range; a stray one must not read
        // past the table.
        vale_base::log_warn("vale_sim::calendar", "climate {} has no season; weather unchanged", park.climate);
        return;
    }
    park.temperature = season->temperature;
    if (season->vegetation != park.vegetation) {
        park.vegetation = season->vegetation;
        ctx.push(ev::VegetationChanged{season->vegetation});
    }
    if (season->cold_level != park.cold_level) {
        park.cold_level = season->cold_level;
        ctx.push(ev::ColdLevelChanged{season->cold_level});
    }
}

void year_end(SimContext& ctx) {
    Park& park = ctx.world.park;
    std::uint64_t visitors = 0;
    for (const auto& [id, creature] : park.creatures()) {
        if (creature.object_type == VISITOR_TYPE) ++visitors;
    }
    const auto counted = static_cast<std::uint32_t>(std::min<std::uint64_t>(visitors, std::numeric_limits<std::uint32_t>::max()));

    Budget budget;
    // Taken before the income is added, so it is the balance the year closed with.
    budget.balance_last_year = park.money;
    budget.tax_revenue = 5000 - 1000 * static_cast<Money>(park.difficulty);
    // The visitors' income is kept in 16 bits.
    budget.park_revenue = static_cast<Money>(vale_base::wrap_mul<std::uint32_t>(counted, 10u) & 0xFFFFu);
    // Replaces the whole budget, so fields not set here start the new year at their defaults.
    park.budget = budget;
    ctx.push(ev::YearEnd{budget});

    // Saturating sums keep a huge balance from wrapping before the cap is applied.
    Money money = vale_base::sat_add(vale_base::sat_add(park.money, budget.tax_revenue), budget.park_revenue);
    money = std::min(money, MAX_MONEY);
    if (money != park.money) {
        park.money = money;
        ctx.push(ev::MoneyChanged{money});
    }
}

}  // namespace vale_sim
