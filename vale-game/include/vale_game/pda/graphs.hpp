#pragma once
// The Population Graphs page: the population history of up to five species
// over 1, 5, 10, 50 or 100 years. Each of the five graph slots is filled from
// a species chooser; the slots live in the simulation (sent as one command),
// the span in the game context. The series are rebuilt whenever the calendar
// moves on while the page is open.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_game/pda/common.hpp"
#include "vale_game/pda/list.hpp"
#include "vale_sim/history.hpp"

namespace vale_game::pda {

inline constexpr std::size_t GRAPH_SLOTS = 5;
inline constexpr std::array<std::uint32_t, 5> SPAN_YEARS = {1, 5, 10, 50, 100};

struct GraphScale {
    // The top of the scale and the step between grid lines.
    std::uint64_t top = 10;
    std::uint64_t step = 2;
    friend bool operator==(const GraphScale&, const GraphScale&) = default;
};
// The scale for the largest value plotted.
GraphScale graph_scale(std::uint64_t largest);
// The six value labels, from the bottom line (0) to the top.
std::array<std::string, 6> value_labels(const GraphScale& scale);
// The six time labels from the oldest point to now.
std::array<std::string, 6> time_labels(std::uint8_t span);
// The x and y of point j (0 now .. 49 oldest) of a value.
std::int32_t graph_point_x(std::size_t j);
std::int32_t graph_point_y(std::uint64_t value, std::uint64_t top);
// The pixels of the straight line between two points, both ends included.
std::vector<std::array<std::int32_t, 2>> line_pixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

struct GraphSeriesSlot {
    bool present = false;
    vale_sim::GraphSeries values{};
};

struct ChooserRow {
    std::string name;
    std::optional<ObjectType> slot_value;
    friend bool operator==(const ChooserRow&, const ChooserRow&) = default;
};

struct SpeciesChooser {
    ScrollList list;
    std::vector<ChooserRow> rows;
    std::size_t slot = 0;
};

struct GraphsPage {
    std::optional<SpeciesChooser> chooser;
    std::array<std::string, GRAPH_SLOTS> names;
    std::array<GraphSeriesSlot, GRAPH_SLOTS> series;
    vale_sim::GraphSlots slots{};
    std::uint8_t span = 0;

    static GraphsPage open(const PdaContext& ctx);
    void rebuild(const PdaContext& ctx);
    void open_chooser(std::size_t slot, PdaContext& ctx);
    void choose(std::uint64_t row, PdaContext& ctx);
    // Ends the chooser's press and chooses a row pressed without a drag.
    void release(PdaContext& ctx);
    // The scale of what is plotted now.
    GraphScale scale() const;

    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;
};

}  // namespace vale_game::pda
