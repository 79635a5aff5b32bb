// The climate chart's bars and numbers and the region picking on the world
// map, on the sample game's pictures.

#include <gtest/gtest.h>

#include <string>

#include "common/frame_probe.hpp"
#include "common/synthetic_font.hpp"
#include "vale_game/screens/climate.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace vale_game::screens;
using vale_render::FrameBuffer;
using vale_test_ui::pixel;

namespace {

const game_data::GameData& sample_data() { return *vale_test::shared_sample_game().store; }

}  // namespace

TEST(ClimateChart, BarRowsByClimate) {
    struct Case {
        std::uint8_t climate;
        BarRows rain, temperature;
    };
    const Case cases[] = {
        {6, {257, 268}, {205, 248}},  // Arid: 11 pixels of rain
        {0, {202, 268}, {206, 220}},  // Tropical: the full 66 pixels
        {7, {246, 268}, {218, 268}},  // Mountain: −30 °F on the base row
        {3, {230, 268}, {213, 258}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(CLIMATES[c.climate].name));
        EXPECT_EQ(rain_bar_rows(c.climate), c.rain);
        EXPECT_EQ(temperature_bar_rows(c.climate), c.temperature);
    }
    EXPECT_EQ(temperature_row(20), 268);
    EXPECT_EQ(temperature_row(150), 202);
}

TEST(ClimateChart, BarsCoverRowsFromTheHighEndUpToButNotIncludingTheLowEnd) {
    FrameBuffer frame(640, 480);
    draw_climate_chart(frame, vale_test_ui::real_fonts(), sample_data(), 6, 0, 0);
    // Arid's temperature bar: rows 205 … 247 of columns 540 … 546.
    for (std::int32_t y = 200; y < 252; ++y) {
        const bool in_bar = y >= 205 && y < 248;
        EXPECT_EQ(pixel(frame, 540, y) == TEMPERATURE_COLOUR, in_bar) << "row " << y;
        EXPECT_EQ(pixel(frame, 546, y) == TEMPERATURE_COLOUR, in_bar) << "row " << y;
    }
    EXPECT_NE(pixel(frame, 539, 230), TEMPERATURE_COLOUR);
    EXPECT_NE(pixel(frame, 547, 230), TEMPERATURE_COLOUR);
    // Its rain bar: rows 257 … 267, columns 514 … 527.
    EXPECT_EQ(vale_test_ui::ink_box(frame, RAIN_COLOUR), (vale_render::Rect{514, 257, 14, 11}));
}

TEST(ClimateChart, OffsetMovesEverythingAndTheFrameClipsIt) {
    const auto& fonts = vale_test_ui::real_fonts();
    FrameBuffer at_origin(640, 480), moved(640, 480);
    draw_climate_chart(at_origin, fonts, sample_data(), 0, 0, 0);
    draw_climate_chart(moved, fonts, sample_data(), 0, -100, 20);
    for (std::int32_t y = 150; y < 300; ++y) {
        for (std::int32_t x = 490; x < 600; ++x) ASSERT_EQ(pixel(moved, x - 100, y + 20), pixel(at_origin, x, y));
    }
    // Far off the frame nothing is drawn and nothing breaks.
    FrameBuffer off(640, 480);
    draw_climate_chart(off, fonts, sample_data(), 0, 400, 300);
    draw_climate_chart(off, fonts, sample_data(), 9, 0, 0);
    EXPECT_EQ(vale_test_ui::count_colour(off, 0), 640u * 480u);
}

TEST(ClimateChart, NumbersSitAtTheBarEnds) {
    const auto& fonts = vale_test_ui::real_fonts();
    const std::int32_t half = fonts.line_height(CHART_FONT) / 2;
    // Mountain: the lowest temperature prints with its minus sign, centred on
    // the base row, its left edge at 555; the rain number ends at 505.
    const std::int32_t rain_width = vale_game::ui8::text_width(fonts, CHART_FONT, "20");
    // Compare only the ink the expected texts put down (colour 0 on a frame
    // cleared to 255).
    FrameBuffer ink(640, 480);
    ink.fill_rect(0, 0, 640, 480, 255);
    draw_climate_chart(ink, fonts, sample_data(), 7, 0, 0);
    FrameBuffer marks(640, 480);
    marks.fill_rect(0, 0, 640, 480, 255);
    vale_game::ui8::draw_text(marks, fonts, CHART_FONT, 555, 268 - half, "-30", 0);
    vale_game::ui8::draw_text(marks, fonts, CHART_FONT, 555, 218 - half, "70", 0);
    vale_game::ui8::draw_text(marks, fonts, CHART_FONT, 505 - rain_width, 246 - half, "20", 0);
    std::size_t inked = 0;
    for (std::size_t i = 0; i < marks.pixels.size(); ++i) {
        if (marks.pixels[i] != 0) continue;
        ++inked;
        ASSERT_EQ(ink.pixels[i], 0) << "pixel " << i % 640 << ", " << i / 640;
    }
    EXPECT_GT(inked, 20u);
}

TEST(ClimateMap, RegionIndexesNameTheClimates) {
    for (std::uint8_t c = 0; c < CLIMATE_COUNT; ++c) {
        EXPECT_EQ(climate_of_region_index(vale_test::sample::REGION_ENTRIES[c]), c);
    }
    for (const std::uint8_t other : {0, 43, 255, 33, 217}) EXPECT_EQ(climate_of_region_index(other), NO_CLIMATE);
}

TEST(ClimateMap, PicksTheRegionUnderThePoint) {
    const auto& data = sample_data();
    const auto origin = vale_test::sample::LOCATION_MAP_ORIGIN;
    for (std::uint8_t c = 0; c < CLIMATE_COUNT; ++c) {
        const auto centre = vale_test::sample::CLIMATE_NAME_CENTRES[c];
        EXPECT_EQ(climate_at_map_point(data, origin.x, origin.y, centre.x, centre.y), c) << int(c);
        EXPECT_EQ(CLIMATES[c].name_x, centre.x);
        EXPECT_EQ(CLIMATES[c].name_y, centre.y);
    }
    const auto* map = data.sprite(REGION_MAP_SPRITE);
    ASSERT_NE(map, nullptr);
    // A row of the map with land at its left edge: one pixel left of the
    // origin is off the map even though the row is inside it.
    for (std::int32_t v = 0; v < map->height; ++v) {
        if (!map->opaque(0, static_cast<std::size_t>(v))) continue;
        const std::int32_t y = origin.y + map->y_offset + v, x = origin.x + map->x_offset;
        EXPECT_NE(climate_at_map_point(data, origin.x, origin.y, x, y), NO_CLIMATE);
        EXPECT_EQ(climate_at_map_point(data, origin.x, origin.y, x - 1, y), NO_CLIMATE);
        break;
    }
    // The sea is transparent on the region map.
    bool found_sea = false;
    for (std::size_t i = 0; i < map->mask.size() && !found_sea; ++i) {
        if (map->mask[i] != 0) continue;
        found_sea = true;
        const auto u = static_cast<std::int32_t>(i % map->width), v = static_cast<std::int32_t>(i / map->width);
        EXPECT_EQ(climate_at_map_point(data, origin.x, origin.y, origin.x + map->x_offset + u, origin.y + map->y_offset + v),
                  NO_CLIMATE);
    }
    EXPECT_TRUE(found_sea);
    // Below and right of the map.
    EXPECT_EQ(climate_at_map_point(data, origin.x, origin.y, origin.x + map->x_offset + map->width, origin.y + 10),
              NO_CLIMATE);
    EXPECT_EQ(climate_at_map_point(data, origin.x, origin.y, origin.x + 10, origin.y + map->y_offset + map->height),
              NO_CLIMATE);
}
