/*
 * Holds the helpers that the pages share: sending commands, centring the page, hit tests, drawing
 * shortcuts, text trimming, the species list and the row of category tabs. Drawing and lookups go
 * through PdaContext, which gives access to the game, the world, the catalog, the fonts and the
 * sprites. The species list is a fresh snapshot on each call, so a page that changes the world has
 * to collect it again to see the result. The tab functions share one set of layout constants,
 * which keeps the drawn tabs, their hit areas and their tooltips together.
 */
#include "vale_game/pda/common.hpp"

#include <algorithm>
#include <limits>

#include "../ui8/utf8.hpp"
#include "vale_game/common/services.hpp"
#include "vale_game/park/dispatch.hpp"
#include "vale_render/spans.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"

namespace vale_game::pda {

std::uint32_t PdaContext::next_random() const { return common::next_ui_random(game.ui_rng); }

std::vector<vale_sim::GameEvent> pda_dispatch(PdaContext& ctx, vale_sim::Command command) {
    return park::dispatch_request(ctx.game, std::move(command));
}

PageOffset page_offset(std::uint32_t width, std::uint32_t height) {
    // Half of the spare room on each side: 160 pixels to spare give an offset of 80. A screen
    // smaller than the page gives 0, since the unsigned subtraction would wrap round.
    auto half = [](std::uint32_t size, std::uint32_t page) {
        return size > page ? static_cast<std::int32_t>((size - page) / 2) : 0;
    };
    return {half(width, PAGE_WIDTH), half(height, PAGE_HEIGHT)};
}

PageOffset page_offset(const common::GameContext& game) {
    return page_offset(game.logical_size[0], game.logical_size[1]);
}

// The right and bottom edges are excluded. The sums are made in 64 bits so that a rectangle near
// the integer limit cannot wrap.
bool inside(Rect r, std::int32_t x, std::int32_t y) {
    return std::int64_t{x} >= r.x && std::int64_t{x} < std::int64_t{r.x} + r.width && std::int64_t{y} >= r.y &&
           std::int64_t{y} < std::int64_t{r.y} + r.height;
}

// Unlike inside, this counts both far ends as hits, so callers with a width pass x + width - 1.
bool within(std::int32_t x, std::int32_t y, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

ui8::Tooltip to_tooltip(const PdaTooltip& tip) { return {tip.text, tip.anchor, tip.above, false}; }

void draw_bitmap(FrameBuffer& frame, const PdaContext& ctx, std::uint32_t id, std::int32_t x, std::int32_t y) {
    vale_render::blit_stored(frame, ctx.data(), id, x, y);
}

std::array<std::int32_t, 2> bitmap_size(const PdaContext& ctx, std::uint32_t id) {
    const auto* sprite = ctx.data().sprite(id);
    if (!sprite) return {0, 0};
    return {static_cast<std::int32_t>(sprite->width), static_cast<std::int32_t>(sprite->height)};
}

void draw_box(FrameBuffer& frame, const PdaContext& ctx, Rect rect, std::string_view text, std::uint8_t font,
              std::uint8_t colour, std::uint8_t h_align, std::uint8_t v_align, bool wrap, std::int32_t line_spacing) {
    ui8::TextBox box{rect, std::string(text), line_spacing, colour, font, h_align, v_align, wrap};
    ui8::draw_text_block(box, frame, ctx.fonts);
}

// Steps by whole UTF-8 characters, so a cut does not fall within one. A text shorter than count
// comes back whole.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) (void)ui8::next_utf8(text, pos);
    return std::string(text.substr(0, pos));
}

std::string with_line_breaks(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\n', ui8::LINE_BREAK);
    return out;
}

// Turns a catalog category into its tab index by searching IDENTIFY_CATEGORIES. A category without
// a tab gives nullopt.
std::optional<std::uint8_t> pda_category(std::uint8_t object_category) {
    for (std::uint8_t c = 0; c < IDENTIFY_CATEGORIES.size(); ++c)
        if (IDENTIFY_CATEGORIES[c] == object_category) return c;
    return std::nullopt;
}

// Adds one entry per catalog record and leaves nothing out, so the entry of a type is always at
// index type - 1. The identify page relies on this; filtering is left to the callers.
std::vector<SpeciesEntry> collect_species_entries(const PdaContext& ctx) {
    const auto& catalog = ctx.catalog();
    const auto& world = ctx.world();
    std::vector<SpeciesEntry> out;
    out.reserve(catalog.records.size());
    // Types count from 1. The second limit keeps i + 1 within the range of ObjectType.
    for (std::size_t i = 0; i < catalog.records.size() && i < std::numeric_limits<ObjectType>::max(); ++i) {
        const auto& record = catalog.records[i];
        const auto type = static_cast<ObjectType>(i + 1);
        const vale_sim::Tally tally = world.tally(type);
        SpeciesEntry e;
        e.name = record.name;
        e.history = world.history_value(catalog, type);
        // A population beyond 32 bits is held at the largest value instead of wrapping to a small
        // one.
        e.population = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(world.population(type), std::numeric_limits<std::uint32_t>::max()));
        e.tally_total = tally.smoothed[5];
        e.tally_bitten = tally.smoothed[3];
        e.tally_starved = tally.smoothed[4];
        e.object_type = type;
        e.available = world.is_available(catalog, type);
        e.identified = world.is_identified(type);
        e.has_song = ctx.data().sound(SONG_SOUND_BASE + type).has_value();
        e.category = static_cast<std::uint8_t>(record.category);
        e.max_health = record.max_health;
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace vale_game::pda

namespace vale_game::pda {

namespace {
constexpr std::int32_t TAB_X = 164, TAB_STEP = 53, TAB_Y = 414, TAB_W = 47, TAB_H = 48;
constexpr std::uint32_t TAB_BITMAP = 70, MARKED_TAB_BITMAP = 100, SELECTED_TAB_BITMAP = 77;
constexpr std::uint32_t TAB_TOOLTIP_ID = 710;
}  // namespace

// Tabs are 47 wide at steps of 53, so tab 0 covers 164 to 210 and tab 1 covers 217 to 263. The 6
// pixels between them hit nothing.
std::optional<std::uint8_t> category_tab_at(std::int32_t x, std::int32_t y) {
    if (y < TAB_Y || y > TAB_Y + TAB_H - 1) return std::nullopt;
    for (std::uint8_t i = 0; i < 6; ++i)
        if (x >= TAB_X + TAB_STEP * i && x <= TAB_X + TAB_STEP * i + TAB_W - 1) return i;
    return std::nullopt;
}

// Each tab has its own byte in marks, of which the lowest bit is read: bit 0 for tab 0, bit 8 for
// tab 1. The selected picture is drawn last, on top of the tab's own.
void draw_category_tabs(FrameBuffer& frame, const PdaContext& ctx, std::int64_t category, std::uint64_t marks) {
    for (std::uint32_t i = 0; i < 6; ++i) {
        const bool marked = ((marks >> (8 * i)) & 1) != 0;
        draw_bitmap(frame, ctx, (marked ? MARKED_TAB_BITMAP : TAB_BITMAP) + i, TAB_X + TAB_STEP * static_cast<std::int32_t>(i),
                    TAB_Y);
    }
    // The category is checked before the multiplication so that the product cannot overflow. One
    // out of range puts the selection on the first tab.
    const bool fits = category >= INT32_MIN && category <= INT32_MAX;
    const std::int64_t x = fits ? TAB_X + TAB_STEP * category : TAB_X;
    // A category that fits 32 bits can still give a position that does not, and then no selection
    // is drawn.
    if (x >= INT32_MIN && x <= INT32_MAX)
        draw_bitmap(frame, ctx, SELECTED_TAB_BITMAP, static_cast<std::int32_t>(x), TAB_Y);
}

// Uses the same hit test as a press, so a tooltip appears exactly where a press would select the
// tab. The ids run from 710 to 715.
std::optional<PdaTooltip> category_tab_tooltip(std::int32_t x, std::int32_t y) {
    const auto tab = category_tab_at(x, y);
    if (!tab) return std::nullopt;
    return PdaTooltip{std::string(CATEGORY_NAMES[*tab]), {TAB_X + TAB_STEP * *tab, TAB_Y, TAB_W, TAB_H},
                      TAB_TOOLTIP_ID + *tab, false};
}

}  // namespace vale_game::pda
