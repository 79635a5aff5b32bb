#pragma once
// Three read-mostly pages: the Budget (the year's budget and the money in
// hand), Park Information (the ranger, the class and the park's climate, with
// the buttons to the graphs, the census and the change of location) and
// Change Park Location, where another climate is picked on the world map and,
// once confirmed, sent to the simulation. Budget and Park Information are
// snapshots of the moment their page opens.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_game/pda/common.hpp"

namespace vale_game::pda {

// A budget text and its place; the style chooses the font.
struct PageLabel {
    std::string text;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::uint8_t halign = 0;
    std::uint8_t style = 0;
    std::uint8_t colour = 0;
    std::uint8_t valign = 0;
    friend bool operator==(const PageLabel&, const PageLabel&) = default;
};

inline constexpr std::array<std::uint8_t, 18> LABEL_STYLE_FONTS = {0, 1, 1, 0, 8, 4, 2, 3, 1, 1, 1, 1, 1, 1, 4, 5, 9, 10};
std::uint8_t label_style_font(std::uint8_t style);

// Sums of money that hold at the ends of the 32-bit range.
vale_sim::Money saturating_sum(std::initializer_list<vale_sim::Money> amounts);

struct BudgetPage {
    std::vector<PageLabel> labels;

    static BudgetPage open(const PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
};

// Park Information's minimum temperature and rainfall of a climate (0..8).
struct ClimateFacts {
    std::string_view name;
    std::int32_t minimum_temperature;
    std::int32_t rainfall;
    std::int32_t label_x, label_y;
};
inline constexpr std::array<ClimateFacts, 9> CLIMATE_FACTS = {{
    {"Tropical", 65, 60, 449, 369},
    {"Subtropical", 30, 45, 379, 269},
    {"Maritime", 30, 60, 139, 119},
    {"Continental Warm", -10, 35, 379, 199},
    {"Continental Cool", -20, 30, 399, 149},
    {"Semi-Arid", -20, 25, 269, 259},
    {"Arid", 10, 10, 209, 289},
    {"Mountain", -30, 20, 179, 129},
    {"Mediterranean", 30, 20, 169, 249},
}};
inline constexpr std::array<std::string_view, 5> LEVEL_TITLES = {"Skink Class", "Duck Class", "Owl Class",
                                                                 "Wolf Class", "Elk Class"};

struct ParkInfoButton {
    const char* text;
    Rect rect;
    std::uint8_t page;
};
inline constexpr std::array<ParkInfoButton, 3> PARK_INFO_BUTTONS = {{
    {"  Population|  Graphs", {101, 298, 138, 66}, page_kind::GRAPHS},
    {"  Park|  Census", {262, 298, 112, 67}, page_kind::CENSUS},
    {"  Change|  Park|  Location", {395, 297, 139, 67}, page_kind::CHANGE_LOCATION},
}};

struct ParkInfoPage {
    std::string ranger_name;
    std::string level;
    std::string climate;
    std::string temperature;
    std::string rainfall;

    static ParkInfoPage open(const PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx) const;
};

struct ChangeLocationPage {
    bool confirming = false;
    std::uint8_t climate = 0;

    static ChangeLocationPage open(const PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;
};

// The "Back to Park Info" button of the pages reached from Park Information.
inline constexpr Rect BACK_TO_PARK_INFO{87, 355, 46, 37};

}  // namespace vale_game::pda
