/*
 * Paints back to front into one frame buffer, so whatever is drawn later covers what came before.
 * The panels appear only while no popup is open, and the card tray only as part of them. Drawing
 * and captions both take their rectangles from panels() and tray_slot(), which keeps a caption on
 * the control the player sees. Pictures drawn here by number go through draw_sprite and its store
 * of prepared runs.
 */
#include <algorithm>

#include <fmt/format.h>

#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/ui8/page.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_render/draw.hpp"

// Painting the park screen: the park through the renderer, the footprint of
// the object about to be placed, the panels or the open popup, then the
// advisor, the About box, the menu bar, the message box and the file dialog.
// Also the caption of the control under the pointer.

namespace vale_game::park {

namespace {

inline constexpr std::uint32_t COMPASS_SPRITE = 8, COMPASS_HIDDEN_SPRITE = 9;
// The compass with the arrow of scroll direction 0..7.
inline constexpr std::uint32_t COMPASS_ARROW_SPRITES[] = {16, 17, 10, 11, 12, 13, 14, 15};
inline constexpr std::uint32_t RIGHT_BAR_SPRITE = 30;
// First pictures of two runs indexed by position on the bar, not by category number: button 2 uses
// 52 when its category is shown and 82 when hidden.
inline constexpr std::uint32_t CATEGORY_SPRITE = 50, CATEGORY_HIDDEN_SPRITE = 80;
inline constexpr std::uint32_t STRIP_SPRITE = 57, STRIP_HIDDEN_SPRITE = 87;
inline constexpr std::uint32_t MAIL_SPRITE = 312;
inline constexpr std::uint8_t CHOSEN_OUTER = 253, CHOSEN_INNER = 56;

// Two nested one-pixel rings: for a 30 by 20 rectangle the inner one starts one pixel in and
// measures 28 by 18.
void outline_chosen(vale_render::FrameBuffer& frame, const Rect& r) {
    ui8::draw_rect_outline(frame, r, CHOSEN_OUTER);
    ui8::draw_rect_outline(frame, {r.x + 1, r.y + 1, r.width - 2, r.height - 2}, CHOSEN_INNER);
}

ui8::PageContext page_context(common::GameContext& ctx) {
    return {ctx.pointer[0], ctx.pointer[1], ctx.logical_size[0], ctx.logical_size[1]};
}

}  // namespace

// An id without a picture draws nothing, so callers may pass computed ids unchecked.
void ParkView::draw_sprite(vale_render::FrameBuffer& frame, const common::GameContext& ctx, std::uint32_t id,
                           std::int32_t x, std::int32_t y) {
    // The same pixels as blit_sprite, from runs built once per picture.
    if (const auto* s = ctx.data->sprite(id)) vale_render::blit_spans(frame, *s, sprite_spans.spans_for(id, *s), x, y, {});
}

// Decides whether the footprint under the pointer is drawn, which happens only for the people tool
// with no popup open.
bool ParkView::outline_wanted(const common::GameContext& ctx) const {
    if (tool != PEOPLE_CATEGORY || popup != Popup::None) return false;
    // A mouse is aiming all the time. With touch and place-on-release set, the pointer counts only
    // during a press that will place on release; otherwise it would mark a spot the finger has
    // left.
    const bool aimed = !ctx.touch || !ctx.settings.config.touch_place_on_release ||
                       (drag_state != DragState::NoPress && touch_action == TouchAction::PlaceOnRelease);
    if (!aimed) return false;
    if (message_box || file_dialog || file_picker || touch_menu_open || menu_bar.open || menu_bar.bar_visible)
        return false;
    const std::int32_t x = ctx.pointer[0], y = ctx.pointer[1];
    return contains(view_rect, x, y) && !is_over_ui(x, y);
}

// Negative view sizes are raised to 0 before the cast below, since as unsigned numbers they would
// become huge.
void ParkView::draw(vale_render::FrameBuffer& frame, common::GameContext& ctx) {
    // The renderer, the footprint and the park map share this one viewport, so the outlined cell
    // matches the ground as painted.
    const auto view = viewport();
    // A land cell under an object gets no ground, and an object's picture
    // need not cover its cell: without this, whatever the frame showed before
    // (a closed list, the computer, the screen before) would show through.
    frame.fill_rect(view_rect.x, view_rect.y, static_cast<std::uint32_t>(std::max(view_rect.width, 0)),
                    static_cast<std::uint32_t>(std::max(view_rect.height, 0)), 0);
    ctx.renderer.draw_view(frame, ctx.simulation.world().park, view);
    if (outline_wanted(ctx)) {
        // No outline appears if the category has no selected card, as when its list is empty.
        if (const auto type = selected_card_object(PEOPLE_CATEGORY, ctx)) {
            const auto cell = vale_render::screen_to_cell(view, ctx.pointer[0], ctx.pointer[1]);
            vale_render::draw_tile_outline(frame, view, cell.x, cell.y, footprint_size(ctx.simulation.catalog(), *type));
        }
    }
    // A popup takes the place of the panels. If its object is not there, the bare park shows.
    switch (popup) {
        case Popup::None: draw_panels(frame, ctx); break;
        case Popup::ParkMap:
            if (park_map) park_map->draw(frame, view, ctx, sprite_spans);
            break;
        case Popup::Computer:
            if (pda) pda->draw(frame, ctx);
            break;
    }
    // Used without a check, so the advisor must exist before the first draw.
    advisor->draw(frame, ctx);
    if (about) ui8::draw_about_page(frame, page_context(ctx), *about, ctx.fonts, *ctx.data);
    menu_bar.draw(frame, ctx.fonts, menu_bar_state_of(ctx));
    if (!ctx.touch && message_box) message_box->draw(frame, ctx.fonts);
    // Comes last so that it lies on top of everything else.
    if (file_dialog) file_dialog->draw(frame, ctx.fonts);
}

void ParkView::draw_panels(vale_render::FrameBuffer& frame, common::GameContext& ctx) {
    const auto& park = ctx.simulation.world().park;
    const PanelLayout p = panels();
    ui8::draw_date_panel(frame, ctx.fonts, *ctx.data, park.calendar.step, park.money, view_rect.x, view_rect.y);
    draw_sprite(frame, ctx, COMPASS_SPRITE, p.compass.x, p.compass.y);
    // Values of 8 and up mean no arrow, and the test keeps the index inside the table of eight.
    if (scroll_dir < 8) draw_sprite(frame, ctx, COMPASS_ARROW_SPRITES[scroll_dir], p.compass.x, p.compass.y);
    // With the panels hidden, only the date panel, the compass and the mail icon remain; this
    // picture goes over the compass already drawn.
    if (panels_hidden) {
        draw_sprite(frame, ctx, COMPASS_HIDDEN_SPRITE, p.compass.x, p.compass.y);
    } else {
        for (std::size_t i = 0; i < p.right_buttons.size(); ++i) {
            draw_sprite(frame, ctx, RIGHT_BAR_SPRITE + static_cast<std::uint32_t>(i), p.right_buttons[i].x, p.right_buttons[i].y);
        }
        // Tools from TOOL_NET to TOOL_MICROPHONE must be numbered in the order of the right
        // buttons, as the difference is the button's index.
        if (ctx.touch && tool >= TOOL_NET && tool <= TOOL_MICROPHONE) outline_chosen(frame, p.right_buttons[tool - TOOL_NET]);
        for (std::size_t i = 0; i < p.category_buttons.size(); ++i) {
            // The position i picks rectangles and pictures, while the category c picks the mask
            // bit and is compared with the tool. The two numberings need not agree.
            const std::uint8_t c = common::CATEGORY_ORDER[i];
            // A clear bit means hidden: mask 9 shows categories 0 and 3 and hides the others.
            const bool hidden = (park.map_categories & (1u << c)) == 0;
            draw_sprite(frame, ctx, hidden ? STRIP_HIDDEN_SPRITE : STRIP_SPRITE, p.strip_targets[i].x, p.strip_targets[i].y);
            draw_sprite(frame, ctx, (hidden ? CATEGORY_HIDDEN_SPRITE : CATEGORY_SPRITE) + static_cast<std::uint32_t>(i),
                   p.category_buttons[i].x, p.category_buttons[i].y);
            if (ctx.touch && tool == c) outline_chosen(frame, p.category_buttons[i]);
        }
        draw_card_tray(frame, ctx);
    }
    if (mail_icon_on) draw_sprite(frame, ctx, MAIL_SPRITE, p.mail_icon.x, p.mail_icon.y);
}

// Returns the text, the rectangle it belongs to and an id for the control, or nothing. The first
// match wins, so the order of the tests matters.
std::optional<Caption> ParkView::update_tooltip(std::int32_t x, std::int32_t y, common::GameContext& ctx) {
    // No caption appears while something else has the player's attention, nor during scrolling or
    // a tool drag.
    if (message_box || file_dialog || file_picker || touch_menu_open || about || menu_bar.open ||
        menu_bar.bar_visible || scroll_dir != NOT_SCROLLING || drag_tool != NO_TOOL) {
        return std::nullopt;
    }
    if (popup == Popup::None && !panels_hidden) {
        const PanelLayout p = panels();
        for (std::size_t i = 0; i < p.right_buttons.size(); ++i) {
            if (contains(p.right_buttons[i], x, y)) {
                return Caption{std::string(RIGHT_BUTTON_NAMES[i]), p.right_buttons[i], 100 + static_cast<std::uint32_t>(i)};
            }
        }
        for (std::size_t i = 0; i < p.category_buttons.size(); ++i) {
            const std::uint8_t c = common::CATEGORY_ORDER[i];
            // Tested before the button, so the strip wins wherever the two overlap.
            if (contains(p.strip_targets[i], x, y)) {
                const bool hidden = (ctx.simulation.world().park.map_categories & (1u << c)) == 0;
                // The text names the opposite of the current state, which is what the strip offers
                // to do.
                return Caption{hidden ? "Show" : "Hide", p.strip_targets[i], 300 + static_cast<std::uint32_t>(i)};
            }
            if (contains(p.category_buttons[i], x, y)) {
                return Caption{std::string(CATEGORY_BAR_NAMES[i]), p.category_buttons[i], 200 + static_cast<std::uint32_t>(i)};
            }
        }
    }
    if (popup == Popup::None && tray) {
        if (const auto k = card_tray_hits(x, y)) {
            // The hit is a slot on the page: slot 2 on a page starting at card 12 is card 14.
            const auto& card = tray->cards[tray->shown().first + *k];
            const auto* record = ctx.simulation.catalog().object_type(card.object_type);
            // An object missing from the catalog leaves the name blank but keeps the price. The id
            // follows the object type rather than the slot, so different objects shown in one slot
            // after a page turn have different ids.
            return Caption{fmt::format("{} (${})", record ? record->name : std::string(), card.price),
                           tray_slot(view_rect, *k), 1000 + std::uint32_t{card.object_type}};
        }
    }
    if (popup == Popup::ParkMap && park_map) {
        if (auto tab = park_map->tab_at(x, y)) return Caption{std::move(tab->text), tab->anchor, tab->id};
    }
    if (popup == Popup::Computer && pda) return pda->hover_tooltip(x, y, ctx);
    return std::nullopt;
}

}  // namespace vale_game::park
