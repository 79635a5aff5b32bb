/*
 * Plots the populations of the chosen species over a chosen number of years, and lets the player
 * pick the species for each slot from a pop-up list. The slots and the span are the inputs; names
 * and series are copies worked out from them by rebuild, so a change to either input must be
 * followed by a rebuild. A new slot choice goes to the world as a command, while the span is kept
 * in the game context, and open reads both back. Drawing works from the copies and puts all lines
 * on one common scale.
 */
#include "vale_game/pda/graphs.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "vale_game/pda/info_pages.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_game::pda {

namespace {

constexpr std::array<Rect, GRAPH_SLOTS> SLOT_BUTTONS = {{
    {106, 133, 129, 36}, {106, 176, 129, 35}, {106, 219, 129, 35}, {106, 262, 129, 35}, {106, 305, 129, 35}}};
constexpr std::array<std::int32_t, 5> SPAN_X = {270, 329, 387, 443, 497};
constexpr std::int32_t SPAN_Y = 367, SPAN_W = 39, SPAN_H = 23;
constexpr std::array<std::uint8_t, GRAPH_SLOTS> SERIES_COLOURS = {144, 146, 150, 43, 252};
// Covers columns 270 to 523 and rows 133 to 327, both ends included. The edge constants below
// repeat these numbers and must change with them.
constexpr Rect PLOT{270, 133, 254, 195};
constexpr std::int32_t PLOT_BOTTOM = 327, PLOT_TOP = 133, PLOT_RIGHT = 523, PLOT_HEIGHT = 194;
constexpr std::array<std::int32_t, 4> GRID_X = {320, 371, 421, 472};
// The value lines from the bottom up.
constexpr std::array<std::int32_t, 6> VALUE_LINES = {327, 288, 249, 210, 171, 133};
constexpr std::array<std::int32_t, 6> TIME_X = {240, 290, 341, 391, 442, 493};
constexpr Rect CHOOSER_RECT{235, 133, 160, 209};
constexpr Rect GRAPHS_PRINT{506, 76, 46, 37};
constexpr std::uint8_t GRID = 222, AXIS_TEXT = 55, PLOT_BACKGROUND = 0;

// An empty slot, or a type the catalog does not know, falls back to a numbered caption: index 2
// gives "Species 3".
std::string slot_caption(const PdaContext& ctx, std::optional<ObjectType> slot, std::size_t i) {
    if (slot)
        if (const auto* record = ctx.catalog().object_type(*slot)) return record->name;
    return fmt::format("Species {}", i + 1);
}

}  // namespace

// Rounds the largest value up to a whole multiple of 10, 100 or 1000, depending on its size: 37
// gives 40, 101 gives 200, 1001 gives 2000. Nothing to plot still gives 10, so the top is never 0.
GraphScale graph_scale(std::uint64_t m) {
    const std::uint64_t e = std::max<std::uint64_t>(m, 10);
    const std::uint64_t u = m <= 100 ? 10 : m <= 1000 ? 100 : 1000;
    const std::uint64_t top = u * (e / u + (e % u != 0 ? 1 : 0));
    return {top, top / 5};
}

// Labels run from the bottom up in fifths of the top: a top of 40 gives 0, 8, 16, 24, 32, 40.
// Their order matches VALUE_LINES.
std::array<std::string, 6> value_labels(const GraphScale& scale) {
    std::array<std::string, 6> out;
    for (std::uint64_t k = 0; k < 6; ++k) {
        // k * top cannot overflow: the top is at most a little above 2^32.
        out[k] = fmt::format("{}", k == 5 ? scale.top : k * scale.top / 5);
    }
    return out;
}

// Labels run from the oldest on the left to "Now" on the right, in step with TIME_X. Span 0 is
// labelled in months, and an index past the table is treated the same way. Other spans are cut
// into fifths, rounded down: 10 years would read 8, 6, 4, 2.
std::array<std::string, 6> time_labels(std::uint8_t span) {
    if (span == 0 || span >= SPAN_YEARS.size()) return {"12 Mo.|ago", "9", "7", "5", "3", "Now"};
    const std::uint32_t y = SPAN_YEARS[span];
    return {fmt::format("{} Yrs.|ago", y), fmt::format("{}", 4 * y / 5), fmt::format("{}", 3 * y / 5),
            fmt::format("{}", 2 * y / 5), fmt::format("{}", y / 5), "Now"};
}

// Point 0 is the newest and lies on the right edge at 523; point 49 lies on the left edge at 523 -
// 253 = 270. Point 1 is at 523 - 5 = 518.
std::int32_t graph_point_x(std::size_t j) { return PLOT_RIGHT - static_cast<std::int32_t>(253 * j / 49); }

// Scales the value to the 194 rows above the bottom line. With a top of 40, a value of 20 gives a
// height of 97 and so row 230, and 40 reaches row 133.
std::int32_t graph_point_y(std::uint64_t value, std::uint64_t top) {
    // Keeps the division below from dividing by zero when the caller passes a top of 0.
    const std::uint64_t t = std::max<std::uint64_t>(top, 1);
    // Plotted values are 32-bit, so the product stays far inside 64 bits.
    const std::uint64_t height = std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()) * PLOT_HEIGHT / t;
    if (height > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return PLOT_TOP;
    const std::int64_t y = std::int64_t{PLOT_BOTTOM} - static_cast<std::int64_t>(height);
    return y < std::numeric_limits<std::int32_t>::min() ? PLOT_TOP : static_cast<std::int32_t>(y);
}

// Walks from one end to the other with whole-number error steps (Bresenham's method), both ends
// included. From (0,0) to (2,1) it gives (0,0), (1,1), (2,1).
std::vector<std::array<std::int32_t, 2>> line_pixels(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    std::vector<std::array<std::int32_t, 2>> out;
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x0), dy = std::llabs(std::int64_t{y1} - y0);
    const std::int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    std::int64_t e = dx - dy;
    std::int32_t x = x0, y = y0;
    while (true) {
        out.push_back({x, y});
        if (x == x1 && y == y1) break;
        // Both tests use the error from before this step, so x and y may move together, which
        // makes a diagonal step.
        const std::int64_t e2 = 2 * e;
        if (e2 >= -dy) {
            e -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            e += dx;
            y += sy;
        }
    }
    return out;
}

GraphsPage GraphsPage::open(const PdaContext& ctx) {
    GraphsPage page;
    page.slots = ctx.world().graph_slots;
    // The span indexes SPAN_YEARS later on, so a stored value outside the table is replaced by 0
    // here.
    page.span = ctx.game.graph_span < SPAN_YEARS.size() ? ctx.game.graph_span : 0;
    page.rebuild(ctx);
    return page;
}

// Works out caption and series again for each slot from slots and span. An empty slot is marked as
// not present, which keeps it out of both the scale and the plot.
void GraphsPage::rebuild(const PdaContext& ctx) {
    for (std::size_t i = 0; i < GRAPH_SLOTS; ++i) {
        names[i] = slot_caption(ctx, slots[i], i);
        series[i].present = slots[i].has_value();
        series[i].values = slots[i] ? ctx.world().graph_series(ctx.catalog(), *slots[i], span) : vale_sim::GraphSeries{};
    }
}

// Takes the largest value over all present series, so that the lines can be compared with one
// another.
GraphScale GraphsPage::scale() const {
    std::uint64_t m = 0;
    for (const auto& s : series)
        if (s.present)
            for (const auto v : s.values) m = std::max<std::uint64_t>(m, v);
    return graph_scale(m);
}

// Offers the species that are available, are not people and have at least one non-zero value in
// the current span, so a choice always has something to show at that moment.
void GraphsPage::open_chooser(std::size_t slot, PdaContext& ctx) {
    ctx.play(pda_sound::TAB);
    SpeciesChooser c;
    c.slot = slot;
    for (const auto& e : collect_species_entries(ctx)) {
        if (!e.available || e.category == CATEGORY_PEOPLE) continue;
        const auto values = ctx.world().graph_series(ctx.catalog(), e.object_type, span);
        if (std::all_of(values.begin(), values.end(), [](std::uint32_t v) { return v == 0; })) continue;
        c.rows.push_back({e.name, e.object_type});
    }
    std::stable_sort(c.rows.begin(), c.rows.end(), [](const ChooserRow& a, const ChooserRow& b) { return a.name < b.name; });
    // Put in after the sort, so that it stays in row 0. Its empty value is what clears a slot.
    c.rows.insert(c.rows.begin(), ChooserRow{"(NONE)", std::nullopt});
    c.list = ScrollList::make(CHOOSER_RECT, 310, 311, 318, 93, 111, 0, true, 0, list_row_height(ctx.fonts));
    c.list.reset(c.rows.size());
    chooser = std::move(c);
}

void GraphsPage::choose(std::uint64_t row, PdaContext& ctx) {
    if (!chooser) return;
    // Slot and value are copied out first, because the reset destroys the chooser that holds them.
    const std::size_t slot = chooser->slot;
    // A row past the end counts as no species, just like "(NONE)".
    const std::optional<ObjectType> value = row < chooser->rows.size() ? chooser->rows[row].slot_value : std::nullopt;
    chooser.reset();
    ctx.play(pda_sound::GRAPH_CHOSEN);
    if (slot < GRAPH_SLOTS) slots[slot] = value;
    (void)pda_dispatch(ctx, vale_sim::cmd::SetGraphSlots{slots});
    rebuild(ctx);
}

// Completes a row press that was held until release. A press that turned into a drag scrolls the
// list and chooses nothing.
void GraphsPage::release(PdaContext& ctx) {
    if (!chooser) return;
    auto& list = chooser->list;
    // Read before end_press, which closes the press that these values describe.
    const bool row_press = list.press == PRESS_ROW && !list.dragging;
    const std::uint64_t row = list.press_row;
    list.end_press();
    if (row_press) choose(row, ctx);
}

// An open chooser gets the press first. What it does not take, and what lies outside its
// rectangle, goes on to the page below, so another slot button can be pressed while the list is
// open.
PdaAction GraphsPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    if (chooser) {
        const auto hit = chooser->list.press_at(x, y, ctx.game.time_ms, ctx.game.touch, true);
        if (hit.code == ListPressCode::Row) {
            choose(hit.row, ctx);
            return PdaAction::nothing();
        }
        if (hit.code == ListPressCode::Consumed || inside(CHOOSER_RECT, x, y)) return PdaAction::nothing();
    }
    if (inside(BACK_TO_PARK_INFO, x, y)) {
        ctx.play(pda_sound::BACK_TO_PARK_INFO);
        return PdaAction::open_page(page_kind::PARK_INFO);
    }
    if (inside(GRAPHS_PRINT, x, y)) {
        chooser.reset();
        return PdaAction::print("Population Graphs");
    }
    for (std::size_t i = 0; i < GRAPH_SLOTS; ++i) {
        const Rect& b = SLOT_BUTTONS[i];
        // The far ends are passed as width - 1 and height - 1 because within includes them.
        if (within(x, y, b.x, b.x + b.width - 1, b.y, b.y + b.height - 1)) {
            open_chooser(i, ctx);
            return PdaAction::nothing();
        }
    }
    for (std::uint8_t s = 0; s < SPAN_X.size(); ++s) {
        if (!inside({SPAN_X[s], SPAN_Y, SPAN_W, SPAN_H}, x, y)) continue;
        ctx.play(pda_sound::GRAPH_SPAN);
        span = s;
        // Kept in the game context as well, so that the page opens with the same span next time.
        ctx.game.graph_span = s;
        rebuild(ctx);
        return PdaAction::nothing();
    }
    return PdaAction::nothing();
}

void GraphsPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    using ui8::ALIGN_CENTRE;
    draw_bitmap(frame, ctx, 315, 69, 59);
    draw_box(frame, ctx, {69, 74, 502, 15}, "Population Graphs", 3, 223, ALIGN_CENTRE);
    draw_box(frame, ctx, {86, 102, 149, 31}, "Select the species to graph:", 0, 138, ui8::ALIGN_START,
             ui8::ALIGN_START, true, -3);
    draw_box(frame, ctx, {139, 358, 230, 41}, "Select the number|of years to graph:", 0, 138, ui8::ALIGN_START,
             ui8::ALIGN_START, true, -3);
    for (std::size_t i = 0; i < GRAPH_SLOTS; ++i)
        draw_box(frame, ctx, SLOT_BUTTONS[i], names[i], 0, 0, ALIGN_CENTRE, ALIGN_CENTRE, true);
    for (std::size_t s = 0; s < SPAN_X.size(); ++s) {
        if (s == span) draw_bitmap(frame, ctx, 329, SPAN_X[s] + 3, 369);
        draw_box(frame, ctx, {SPAN_X[s], SPAN_Y, SPAN_W, SPAN_H}, fmt::format("{}", SPAN_YEARS[s]), 0, 0, ALIGN_CENTRE,
                 ALIGN_CENTRE);
    }
    frame.fill_rect(PLOT.x, PLOT.y, static_cast<std::uint32_t>(PLOT.width), static_cast<std::uint32_t>(PLOT.height),
                    PLOT_BACKGROUND);
    // The grid goes down before the series, so the species lines run over it.
    for (const auto gx : GRID_X)
        for (std::int32_t gy = PLOT_TOP; gy <= PLOT_BOTTOM; ++gy) frame.set_pixel(gx, gy, GRID);
    for (std::size_t k = 1; k < 5; ++k)
        for (std::int32_t gx = PLOT.x; gx <= PLOT_RIGHT; ++gx) frame.set_pixel(gx, VALUE_LINES[k], GRID);
    const GraphScale sc = scale();
    const auto values = value_labels(sc);
    const std::int32_t h = ctx.fonts.line_height(0);
    for (std::size_t k = 0; k < 6; ++k)
        draw_box(frame, ctx, {250, VALUE_LINES[k] - h / 2, 18, h}, values[k], 0, AXIS_TEXT, ui8::ALIGN_END);
    const auto times = time_labels(span);
    for (std::size_t k = 0; k < 6; ++k)
        draw_box(frame, ctx, {TIME_X[k], 330, 60, 12}, times[k], 0, AXIS_TEXT, ALIGN_CENTRE, ui8::ALIGN_START, true, -3);
    for (std::size_t i = 0; i < GRAPH_SLOTS; ++i) {
        if (!series[i].present) continue;
        // Joins each point to the next one, so the loop stops one short of the end. Where lines
        // cross, the later slot is on top.
        for (std::size_t j = 0; j + 1 < series[i].values.size(); ++j) {
            const auto pixels = line_pixels(graph_point_x(j), graph_point_y(series[i].values[j], sc.top),
                                            graph_point_x(j + 1), graph_point_y(series[i].values[j + 1], sc.top));
            for (const auto& [px, py] : pixels) frame.set_pixel(px, py, SERIES_COLOURS[i]);
        }
    }
    // Drawn last, so that the open list covers the plot.
    if (chooser) {
        const auto [px, py] = ctx.game.pointer;
        const auto& rows = chooser->rows;
        chooser->list.draw(frame, ctx, px, py, [&](FrameBuffer& f, std::uint64_t r, Rect slot, std::uint8_t colour) {
            ui8::draw_text_clipped(f, ctx.fonts, 0, slot.x + 8, slot.y, rows[r].name, colour, slot_end(slot));
        });
    }
}

std::optional<PdaTooltip> GraphsPage::hover(std::int32_t x, std::int32_t y) const {
    if (x < 87) return std::nullopt;
    if (inside(BACK_TO_PARK_INFO, x, y)) return PdaTooltip{"Back to Park Info", BACK_TO_PARK_INFO, 720, false};
    if (inside(GRAPHS_PRINT, x, y)) return PdaTooltip{"Print Population Graph", GRAPHS_PRINT, 721, false};
    return std::nullopt;
}

}  // namespace vale_game::pda
