/*
 * Fills, draws and answers presses for three pages of the PDA. Each page is built by open, which
 * copies what it needs out of the park, and draw then paints a background bitmap with text boxes
 * over it. The budget page lays out its labels once in open, and draw only replays them. Presses
 * come back to the caller as a PdaAction. The location page is the one that changes the park: it
 * holds a picked climate and a confirming flag, and the pick reaches the simulation only through
 * the confirm dialog.
 */
#include "vale_game/pda/info_pages.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "vale_game/screens/climate.hpp"

namespace vale_game::pda {

using screens::climate_at_map_point;
using screens::draw_climate_chart;
using screens::NO_CLIMATE;

namespace {

constexpr std::uint8_t LEFT = ui8::ALIGN_START, CENTRE = ui8::ALIGN_CENTRE, RIGHT = ui8::ALIGN_END;

PageLabel label(std::string text, Rect r, std::uint8_t halign, std::uint8_t style, std::uint8_t colour = 0) {
    return {std::move(text), r.x, r.y, r.width, r.height, halign, style, colour, 1};
}

}  // namespace

// A style past the end of the table falls back to font 1 instead of reading outside it.
std::uint8_t label_style_font(std::uint8_t style) {
    return style < LABEL_STYLE_FONTS.size() ? LABEL_STYLE_FONTS[style] : 1;
}

// The total is gathered in 64 bits and clamped to the range of Money before the cast, so a sum
// that does not fit shows as the nearest limit instead of wrapping to the other sign.
vale_sim::Money saturating_sum(std::initializer_list<vale_sim::Money> amounts) {
    std::int64_t total = 0;
    for (const auto a : amounts) total += a;
    return static_cast<vale_sim::Money>(std::clamp<std::int64_t>(total, std::numeric_limits<vale_sim::Money>::min(),
                                                                 std::numeric_limits<vale_sim::Money>::max()));
}

BudgetPage BudgetPage::open(const PdaContext& ctx) {
    const auto& park = ctx.world().park;
    const vale_sim::Budget& b = park.budget;
    BudgetPage page;
    auto& l = page.labels;
    // Integer division makes 48 calendar steps one year: step 95 gives year 1 and step 96 gives
    // year 2.
    l.push_back(label(fmt::format("Budget For Year {}", park.calendar.step / 48), {84, 75, 487, 28}, LEFT, 7, 255));
    l.push_back(label("Balance from last year", {69, 117, 362, 24}, RIGHT, 6));
    // Both boxes start at x 69 and are right aligned. The caption ends at 431 and the amount at
    // 541, which is also the right edge of the earned column (335 + 206).
    l.push_back(label(ui8::format_money(b.balance_last_year), {69, 117, 472, 24}, RIGHT, 6));
    l.push_back(label("What you've spent", {84, 155, 236, 18}, LEFT, 5));
    l.push_back(label("What you've earned", {335, 155, 206, 18}, LEFT, 5));
    const std::pair<const char*, vale_sim::Money> spent[] = {
        {"Plants", b.plants}, {"Animals", b.animals}, {"People Stuff", b.people_stuff}};
    const std::pair<const char*, vale_sim::Money> earned[] = {
        {"Tax Revenue", b.tax_revenue}, {"Park Revenue", b.park_revenue}, {"Eco Awards", b.eco_awards}};
    constexpr std::int32_t ROWS[] = {194, 218, 242};
    for (std::size_t i = 0; i < 3; ++i) {
        // Caption and amount share one rectangle, the first aligned left and the second right, so
        // a row is moved by changing one place.
        const Rect row{84, ROWS[i], 221, 24};
        l.push_back(label(spent[i].first, row, LEFT, 4));
        l.push_back(label(ui8::format_money(spent[i].second), row, RIGHT, 4));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const Rect row{335, ROWS[i], 206, 24};
        l.push_back(label(earned[i].first, row, LEFT, 4));
        l.push_back(label(ui8::format_money(earned[i].second), row, RIGHT, 4));
    }
    const Rect spent_total{84, 279, 221, 30}, earned_total{335, 279, 206, 30};
    l.push_back(label("Total Spent", spent_total, LEFT, 5));
    l.push_back(label(ui8::format_money(saturating_sum({b.plants, b.animals, b.people_stuff})), spent_total, RIGHT, 5));
    l.push_back(label("Total Earned", earned_total, LEFT, 5));
    l.push_back(label(ui8::format_money(saturating_sum({b.tax_revenue, b.park_revenue, b.eco_awards})), earned_total,
                      RIGHT, 5));
    const Rect money{89, 366, 462, 26};
    l.push_back(label("Current Money Available", money, LEFT, 7));
    l.push_back(label(ui8::format_money(park.money), money, RIGHT, 7));
    return page;
}

void BudgetPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    draw_bitmap(frame, ctx, 305, 69, 59);
    for (const PageLabel& l : labels)
        draw_box(frame, ctx, {l.x, l.y, l.width, l.height}, l.text, label_style_font(l.style), l.colour, l.halign,
                 l.valign);
}

ParkInfoPage ParkInfoPage::open(const PdaContext& ctx) {
    const auto& park = ctx.world().park;
    ParkInfoPage page;
    page.ranger_name = ctx.game.park_ranger_name();
    const auto level = static_cast<std::size_t>(park.ranger_class);
    page.level = level < LEVEL_TITLES.size() ? std::string(LEVEL_TITLES[level]) : std::string();
    // A climate outside the table leaves the name, temperature and rainfall as the new page had
    // them.
    if (park.climate < CLIMATE_FACTS.size()) {
        const ClimateFacts& c = CLIMATE_FACTS[park.climate];
        page.climate = c.name;
        page.temperature = fmt::format("{}", c.minimum_temperature);
        page.rainfall = fmt::format("{}", c.rainfall);
    }
    return page;
}

void ParkInfoPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    draw_bitmap(frame, ctx, 306, 69, 59);
    draw_box(frame, ctx, {69, 89, 502, 50}, "Park Information", 3, 223, CENTRE);
    const struct {
        const char* caption;
        std::int32_t y, h;
        const std::string& value;
    } rows[] = {
        {"Name:", 155, 24, ranger_name},          {"Level:", 180, 22, level},
        {"Climate Type:", 205, 20, climate},      {"Minimum Temperature:", 230, 18, temperature},
        {"Annual Rainfall:", 255, 6, rainfall},
    };
    // Captions are right aligned to x 311 and values start at 316, which leaves a gutter of 5
    // pixels between them.
    for (const auto& row : rows) {
        draw_box(frame, ctx, {69, row.y, 242, row.h}, row.caption, 9, 136, RIGHT);
        draw_box(frame, ctx, {316, row.y, 255, row.h}, row.value, 9, 0, LEFT);
    }
    for (const auto& b : PARK_INFO_BUTTONS) draw_box(frame, ctx, b.rect, b.text, 0, 30, LEFT, CENTRE, true);
}

PdaAction ParkInfoPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) const {
    // This test comes before the buttons, so a button reaching left of x 101 would not answer
    // there.
    if (x < 101) return PdaAction::nothing();
    for (const auto& b : PARK_INFO_BUTTONS) {
        if (!inside(b.rect, x, y)) continue;
        ctx.play(pda_sound::PARK_INFO_BUTTON);
        if (b.page == page_kind::GRAPHS) ctx.play(pda_sound::GRAPH_SPAN);
        return PdaAction::open_page(b.page);
    }
    return PdaAction::nothing();
}

// The page starts without the dialog and with the park's present climate as the pick, so
// confirming straight away sends that same climate.
ChangeLocationPage ChangeLocationPage::open(const PdaContext& ctx) {
    return {false, ctx.world().park.climate};
}

void ChangeLocationPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    draw_bitmap(frame, ctx, 308, 69, 59);
    draw_box(frame, ctx, {69, 66, 502, 25}, "Change Park Location", 3, 103, CENTRE);
    // The bitmap number follows the climate, so climate 3 draws bitmap 403 at the page's own
    // corner.
    draw_bitmap(frame, ctx, 400u + climate, 69, 59);
    if (climate < CLIMATE_FACTS.size()) {
        const ClimateFacts& c = CLIMATE_FACTS[climate];
        const auto* font = ctx.fonts.get(4);
        // Half of this height and half of the text width are taken off the label point to centre
        // the name on it. Without the font the height is 0 and the name is not raised.
        const std::int32_t h = font ? font->ascent + font->descent : 0;
        ui8::draw_text(frame, ctx.fonts, 4, c.label_x - ui8::text_width(ctx.fonts, 4, c.name) / 2, c.label_y - h / 2,
                       c.name, 0);
    }
    draw_climate_chart(frame, ctx.fonts, ctx.data(), climate, -1, -6);
    draw_box(frame, ctx, {492, 355, 64, 36}, "Change", 0, 0, CENTRE, CENTRE);
    // The dialog is painted last because it lies over the map and the chart.
    if (!confirming) return;
    draw_bitmap(frame, ctx, 347, 170, 158);
    draw_box(frame, ctx, {185, 166, 270, 24}, "Are You Sure?", 3, 255, CENTRE);
    draw_box(frame, ctx, {185, 198, 270, 110},
             "Changing the location of your park may make some of the plants and animals in your park very "
             "unhappy.|You might want to save your park first.",
             8, 255, CENTRE, LEFT, true);
    draw_box(frame, ctx, {220, 309, 80, 31}, "OK, Change", 9, 255, CENTRE, CENTRE);
    draw_box(frame, ctx, {340, 309, 80, 31}, "Don't Change It", 9, 255, CENTRE, CENTRE);
}

PdaAction ChangeLocationPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    // While the dialog is up each path in this block returns, so the map and the buttons beneath
    // it cannot be pressed.
    if (confirming) {
        // The bounds are inclusive and match the drawn box {220, 309, 80, 31}: 220 + 80 - 1 = 299
        // and 309 + 31 - 1 = 339.
        if (y >= 309 && y <= 339 && x >= 220 && x <= 299) {
            (void)pda_dispatch(ctx, vale_sim::cmd::SetClimate{climate});
            return PdaAction::open_page(page_kind::PARK_INFO);
        }
        if (y >= 309 && y <= 339 && x >= 340 && x <= 419) {
            // Only the dialog closes. The picked climate stays, so the player can go on choosing
            // from there.
            confirming = false;
            return PdaAction::nothing();
        }
        // A press inside the dialog but off its buttons is silent; the refusal sounds only for one
        // beside the dialog and still on the page.
        const bool outside_dialog = x < 170 || x >= 470 || y < 158 || y > 357;
        if (outside_dialog && within(x, y, 69, 570, 59, 457)) ctx.play(pda_sound::REFUSED);
        return PdaAction::nothing();
    }
    // The strip from y 66 to 90 is the title bar, which leads back just as the button does.
    if (inside(BACK_TO_PARK_INFO, x, y) || within(x, y, 69, 570, 66, 90)) {
        ctx.play(pda_sound::BACK_TO_PARK_INFO);
        return PdaAction::open_page(page_kind::PARK_INFO);
    }
    // Tested before the map, so a press on the button cannot also pick a climate lying under it.
    if (within(x, y, 492, 555, 355, 390)) {
        confirming = true;
        return PdaAction::nothing();
    }
    // The page corner (69, 59) is passed along because the press is in screen coordinates. A point
    // with no climate keeps the earlier pick.
    const std::uint8_t picked = climate_at_map_point(ctx.data(), 69, 59, x, y);
    if (picked != NO_CLIMATE) {
        climate = picked;
        ctx.play(pda_sound::CLIMATE_PICKED);
    }
    return PdaAction::nothing();
}

std::optional<PdaTooltip> ChangeLocationPage::hover(std::int32_t x, std::int32_t y) const {
    // The controls under the dialog do not respond, so they offer no tooltips either.
    if (confirming) return std::nullopt;
    if (inside(BACK_TO_PARK_INFO, x, y)) return PdaTooltip{"Back to Park Info", BACK_TO_PARK_INFO, 720, false};
    if (inside({492, 355, 64, 36}, x, y)) return PdaTooltip{"Change Park Location", {492, 355, 64, 36}, 721, false};
    return std::nullopt;
}

}  // namespace vale_game::pda
