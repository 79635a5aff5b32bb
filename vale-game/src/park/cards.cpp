/*
 * Opens, pages, hit-tests and paints a tray of cards for one category at a time. Opening closes
 * the previous tray first, which files its page and selection in tray_memory; the lookup that
 * follows restores them within the current limits. The selection is an index into the whole card
 * list, not into the page, so it survives page turns. Opening a tray or turning its page also
 * sends a command naming the object types now in view.
 */
#include <algorithm>

#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/ui8/text.hpp"

// The card tray along the bottom of the park view: the chosen category's
// cards page by page, the selected card, and the page and selection each
// category had when its tray closed.

namespace vale_game::park {

namespace cmd = vale_sim::cmd;

inline constexpr std::uint32_t TRAY_ARROWS_SPRITE = 24, TRAY_LEFT_LIT_SPRITE = 25, TRAY_RIGHT_LIT_SPRITE = 26;
// Bases to which a card's object type and grade are added: object type 12 uses picture 8012.
inline constexpr std::uint32_t CARD_SPRITE_BASE = 8000, BADGE_SPRITE_BASE = 3100;
inline constexpr std::uint8_t SELECTED_CARD_COLOUR = 253;

// Rounds up, so 13 cards at 6 per page give (13 + 5) / 6 = 3 pages. An empty list still counts as
// one page, which keeps pages() - 1 from wrapping; per_page must not be zero.
std::uint64_t CardTray::pages() const {
    const std::uint64_t n = cards.size();
    return std::max<std::uint64_t>(1, (n + per_page - 1) / per_page);
}

// Half-open range of list indexes on the current page. With 13 cards at 6 per page, page 2 gives
// 12 to 13, a single card; an empty list gives 0 to 0.
std::pair<std::uint64_t, std::uint64_t> CardTray::shown() const {
    const std::uint64_t first = std::min<std::uint64_t>(page * per_page, cards.size());
    return {first, std::min<std::uint64_t>(first + per_page, cards.size())};
}

void ParkView::drop_free_items(common::GameContext& ctx) {
    if (!tray) return;
    cmd::DropFreeItems drop;
    const auto [first, last] = tray->shown();
    for (std::uint64_t i = first; i < last; ++i) drop.types.push_back(tray->cards[i].object_type);
    (void)dispatch_request(ctx, std::move(drop));
}

// Works as a toggle: asking for the category that is already the tool closes its tray and leaves
// no tool.
void ParkView::open_category(std::uint8_t category, common::GameContext& ctx) {
    ctx.sound_player.play_sound(sounds::CHOOSE);
    ctx.hide_tooltip = true;
    close_card_tray();
    if (tool == category) {
        tool = NO_TOOL;
        return;
    }
    tool = category;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << category);
    const std::uint8_t shown = ctx.simulation.world().park.map_categories;
    // The command carries the whole mask, so the new bit is OR-ed into the old one. Opening
    // category 3 with mask 1 sends 9.
    if ((shown & bit) == 0) (void)dispatch_request(ctx, cmd::SetMapCategories{static_cast<std::uint8_t>(shown | bit)});
    const auto remembered = tray_memory.find(category);
    const auto [page, selected] = remembered != tray_memory.end() ? remembered->second : std::pair<std::uint64_t, std::uint64_t>{};
    CardTray t;
    t.category = category;
    t.cards = ctx.simulation.world().category_object_types(ctx.simulation.catalog(), category);
    t.per_page = cards_per_page(view_rect.width);
    // The list or the cards per page may differ from last time, so a remembered page 4 becomes
    // page 2 when only three pages exist. per_page has to be set before pages() is called.
    t.page = std::min(page, t.pages() - 1);
    t.selected = std::min<std::uint64_t>(selected, t.cards.empty() ? 0 : t.cards.size() - 1);
    tray = std::move(t);
    // Must follow the assignment to tray, from which it reads the page in view.
    drop_free_items(ctx);
}

void ParkView::close_card_tray() {
    if (!tray) return;
    tray_memory[tray->category] = {tray->page, tray->selected};
    tray.reset();
}

// Checks neither the tray nor the page number; callers make sure that both are valid.
void ParkView::turn_tray_page(std::uint64_t page, common::GameContext& ctx) {
    tray->page = page;
    ctx.sound_player.play_sound(sounds::PAGE);
    drop_free_items(ctx);
}

// Returns whether the point belongs to the tray, even if nothing there reacts, such as the left
// arrow on the first page.
bool ParkView::click_card_tray(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    if (!tray) return false;
    const std::int32_t l = view_rect.x, b = view_rect.y + view_rect.height;
    // The right edge follows the number of cards on this page, so a short last page claims less
    // width.
    const std::int32_t right = l + TRAY_CARDS_LEFT + CARD_PITCH * static_cast<std::int32_t>(tray->shown_count());
    if (x < l + TRAY_ARROWS_LEFT || y < b - TRAY_HEIGHT || y >= b || x >= right) return false;
    if (x < l + TRAY_ARROWS_LEFT + 25) {
        if (contains(tray_left_arrow(view_rect), x, y)) {
            if (tray->page > 0) turn_tray_page(tray->page - 1, ctx);
            return true;
        }
        if (contains(tray_right_arrow(view_rect), x, y)) {
            if (tray->page + 1 < tray->pages()) turn_tray_page(tray->page + 1, ctx);
            return true;
        }
    }
    if (x >= l + TRAY_CARDS_LEFT) {
        const auto i = static_cast<std::uint64_t>((x - l - TRAY_CARDS_LEFT) / CARD_PITCH);
        if (ctx.touch) {
            // A touch only records the slot and where the press began; the selection is left alone
            // here.
            card_press = CardPress{true, i, x, false};
        } else if (i < tray->per_page && tray->page * tray->per_page + i < tray->cards.size()) {
            // Slot to list index: slot 1 on page 2 with 6 per page is card 13.
            tray->selected = tray->page * tray->per_page + i;
            ctx.sound_player.play_sound(sounds::CARD);
            ctx.hide_tooltip = true;
        }
    } else if (ctx.touch) {
        card_press = CardPress{false, tray->per_page, x, false};
    }
    return true;
}

// Answers for a closed tray too, using the remembered selection against a freshly built list. An
// index past the end gives no object.
std::optional<vale_sim::ObjectType> ParkView::selected_card_object(std::uint8_t category,
                                                                   const common::GameContext& ctx) const {
    if (tray && tray->category == category) {
        if (tray->selected >= tray->cards.size()) return std::nullopt;
        return tray->cards[tray->selected].object_type;
    }
    const auto cards = ctx.simulation.world().category_object_types(ctx.simulation.catalog(), category);
    const auto remembered = tray_memory.find(category);
    const std::uint64_t selected = remembered != tray_memory.end() ? remembered->second.second : 0;
    if (selected >= cards.size()) return std::nullopt;
    return cards[selected].object_type;
}

// Returns the slot on the page, to which the caller adds shown().first to reach the card.
std::optional<std::uint64_t> ParkView::card_tray_hits(std::int32_t x, std::int32_t y) const {
    if (!tray) return std::nullopt;
    for (std::uint64_t k = 0; k < tray->shown_count(); ++k) {
        if (contains(tray_slot(view_rect, k), x, y)) return k;
    }
    return std::nullopt;
}

void ParkView::draw_card_tray(vale_render::FrameBuffer& frame, common::GameContext& ctx) {
    if (!tray || tray->shown_count() == 0) return;
    const auto sprite = [&](std::uint32_t id, std::int32_t x, std::int32_t y) { draw_sprite(frame, ctx, id, x, y); };
    const Rect left = tray_left_arrow(view_rect), right = tray_right_arrow(view_rect);
    sprite(TRAY_ARROWS_SPRITE, left.x, left.y);
    if (tray->page > 0) sprite(TRAY_LEFT_LIT_SPRITE, left.x, left.y);
    if (tray->page + 1 < tray->pages()) sprite(TRAY_RIGHT_LIT_SPRITE, right.x, right.y);
    const auto [first, last] = tray->shown();
    for (std::uint64_t i = first; i < last; ++i) {
        const Rect slot = tray_slot(view_rect, i - first);
        sprite(CARD_SPRITE_BASE + tray->cards[i].object_type, slot.x, slot.y);
        sprite(BADGE_SPRITE_BASE + tray->cards[i].grade, slot.x, slot.y);
        // Compares list indexes, so no card is outlined while the selected one is on another page.
        if (i == tray->selected) {
            ui8::draw_rect_outline(frame, slot, SELECTED_CARD_COLOUR);
            ui8::draw_rect_outline(frame, {slot.x + 1, slot.y + 1, slot.width - 2, slot.height - 2}, SELECTED_CARD_COLOUR);
        }
    }
}

}  // namespace vale_game::park
