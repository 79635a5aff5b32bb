/*
 * Runs four PDA pages built around rows: the census, the checklist, the field guide and the mail.
 * Opening a page copies species or messages into rows of its own, and the drawing and the presses
 * then work from that copy. Where a ScrollList is used, its count must equal the number of rows,
 * because the painters index them without a check. The field guide has no such list: it switches
 * between an index and a species page held in one variant. The mail page also sends commands to
 * the simulation, and rebuilds its rows after Back or Delete.
 */
#include "vale_game/pda/list_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "vale_formats/archive.hpp"
#include "vale_game/pda/info_pages.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_game::pda {

namespace {

constexpr std::uint8_t LEFT = ui8::ALIGN_START, CENTRE = ui8::ALIGN_CENTRE;

// Category 3 and those above 6 are neither plant nor animal, so the census and the checklist both
// leave them out.
bool is_plant(std::uint8_t category) { return category <= 2; }
bool is_animal(std::uint8_t category) { return category >= 4 && category <= 6; }

ScrollList green_list(Rect rect, std::uint8_t fill, std::uint8_t alt, std::uint8_t parity, const PdaContext& ctx) {
    // Hover is off, so no row is highlighted and the highlight of 0 serves only as the text colour
    // handed to the painter.
    return ScrollList::make(rect, 310, 311, 318, fill, alt, 0, false, parity, list_row_height(ctx.fonts));
}

// Both lists of a two-list page take a press; rows are never chosen.
void press_both(std::array<ScrollList, 2>& lists, std::int32_t x, std::int32_t y, const PdaContext& ctx) {
    // The two lists stand side by side without overlapping, so at most one of them reacts to the
    // press. The result is dropped because these pages have nothing to do for a chosen row.
    for (auto& list : lists) (void)list.press_at(x, y, ctx.game.time_ms, ctx.game.touch, false);
}

// A census row's name and its " (N)". The count is the text's last part; a
// name may hold parentheses of its own.
std::pair<std::string_view, std::string_view> census_name_and_count(std::string_view text) {
    // The search runs from the end, so "Fox (red) (12)" splits into "Fox (red)" and " (12)".
    // Without a match the whole text is the name and the count is empty.
    const std::size_t count = std::min(text.rfind(" ("), text.size());
    return {text.substr(0, count), text.substr(count)};
}

constexpr Rect CENSUS_PRINT{506, 76, 46, 37};
constexpr Rect CHECKLIST_PRINT{528, 62, 46, 37};

}  // namespace

// ---- Census.

void census_order(std::vector<SpeciesEntry>& entries) {
    // Orders by history from high to low, sending an entry that is smaller than its neighbour to
    // the back until a pass moves nothing. Ties need not keep their order: A1, B1, C2 becomes A1,
    // C2, B1 and then C2, B1, A1. A stable sort would give C2, A1, B1, so replacing this loop
    // changes the census.
    bool moved = true;
    while (moved) {
        moved = false;
        std::size_t i = 0;
        while (i + 1 < entries.size()) {
            if (entries[i].history < entries[i + 1].history) {
                // The entry is moved out before the erase shifts the others down. Position i then
                // holds the next entry, which is why i does not advance in this branch.
                SpeciesEntry e = std::move(entries[i]);
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                entries.push_back(std::move(e));
                moved = true;
            } else {
                ++i;
            }
        }
    }
}

CensusRow census_row(const SpeciesEntry& e) {
    // The number shown is the history count, not the present population.
    CensusRow row{fmt::format("{} ({})", e.name, e.history)};
    // The tally has to exceed a third of the full health of the whole population. With a
    // max_health of 30 and 10 animals the limit is 100. A total of 120 with 30 bitten and 20
    // starved marks the row as overeaten (0.25) but not as starving (0.17).
    const float limit = static_cast<float>(e.max_health / 3) * static_cast<float>(e.population);
    if (e.population > 0 && e.tally_total > limit) {
        // A row can be marked with neither cause reaching a fifth. It then gets the marked text
        // colour but no icon.
        row.marked = true;
        row.overeaten = e.tally_bitten / e.tally_total >= 0.2f;
        row.starving = e.tally_starved / e.tally_total >= 0.2f;
    }
    return row;
}

std::array<std::vector<CensusRow>, 2> census_rows(std::vector<SpeciesEntry> species) {
    // The test is on history, so a species whose population is now 0 stays in the census as long
    // as its history is not. The vector is taken by value, which lets it be trimmed and reordered
    // here.
    std::erase_if(species, [](const SpeciesEntry& e) {
        return e.category == CATEGORY_PEOPLE || !e.available || e.history == 0;
    });
    census_order(species);
    std::array<std::vector<CensusRow>, 2> out;
    for (const auto& e : species) {
        // Splitting after the ordering lets both columns keep the order they were given above.
        if (is_plant(e.category)) out[0].push_back(census_row(e));
        else if (is_animal(e.category)) out[1].push_back(census_row(e));
    }
    return out;
}

CensusPage CensusPage::open(const PdaContext& ctx) {
    CensusPage page;
    page.rows = census_rows(collect_species_entries(ctx));
    page.lists[0] = green_list({130, 141, 178, 209}, 150, 184, 0, ctx);
    page.lists[1] = green_list({335, 141, 178, 209}, 150, 184, 0, ctx);
    // The painter in draw uses the list's row numbers as indices into these rows, so the counts
    // are set from the same vectors.
    for (std::size_t i = 0; i < 2; ++i) page.lists[i].reset(page.rows[i].size());
    return page;
}

void CensusPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    draw_bitmap(frame, ctx, 309, 69, 59);
    draw_box(frame, ctx, {69, 74, 502, 35}, "Park Census", 3, 223, CENTRE);
    draw_box(frame, ctx, {130, 119, 178, 21}, "Plants", 4, 223, CENTRE, CENTRE);
    draw_box(frame, ctx, {335, 119, 178, 21}, "Animals", 4, 223, CENTRE);
    const auto [px, py] = ctx.game.pointer;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& rows_of = rows[i];
        lists[i].draw(frame, ctx, px, py, [&](FrameBuffer& f, std::uint64_t r, Rect slot, std::uint8_t colour) {
            const CensusRow& row = rows_of[r];
            const std::int32_t x = slot.x, y = slot.y;
            // The overeaten marker has the place at the right, x + 138. When both are shown the
            // starving one moves 15 pixels left to x + 123, and the text then has to end there.
            const std::int32_t starving_x = row.overeaten ? x + 123 : x + 138;
            // A long name stops short of the first marker instead of running
            // under it, and gives way to the count, which is what the row is for.
            const std::int32_t first_marker = row.starving ? starving_x : row.overeaten ? x + 138 : INT32_MAX;
            const std::int32_t right = std::min(first_marker, slot_end(slot));
            const auto [name, count] = census_name_and_count(row.text);
            ui8::draw_text_clipped(f, ctx.fonts, 0, x + 2, y,
                                   ui8::fit_text_keeping_tail(ctx.fonts, 0, name, count, right - (x + 2)),
                                   row.marked ? 143 : colour, right);
            if (row.overeaten) draw_bitmap(f, ctx, 345, x + 138, y);
            if (row.starving) draw_bitmap(f, ctx, 346, starving_x, y);
        });
    }
    // The legend uses the same two bitmaps as the row markers, so a changed marker has to be
    // changed here too.
    draw_bitmap(frame, ctx, 346, 224, 366);
    draw_box(frame, ctx, {244, 366, 105, 18}, "I'm starving", 0, 0);
    draw_bitmap(frame, ctx, 345, 354, 366);
    draw_box(frame, ctx, {374, 366, 165, 18}, "I'm being overeaten", 0, 0);
}

PdaAction CensusPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    if (inside(BACK_TO_PARK_INFO, x, y)) {
        ctx.play(pda_sound::BACK_TO_PARK_INFO);
        return PdaAction::open_page(page_kind::PARK_INFO);
    }
    if (inside(CENSUS_PRINT, x, y)) return PdaAction::print("Park Census");
    press_both(lists, x, y, ctx);
    return PdaAction::nothing();
}

std::optional<PdaTooltip> CensusPage::hover(std::int32_t x, std::int32_t y) const {
    // This comes first, so the part of the back button left of x 87, if there is one, shows no
    // tooltip.
    if (x < 87) return std::nullopt;
    if (inside(BACK_TO_PARK_INFO, x, y)) return PdaTooltip{"Back to Park Info", BACK_TO_PARK_INFO, 720, false};
    if (inside(CENSUS_PRINT, x, y)) return PdaTooltip{"Print Park Census", CENSUS_PRINT, 721, false};
    return std::nullopt;
}

// ---- Checklist.

std::array<std::vector<ChecklistRow>, 2> checklist_rows(const std::vector<SpeciesEntry>& species) {
    std::array<std::vector<ChecklistRow>, 2> out;
    for (const auto& e : species) {
        // An available species is listed once it has been identified or has a history. One with a
        // history alone appears without the mark.
        if (!e.available || (!e.identified && e.history == 0)) continue;
        // A name without a parenthesis comes through whole, because find then gives npos.
        if (is_plant(e.category)) {
            // Plant names may carry a note in parentheses; the list shows the name only.
            out[0].push_back({e.name.substr(0, e.name.find('(')), e.identified});
        } else if (is_animal(e.category)) {
            out[1].push_back({e.name, e.identified});
        }
    }
    for (auto& rows : out) {
        std::stable_sort(rows.begin(), rows.end(), [](const ChecklistRow& a, const ChecklistRow& b) {
            // The star sorts before letters, so identified species come first and each group is
            // alphabetical within itself: "*Wolf" goes ahead of "Ant". The star is only part of
            // the sort key and is not stored in the name.
            const std::string ka = (a.identified ? "*" : "") + a.name, kb = (b.identified ? "*" : "") + b.name;
            return ka < kb;
        });
    }
    return out;
}

ChecklistPage ChecklistPage::open(const PdaContext& ctx) {
    ChecklistPage page;
    page.title = fmt::format("{}'s Species Checklist", ctx.game.park_ranger_name());
    page.rows = checklist_rows(collect_species_entries(ctx));
    // A parity of 1 gives row 0 the second fill, 199, whereas the census with parity 0 starts on
    // its first.
    page.lists[0] = green_list({109, 118, 201, 257}, 198, 199, 1, ctx);
    page.lists[1] = green_list({331, 118, 201, 257}, 198, 199, 1, ctx);
    for (std::size_t i = 0; i < 2; ++i) page.lists[i].reset(page.rows[i].size());
    return page;
}

void ChecklistPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    draw_bitmap(frame, ctx, 303, 69, 59);
    draw_box(frame, ctx, {119, 65, 402, 27}, title, 10, 51, CENTRE, CENTRE);
    draw_box(frame, ctx, {164, 95, 33, 24}, "Plants", 4, 51);
    draw_box(frame, ctx, {384, 95, 162, 24}, "Animals", 4, 51);
    const auto [px, py] = ctx.game.pointer;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& rows_of = rows[i];
        lists[i].draw(frame, ctx, px, py, [&](FrameBuffer& f, std::uint64_t r, Rect slot, std::uint8_t colour) {
            // The name starts at x + 33 with or without the mark, so the names line up.
            if (rows_of[r].identified) draw_bitmap(f, ctx, 313, slot.x + 8, slot.y);
            ui8::draw_text_clipped(f, ctx.fonts, 0, slot.x + 33, slot.y, rows_of[r].name, colour, slot_end(slot));
        });
    }
}

PdaAction ChecklistPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    if (inside(CHECKLIST_PRINT, x, y)) return PdaAction::print("Species Checklist");
    press_both(lists, x, y, ctx);
    return PdaAction::nothing();
}

std::optional<PdaTooltip> ChecklistPage::hover(std::int32_t x, std::int32_t y) const {
    if (inside(CHECKLIST_PRINT, x, y)) return PdaTooltip{"Print Species Checklist", CHECKLIST_PRINT, 720, false};
    return std::nullopt;
}

// ---- Field Guide.

namespace {

// These tables and GUIDE_BUTTONS are indexed by the page's category without a check; set_category
// keeps it below 6.
constexpr std::array<std::uint8_t, 6> CAT_TITLE = {242, 150, 150, 57, 242, 57};
constexpr std::array<std::uint8_t, 6> CAT_TEXT = {242, 112, 112, 137, 242, 137};
constexpr std::array<std::uint8_t, 6> CAT_SUB = {53, 153, 153, 57, 53, 57};
constexpr std::array<std::uint8_t, 6> CAT_SMALL = {141, 150, 150, 143, 141, 143};
constexpr std::uint8_t INDEX_HOVER = 50;
constexpr std::size_t INDEX_NAME_CHARACTERS = 20;

// The arrows sit at slightly different places from category to category, and only categories 3 and
// 4 have a sound button.
struct GuideButtons {
    Rect previous, next;
    std::optional<Rect> sound;
};
constexpr std::array<GuideButtons, 6> GUIDE_BUTTONS = {{
    {{78, 376, 29, 26}, {530, 377, 29, 26}, std::nullopt},
    {{73, 379, 29, 26}, {537, 380, 29, 26}, std::nullopt},
    {{73, 379, 29, 26}, {537, 380, 29, 26}, std::nullopt},
    {{82, 377, 29, 26}, {530, 376, 29, 26}, Rect{522, 67, 39, 39}},
    {{73, 379, 29, 26}, {537, 380, 29, 25}, Rect{524, 68, 40, 39}},
    {{79, 378, 29, 26}, {529, 377, 29, 26}, std::nullopt},
}};

// Row j of the index's two columns.
Rect index_row(std::size_t n, std::size_t k, std::int32_t h) {
    // With an odd count the first column takes the extra row: 7 species make 4 and 3. Entry 5 is
    // then row 1 of the second column.
    const std::size_t first_column = n - n / 2;
    const bool second = k >= first_column;
    const std::size_t j = second ? k - first_column : k;
    // A row is h + 1 tall but starts only h below the one above, so neighbours overlap. In
    // index_row_at the first match wins, which is the upper row.
    return {second ? 379 : 189, 129 + h * static_cast<std::int32_t>(j + 1), 131, h + 1};
}

}  // namespace

FieldGuidePage FieldGuidePage::open(const PdaContext& ctx) {
    FieldGuidePage page;
    page.set_category(0, ctx);
    return page;
}

void FieldGuidePage::set_category(std::uint8_t c, const PdaContext& ctx) {
    // An unknown category falls back to 0 before it is used as an index below.
    category = c < 6 ? c : 0;
    species.clear();
    for (const auto& e : collect_species_entries(ctx))
        if (e.category == IDENTIFY_CATEGORIES[category] && e.available) species.push_back({e.name, e.object_type});
    // The previous and next buttons step through this same order, so it decides more than the look
    // of the index.
    std::stable_sort(species.begin(), species.end(),
                     [](const GuideSpecies& a, const GuideSpecies& b) { return a.name < b.name; });
    // Changing category always returns to the index, whatever species page was open.
    page = IndexView{};
    const GuideButtons& b = GUIDE_BUTTONS[category];
    previous_rect = b.previous;
    next_rect = b.next;
    if (b.sound) sound_rect = *b.sound;
}

void FieldGuidePage::select(ObjectType type, const PdaContext& ctx) {
    // Set first so that a page that cannot be found or parsed still leaves the index view. Draw
    // then shows the picture without text, and the arrows go on working.
    page = MissingPage{};
    if (const auto bytes = ctx.data().resource(vale_formats::ResourceType::Encyclopedia, ENCYCLOPEDIA_BASE + type))
        if (auto parsed = vale_formats::EncyclopediaPage::parse_bytes(*bytes)) page = std::move(*parsed);
    object_type = type;
    // Looked up once here, so that press and hover can decide by the flag.
    has_song = ctx.data().sound(SONG_SOUND_BASE + type).has_value();
}

// Uses the same row layout and the same line height of font 0 as draw, so the areas that answer
// follow the rows on screen. Both have to change together.
std::optional<std::size_t> FieldGuidePage::index_row_at(const ui8::BitmapFonts& fonts, std::int32_t x,
                                                        std::int32_t y) const {
    const std::int32_t h = fonts.line_height(0);
    for (std::size_t k = 0; k < species.size(); ++k)
        if (inside(index_row(species.size(), k, h), x, y)) return k;
    return std::nullopt;
}

void FieldGuidePage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    const auto [px, py] = ctx.game.pointer;
    if (index_view()) {
        draw_bitmap(frame, ctx, GUIDE_INDEX_BASE + category, 69, 59);
        draw_box(frame, ctx, {69, 99, 502, 10}, CATEGORY_NAMES[category], 10, CAT_TITLE[category], CENTRE);
        const std::int32_t h = ctx.fonts.line_height(0);
        // Empty when the pointer is over no row, and an empty optional compares unequal to every k
        // below.
        const auto hovered = index_row_at(ctx.fonts, px, py);
        for (std::size_t k = 0; k < species.size(); ++k) {
            const Rect row = index_row(species.size(), k, h);
            const ui8::TextBox box{row, first_characters(species[k].name, INDEX_NAME_CHARACTERS), 0,
                                   hovered == k ? INDEX_HOVER : CAT_TEXT[category], 0};
            // Twenty wide letters outrun the row: the name stops where a press on it stops counting.
            for (const auto& line : ui8::text_block_lines(box, ctx.fonts))
                ui8::draw_text_clipped(frame, ctx.fonts, box.font, line.x, line.y, line.text, box.colour,
                                       slot_end(row));
        }
    } else {
        draw_bitmap(frame, ctx, GUIDE_PICTURE_BASE + object_type, 69, 59);
        // Null when the species has no readable page; only the picture and the tabs are drawn
        // then.
        if (const auto* p = std::get_if<vale_formats::EncyclopediaPage>(&page)) {
            // Category 0 has narrower text boxes. Its description, notes and list all end at x 385
            // (101 + 284, 189 + 196 and 257 + 128).
            const bool trees = category == 0;
            draw_box(frame, ctx, {69, 79, 502, 40}, with_line_breaks(p->name), 10, CAT_TITLE[category], CENTRE);
            draw_box(frame, ctx, {69, 104, 502, 15}, with_line_breaks(p->scientific_name), 9, CAT_SUB[category], CENTRE);
            draw_box(frame, ctx, trees ? Rect{101, 123, 284, 72} : Rect{101, 123, 457, 72},
                     with_line_breaks(p->description), 0, CAT_TEXT[category], LEFT, LEFT, true, -1);
            draw_box(frame, ctx, trees ? Rect{189, 229, 196, 63} : Rect{101, 205, 169, 87}, with_line_breaks(p->notes),
                     0, CAT_TEXT[category], LEFT, LEFT, true, -1);
            draw_box(frame, ctx, trees ? Rect{257, 305, 128, 14} : Rect{102, 301, 168, 18},
                     with_line_breaks(p->list.first), 9, CAT_SMALL[category]);
            std::string lines;
            for (const auto& line : p->list.rest) {
                // The break goes in front of each line but the first, so the block neither starts
                // nor ends with an empty line.
                if (!lines.empty()) lines += ui8::LINE_BREAK;
                lines += fmt::format("  \u00b7{}", line);
            }
            draw_box(frame, ctx, trees ? Rect{257, 321, 128, 137} : Rect{103, 317, 266, 141}, lines, 0,
                     CAT_SUB[category], LEFT, LEFT, true, -1);
        }
    }
    draw_category_tabs(frame, ctx, category, 0);
}

PdaAction FieldGuidePage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    if (const auto tab = category_tab_at(x, y)) {
        // Pressing the current tab leads from a species page back to the index, but does nothing
        // when the index is already showing.
        if (*tab != category || !index_view()) {
            ctx.play(pda_sound::CATEGORY);
            set_category(*tab, ctx);
        }
        return PdaAction::nothing();
    }
    if (index_view()) {
        if (const auto k = index_row_at(ctx.fonts, x, y)) {
            ctx.play(pda_sound::GUIDE_ROW);
            select(species[*k].object_type, ctx);
        }
        return PdaAction::nothing();
    }
    // The sound area takes the press even when the species has no song, so nothing after it is
    // tried.
    if (inside(sound_rect, x, y)) {
        if (has_song) ctx.play(SONG_SOUND_BASE + object_type);
        return PdaAction::nothing();
    }
    const bool next = inside(next_rect, x, y);
    if (!next && !inside(previous_rect, x, y)) return PdaAction::nothing();
    const auto it = std::find_if(species.begin(), species.end(),
                                 [&](const GuideSpecies& s) { return s.object_type == object_type; });
    // Besides having no place to step from, this ensures that the list is not empty before the
    // remainder is taken by its size.
    if (it == species.end()) return PdaAction::nothing();
    const std::size_t at = static_cast<std::size_t>(it - species.begin());
    // Steps wrap around at both ends. The size is added before 1 is taken off because the values
    // are unsigned: with 5 species, going back from 0 gives (0 + 5 - 1) % 5 = 4.
    const std::size_t to = next ? (at + 1) % species.size() : (at + species.size() - 1) % species.size();
    ctx.play(pda_sound::GUIDE_STEP);
    select(species[to].object_type, ctx);
    return PdaAction::nothing();
}

std::optional<PdaTooltip> FieldGuidePage::hover(std::int32_t x, std::int32_t y) const {
    // The arrows and the sound button exist only on a species page; the index offers just the tab
    // tooltips.
    if (!index_view()) {
        if (inside(next_rect, x, y)) return PdaTooltip{"Next species", next_rect, 720, false};
        if (inside(previous_rect, x, y)) return PdaTooltip{"Previous species", previous_rect, 721, false};
        if (has_song && inside(sound_rect, x, y))
            return PdaTooltip{"Play sound for this species", sound_rect, 722, false};
    }
    return category_tab_tooltip(x, y);
}

// ---- Email.

bool mail_asks_question(std::uint16_t kind) {
    // Kinds 0 to 8 ask as well, through the default. Kinds such as 37, 40 and 43 lie among the
    // listed ones but do not ask.
    switch (kind) {
    case 36: case 38: case 39: case 41: case 42: case 44: case 63: case 72: return true;
    default: return kind <= 8;
    }
}

// Gives nothing both when the letter is not in the data and when it does not parse. The callers
// then show blanks and keep working.
std::optional<vale_formats::Email> read_email(const PdaContext& ctx, std::uint16_t kind) {
    const auto bytes = ctx.data().resource(vale_formats::ResourceType::Email, EMAIL_BASE + kind);
    if (!bytes) return std::nullopt;
    auto email = vale_formats::Email::parse_bytes(*bytes);
    if (!email) return std::nullopt;
    return std::move(*email);
}

EmailPage EmailPage::open(const PdaContext& ctx) {
    EmailPage page;
    // Unlike the two-list pages, hover is on here: the row under the pointer is filled with 243
    // and its text drawn in 197.
    page.list = ScrollList::make({83, 90, 475, 282}, 335, 336, 334, 197, 198, 243, true, 0, list_row_height(ctx.fonts));
    page.rebuild(ctx);
    return page;
}

// Copies the messages afresh, scrolls to the top and closes an open letter. The rows do not follow
// the world by themselves, so this is how they pick up new read and answered flags.
void EmailPage::rebuild(const PdaContext& ctx) {
    rows.clear();
    for (const auto& m : ctx.world().messages)
        rows.push_back({vale_sim::calendar_text(m.sent), static_cast<std::int32_t>(m.id), m.kind, m.read, m.answered});
    list.reset(rows.size());
    open_mail.reset();
}

void EmailPage::open_message(std::uint64_t r, PdaContext& ctx) {
    // The row may come from a press remembered until release, so it is checked against the present
    // rows.
    if (r >= rows.size()) return;
    const MailRow& row = rows[r];
    ctx.play(pda_sound::MAIL_OPEN);
    // The spoken version plays only for a letter that was unread when the rows were built, and
    // only if the data has a sound for its kind.
    if (!row.read && ctx.data().sound(pda_sound::SPOKEN_MAIL_BASE + row.kind)) ctx.play(pda_sound::SPOKEN_MAIL_BASE + row.kind);
    // The row is copied into the open letter. A question answered earlier is not put again.
    open_mail = OpenMail{row, read_email(ctx, row.kind), mail_asks_question(row.kind) && !row.answered};
}

void EmailPage::close_message(PdaContext& ctx) {
    if (!open_mail) return;
    // The id is taken out before the reset, which destroys the row that holds it.
    const auto id = static_cast<vale_sim::MailId>(open_mail->row.id);
    open_mail.reset();
    (void)pda_dispatch(ctx, vale_sim::cmd::MailAction{id, vale_sim::MailAnswer::Close});
}

void EmailPage::release(PdaContext& ctx) {
    // Read before end_press, which clears press. A press that became a drag has scrolled the list
    // and must not open a letter too.
    const bool row_press = list.press == PRESS_ROW && !list.dragging;
    const std::uint64_t row = list.press_row;
    list.end_press();
    if (row_press && !open_mail) open_message(row, ctx);
}

void EmailPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    if (!open_mail) {
        draw_bitmap(frame, ctx, 304, 69, 59);
        constexpr std::pair<const char*, std::int32_t> HEADS[] = {{"From", 91}, {"Subject", 237}, {"Date", 391}, {"Read", 494}};
        for (const auto& [text, x] : HEADS) ui8::draw_text(frame, ctx.fonts, 4, x, 70, text, 151);
        const auto [px, py] = ctx.game.pointer;
        list.draw(frame, ctx, px, py, [&](FrameBuffer& f, std::uint64_t r, Rect slot, std::uint8_t colour) {
            const MailRow& row = rows[r];
            const std::int32_t x = slot.x, y = slot.y;
            // The letter is fetched and parsed again for each row shown, each time the list is
            // drawn. If that fails, the sender and subject stay blank but the date still appears.
            const auto email = read_email(ctx, row.kind);
            // Each column's text stops where the next column begins:
            // the question mark, the subject, the date, the read mark.
            const auto column = [&](std::int32_t left, std::int32_t right, std::string_view text) {
                ui8::draw_text_clipped(f, ctx.fonts, 0, x + left, y, text, colour, x + right);
            };
            column(8, 130, email ? email->sender : "");
            column(158, 318, email ? email->subject : "");
            column(318, 425, row.date);
            // The question mark needs an unread letter and the other mark a read one, so a row
            // never shows both.
            if (mail_asks_question(row.kind) && !row.read) draw_bitmap(f, ctx, 312, x + 130, y);
            if (row.read) draw_bitmap(f, ctx, 313, x + 425, y);
        });
        return;
    }
    draw_bitmap(frame, ctx, 331, 69, 59);
    // Without a readable letter the frame and its buttons are still drawn, so it can be closed or
    // deleted.
    if (const auto& e = open_mail->email) {
        draw_box(frame, ctx, {99, 105, 442, 54},
                 fmt::format("From: {}|Subject: {}|Date: {}", e->sender, e->subject, open_mail->row.date), 9, 243,
                 LEFT, LEFT, true);
        // The letter's further lines are paragraphs of its body.
        std::string body = e->body;
        for (const auto& line : e->rest) body += fmt::format("{}{}", ui8::LINE_BREAK, line);
        draw_box(frame, ctx, {99, 169, 442, 163}, body, 9, 243, LEFT, LEFT, true);
    }
    draw_bitmap(frame, ctx, 332, 215, 375);
    draw_box(frame, ctx, {215, 375, 49, 21}, "Back", 0, 151, CENTRE, CENTRE);
    draw_bitmap(frame, ctx, 332, 368, 375);
    draw_box(frame, ctx, {368, 375, 49, 21}, "Delete", 0, 151, CENTRE, CENTRE);
    // The same flag decides in press whether these buttons answer, so they work exactly while they
    // are shown.
    if (open_mail->question) {
        draw_bitmap(frame, ctx, 333, 246, 331);
        draw_box(frame, ctx, {246, 331, 46, 22}, "Yes", 0, 151, CENTRE, CENTRE);
        draw_bitmap(frame, ctx, 333, 343, 331);
        draw_box(frame, ctx, {343, 331, 46, 22}, "No", 0, 151, CENTRE, CENTRE);
    }
}

PdaAction EmailPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    if (!open_mail) {
        // With a mouse, or when all rows fit, the row comes back at once and opens here. A finger
        // on an overflowing list gets Consumed instead, and release opens the letter if no drag
        // followed.
        const auto hit = list.press_at(x, y, ctx.game.time_ms, ctx.game.touch, true);
        if (hit.code == ListPressCode::Row) open_message(hit.row, ctx);
        return PdaAction::nothing();
    }
    const auto id = static_cast<vale_sim::MailId>(open_mail->row.id);
    if (open_mail->question && y >= 331 && y <= 354 && ((x >= 246 && x <= 291) || (x >= 343 && x <= 388))) {
        // The test above lets through only the two button spans, 246 to 291 and 343 to 388, so one
        // comparison tells them apart.
        const bool yes = x <= 291;
        ctx.play(yes ? pda_sound::MAIL_YES : pda_sound::MAIL_NO);
        (void)pda_dispatch(ctx, vale_sim::cmd::MailAction{id, yes ? vale_sim::MailAnswer::Yes : vale_sim::MailAnswer::No});
        // Takes the Yes and No buttons away so that the open letter is answered once. The letter
        // itself stays open.
        open_mail->question = false;
        return PdaAction::nothing();
    }
    if (y >= 375 && y <= 397 && ((x >= 215 && x <= 269) || (x >= 368 && x <= 422))) {
        const bool back = x <= 269;
        ctx.play(back ? pda_sound::MAIL_BACK : pda_sound::MAIL_DELETE);
        (void)pda_dispatch(ctx, vale_sim::cmd::MailAction{id, back ? vale_sim::MailAnswer::Back : vale_sim::MailAnswer::Delete});
        // Comes after the command because it drops the open letter and reads the messages again,
        // for Back as well as for Delete.
        rebuild(ctx);
    }
    return PdaAction::nothing();
}

}  // namespace vale_game::pda
