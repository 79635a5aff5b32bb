/*
 * Runs a guessing game in which the player finds out a hidden species by answering two-way
 * questions or by picking a name from a list. The state turns on path, a string of '0' and '1'
 * that names the current node of the category's question tree; the leaves below that node make up
 * the list of possible species. After a change to path, tree or target, refresh rebuilds the list
 * and copies the progress into the game context, from which open can resume it. A guess sets
 * result, and while that is not Guessing a message box takes over the middle of the page.
 */
#include "vale_game/pda/identify.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vale_formats/archive.hpp"

namespace vale_game::pda {

namespace {

constexpr Rect LIST_RECT{397, 81, 168, 197};
constexpr Rect NODE_TEXT{77, 357, 480, 48};
constexpr Rect RESULT_BOX{120, 106, 400, 258};
constexpr Rect NEXT_BUTTON{138, 297, 77, 45};
constexpr Rect SECOND_BUTTON{424, 297, 76, 45};
constexpr std::array<std::int32_t, 2> BOX_X = {81, 404};
constexpr std::int32_t BOX_Y = 288, BOX_W = 152, BOX_H = 62;
constexpr std::uint8_t TEXT_COLOUR = 197, ONE_LEFT_COLOUR = 150, WORD_COLOUR = 255, LINK_HOVER_COLOUR = 249;
constexpr std::array<std::string_view, 6> NONE_LEFT_NOUNS = {
    "trees", "shrubs", "grasses or flowers", "mammals", "birds", "reptiles or amphibians"};

// Tells whether a species can be the target: it belongs to the tab's category, is available and
// not yet identified, and has a non-zero history. The category indexes a table here, so callers
// check its range first.
bool species_suits(const SpeciesEntry& e, std::uint8_t category) {
    return e.category == IDENTIFY_CATEGORIES[category] && !e.identified && e.available && e.history != 0;
}

// Both ends count, so box 0 covers columns 81 to 232, box 1 covers 404 to 555, and both cover rows
// 288 to 349.
bool in_box(std::uint8_t box, std::int32_t x, std::int32_t y) {
    return within(x, y, BOX_X[box], BOX_X[box] + BOX_W - 1, BOX_Y, BOX_Y + BOX_H - 1);
}

bool in_rect_inclusive(Rect r, std::int32_t x, std::int32_t y) { return inside(r, x, y); }

}  // namespace

// Each category has its own tree, stored under the base id plus the category. A missing or
// unreadable tree gives nullopt, and the page then has no questions and an empty list.
std::optional<vale_formats::IdentifierTree> load_identify_tree(std::uint8_t category, const PdaContext& ctx) {
    const auto bytes = ctx.data().resource(vale_formats::ResourceType::CallText, IDENTIFY_TREE_BASE + category);
    if (!bytes) return std::nullopt;
    auto tree = vale_formats::IdentifierTree::parse_bytes(*bytes);
    if (!tree) return std::nullopt;
    return std::move(*tree);
}

// Draws from the caller's generator until a species suits, and so changes its state. The number
// drawn counts from 1 and is itself the object type, which holds because collect_species_entries
// puts type t at index t - 1.
std::optional<ObjectType> pick_identify_target(std::uint32_t& rng, const std::vector<SpeciesEntry>& species,
                                               std::uint8_t category) {
    if (category >= IDENTIFY_CATEGORIES.size()) return std::nullopt;
    const auto found = draw_until(rng, static_cast<std::uint32_t>(species.size()),
                                  [&](std::uint32_t t) { return species_suits(species[t - 1], category); });
    if (!found) return std::nullopt;
    return static_cast<ObjectType>(*found);
}

// A link of level n leads back to the node n - 1 answers below the root. From "0110", level 3
// gives "01" and level 1 gives the root; levels out of range are held between the root and the
// current node.
std::string link_target_path(std::string_view path, std::int64_t level) {
    const std::int64_t keep = std::clamp<std::int64_t>(level - 1, 0, static_cast<std::int64_t>(path.size()));
    return std::string(path.substr(0, static_cast<std::size_t>(keep)));
}

// Plain text gets link 0, which press and draw read as "not a link". A marked part carries its
// level, later passed to link_target_path.
std::vector<ui8::TextSegment> node_segments(const vale_formats::IdentifierNode& node) {
    std::vector<ui8::TextSegment> out;
    for (const auto& part : node.statement) {
        if (const auto* text = part.get<vale_formats::StatementPart::Text>()) {
            out.push_back({text->text, 0});
        } else if (const auto* mark = part.get<vale_formats::StatementPart::Mark>()) {
            // The level as the layout carries it; one beyond the signed range
            // turns negative and leads to the root.
            out.push_back({mark->text, static_cast<std::int32_t>(mark->number)});
        }
    }
    return out;
}

IdentifyPage IdentifyPage::open(PdaContext& ctx) {
    IdentifyPage page;
    page.list = ScrollList::make(LIST_RECT, 310, 311, 318, 193, 192, 197, true, 0, list_row_height(ctx.fonts));
    // A category byte from elsewhere that names no category starts at the first.
    page.category = ctx.game.identify_category < 6 ? ctx.game.identify_category : 0;
    // Tries a draw for each of the six categories to learn which have nothing left. This moves the
    // generator on even when a saved game is resumed below.
    const auto species = collect_species_entries(ctx);
    for (std::uint8_t c = 0; c < 6; ++c)
        page.none_left[c] = !pick_identify_target(ctx.game.ui_rng, species, c).has_value();
    const ObjectType saved = ctx.game.identify_target;
    // The saved target is taken up again only if it still suits its category. The order of the
    // tests matters: the range checks must pass before saved - 1 is used as an index.
    const bool resumable = ctx.game.identify_path && ctx.game.identify_category < 6 && saved >= 1 &&
                           saved <= species.size() && species_suits(species[saved - 1], ctx.game.identify_category);
    if (resumable) {
        page.tree = load_identify_tree(page.category, ctx);
        page.has_target = true;
        page.target = saved;
        const std::string& kept = *ctx.game.identify_path;
        // A path that the tree does not hold is dropped, and the player starts again at the root
        // with the same target.
        if (page.tree && page.tree->find_node(kept)) page.path = kept;
        page.refresh(ctx);
    } else {
        page.restart(page.category, ctx);
    }
    return page;
}

// Begins a new round with a newly drawn target. If there is none, target is 0, the tab is marked
// as used up and the page shows its "no more" message.
void IdentifyPage::restart(std::uint8_t c, PdaContext& ctx) {
    category = c < 6 ? c : 0;
    tree = load_identify_tree(category, ctx);
    const auto species = collect_species_entries(ctx);
    const auto found = pick_identify_target(ctx.game.ui_rng, species, category);
    has_target = found.has_value();
    target = found.value_or(0);
    none_left[category] = !found;
    path.clear();
    result = IdentifyResult::Guessing;
    refresh(ctx);
}

// Must run after each change to tree, path or target, since both the list and the saved progress
// come from here.
void IdentifyPage::refresh(PdaContext& ctx) {
    possible.clear();
    if (tree && has_target) {
        for (const auto& node : tree->nodes) {
            const auto* leaf = node.body.get<vale_formats::NodeBody::Species>();
            // A leaf lies below the current node when its path begins with the current one: "01"
            // keeps "010" and "0110" but not "00". At the root the path is empty and leaves
            // nothing out. The number is tested before it is narrowed to ObjectType.
            if (!leaf || leaf->object_type >= 65536 || !node.path.starts_with(path)) continue;
            possible.push_back({leaf->name, static_cast<ObjectType>(leaf->object_type)});
        }
        std::stable_sort(possible.begin(), possible.end(),
                         [](const PossibleSpecies& a, const PossibleSpecies& b) { return a.name < b.name; });
    }
    list.reset(possible.size());
    list.rows_hidden = !has_target;
    if (has_target) {
        ctx.game.identify_target = target;
        ctx.game.identify_path = path;
    } else {
        // Without a saved path, open does not try to resume and starts a new round.
        ctx.game.identify_path.reset();
    }
    ctx.game.identify_category = category;
}

// A wrong guess leaves path and target alone, so the same species can be tried again. A right one
// reports it to the world and ends the round, but target stays set for the button that opens the
// species' own page.
void IdentifyPage::guess(ObjectType type, PdaContext& ctx) {
    if (!has_target || type != target) {
        ctx.play(pda_sound::WRONG);
        result = IdentifyResult::Sorry;
        return;
    }
    ctx.play(pda_sound::RIGHT);
    (void)pda_dispatch(ctx, vale_sim::cmd::Identify{type});
    // The draws a search for the species would take, so that the generator
    // moves on as it always has after a right guess.
    const auto species = collect_species_entries(ctx);
    (void)draw_until(ctx.game.ui_rng, static_cast<std::uint32_t>(species.size()),
                     [&](std::uint32_t t) { return t == type; });
    result = IdentifyResult::Correct;
    // The round is over, so a page opened from here on must draw a new target.
    ctx.game.identify_path.reset();
}

// The pointer leads into tree and is no longer valid once restart loads another one. There is no
// node without a target or a tree.
const vale_formats::IdentifierNode* IdentifyPage::current_node() const {
    if (!has_target || !tree) return nullptr;
    return tree->find_node(path);
}

// Press and draw both lay out the words through this call, so the places that react are the places
// where the words are shown.
std::vector<ui8::PlacedWord> IdentifyPage::node_words(const ui8::BitmapFonts& fonts) const {
    const auto* node = current_node();
    if (!node) return {};
    const auto segments = node_segments(*node);
    return ui8::draw_wrapped_text(fonts, segments, NODE_TEXT);
}

// Handles the message box first, then the tabs, the answers, the links and last the list. With the
// box open, a press elsewhere in the page area just makes a sound, but the tabs still work and
// start a new round.
PdaAction IdentifyPage::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    if (result != IdentifyResult::Guessing) {
        if (in_rect_inclusive(RESULT_BOX, x, y)) {
            if (inside(NEXT_BUTTON, x, y)) {
                ctx.play(pda_sound::NEXT_SPECIES);
                ctx.play(pda_sound::CATEGORY);
                restart(category, ctx);
            } else if (inside(SECOND_BUTTON, x, y)) {
                if (result == IdentifyResult::Sorry) {
                    ctx.play(pda_sound::TRY_AGAIN);
                    // Back to the root with the same target, so the player can answer the
                    // questions afresh.
                    result = IdentifyResult::Guessing;
                    path.clear();
                    refresh(ctx);
                } else {
                    ctx.play(pda_sound::NEXT_SPECIES);
                    result = IdentifyResult::Guessing;
                    // The result is already back to Guessing here, so the message box does not
                    // stay behind when the page is left.
                    if (has_target) return PdaAction::show_species(target);
                }
            }
            return PdaAction::nothing();
        }
        if (within(x, y, 69, 570, 59, 411)) {
            ctx.play(pda_sound::BUSY_AREA);
            return PdaAction::nothing();
        }
    }
    if (const auto tab = category_tab_at(x, y)) {
        ctx.play(pda_sound::CATEGORY);
        restart(*tab, ctx);
        return PdaAction::nothing();
    }
    // Past this point the message box is closed, so questions, links and list react during
    // guessing alone.
    if (result != IdentifyResult::Guessing) return PdaAction::nothing();
    if (const auto* node = current_node()) {
        if (node->body.get<vale_formats::NodeBody::Question>() && x > 80) {
            for (std::uint8_t b = 0; b < 2; ++b) {
                if (!in_box(b, x, y)) continue;
                // The press just remembers the box. The answer counts on release, so the player
                // can still slide off it.
                answer_pressed = true;
                answer = b;
                return PdaAction::nothing();
            }
        }
        for (const auto& word : node_words(ctx.fonts)) {
            if (word.link == 0 || !inside({word.x, word.y, word.width, word.height}, x, y)) continue;
            // Shortens the path, so the refresh below brings back species that later answers had
            // ruled out.
            path = link_target_path(path, word.link);
            ctx.play(pda_sound::LINK);
            refresh(ctx);
            return PdaAction::nothing();
        }
    }
    const auto hit = list.press_at(x, y, ctx.game.time_ms, ctx.game.touch, true);
    if (hit.code == ListPressCode::Row && hit.row < possible.size()) {
        // Keeps the spot of the guess. While the result is shown, draw hands it to the list in
        // place of the pointer, so moving the mouse does not change the marked row.
        guess_x = x;
        guess_y = y;
        guess(possible[hit.row].object_type, ctx);
    }
    return PdaAction::nothing();
}

// Finishes what press began: first a row press that did not become a drag, then an answer box.
PdaAction IdentifyPage::release(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    const bool row_press = list.press == PRESS_ROW && !list.dragging;
    const std::uint64_t row = list.press_row;
    list.end_press();
    if (row_press && result == IdentifyResult::Guessing && row < possible.size()) {
        guess_x = x;
        guess_y = y;
        guess(possible[row].object_type, ctx);
        return PdaAction::nothing();
    }
    const bool was_pressed = answer_pressed;
    answer_pressed = false;
    const auto* node = current_node();
    // Counts only if the pointer is let go over the same box it was pressed on and the node is
    // still a question.
    if (was_pressed && node && node->body.get<vale_formats::NodeBody::Question>() && in_box(answer, x, y)) {
        ctx.play(pda_sound::ANSWER);
        // The left box adds '0' and the right one '1', so "01" and the right box lead to "011".
        path.push_back(answer == 0 ? '0' : '1');
        refresh(ctx);
    }
    return PdaAction::nothing();
}

void IdentifyPage::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    const auto [px, py] = ctx.game.pointer;
    draw_bitmap(frame, ctx, 302, 69, 59);
    if (!has_target) {
        draw_box(frame, ctx, {77, 78, 310, 200},
                 fmt::format("You have no more {} to identify at this time.", NONE_LEFT_NOUNS[category]), 3, 255,
                 ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, true);
    } else {
        // The first three categories are plants, the others animals.
        draw_box(frame, ctx, {74, 59, 315, 20}, category < 3 ? "What is it?" : "Who is it?", 0, TEXT_COLOUR,
                 ui8::ALIGN_CENTRE);
        draw_box(frame, ctx, {401, 59, 170, 20}, "Possible Species", 0, TEXT_COLOUR);
        draw_bitmap(frame, ctx, TARGET_PICTURE_BASE + target, 77, 78);
        if (const auto* node = current_node()) {
            if (const auto* q = node->body.get<vale_formats::NodeBody::Question>()) {
                draw_box(frame, ctx, {248, 289, 140, 67}, q->text, 0, TEXT_COLOUR, ui8::ALIGN_CENTRE,
                         ui8::ALIGN_CENTRE, true);
                for (std::uint8_t b = 0; b < 2; ++b) {
                    // The pressed look goes away when the pointer leaves the box, which matches
                    // what a release there would do.
                    const bool pressed = answer_pressed && answer == b && in_box(b, px, py);
                    draw_bitmap(frame, ctx, pressed ? 320 : 319, BOX_X[b], BOX_Y);
                    const auto [w, h] = bitmap_size(ctx, q->answers[b].picture);
                    // Centres the picture in the box: one 100 wide starts (152 - 100) / 2 = 26
                    // pixels in.
                    draw_bitmap(frame, ctx, q->answers[b].picture, BOX_X[b] + (BOX_W - w) / 2, BOX_Y + (BOX_H - h) / 2);
                }
            }
            for (const auto& word : node_words(ctx.fonts)) {
                const bool lit = word.link != 0 && inside({word.x, word.y, word.width, word.height}, px, py);
                ui8::draw_text(frame, ctx.fonts, 1, word.x, word.y, word.text, lit ? LINK_HOVER_COLOUR : WORD_COLOUR);
            }
        }
    }
    const bool guessing = result == IdentifyResult::Guessing;
    const bool one_left = possible.size() == 1;
    list.draw(frame, ctx, guessing ? px : guess_x, guessing ? py : guess_y,
              [&](FrameBuffer& f, std::uint64_t row, Rect slot, std::uint8_t colour) {
                  // Marks the last remaining species, but just when its row has the normal colour,
                  // so that the list's other row colours still show.
                  if (one_left && colour == TEXT_COLOUR) colour = ONE_LEFT_COLOUR;
                  ui8::draw_text_clipped(f, ctx.fonts, 0, slot.x + 8, slot.y, possible[row].name, colour,
                                         slot_end(slot));
              });
    std::uint64_t marks = 0;
    for (std::size_t c = 0; c < 6; ++c)
        if (none_left[c]) marks |= std::uint64_t{1} << (8 * c);
    draw_category_tabs(frame, ctx, category, marks);
    // Drawn last, because the message box has to cover the page beneath it.
    if (!guessing) {
        const bool sorry = result == IdentifyResult::Sorry;
        draw_bitmap(frame, ctx, sorry ? 317 : 316, 120, 106);
        const std::string message =
            sorry ? std::string("Sorry! | | Better go back and | look more carefully.")
                  : fmt::format("Correct! | | {}, your species | list has been updated.", ctx.game.park_ranger_name());
        draw_box(frame, ctx, RESULT_BOX, message, 4, 255, ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, true);
        draw_box(frame, ctx, NEXT_BUTTON, "Next species", 0, 255, ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, true);
        if (sorry) draw_box(frame, ctx, SECOND_BUTTON, "Try Again", 0, 255, ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, true);
    }
}

std::optional<PdaTooltip> IdentifyPage::hover(std::int32_t x, std::int32_t y) const {
    // Tested before the next line, which turns off all tooltips in the page area while a result is
    // shown.
    if (result == IdentifyResult::Correct && inside(SECOND_BUTTON, x, y))
        return PdaTooltip{"Go to the field guide page for this species", SECOND_BUTTON, 720, false};
    if (result != IdentifyResult::Guessing && within(x, y, 69, 570, 59, 411)) return std::nullopt;
    const auto* node = current_node();
    const auto* q = node ? node->body.get<vale_formats::NodeBody::Question>() : nullptr;
    if (q && x > 80) {
        // The two answers get the ids 721 and 722, and their tips are placed above the boxes.
        for (std::uint8_t b = 0; b < 2; ++b)
            if (in_box(b, x, y))
                return PdaTooltip{q->answers[b].text, {BOX_X[b], BOX_Y, BOX_W, BOX_H}, 721u + b, true};
    }
    return category_tab_tooltip(x, y);
}

}  // namespace vale_game::pda
