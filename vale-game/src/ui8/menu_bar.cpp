/*
 * Lays out, tracks and paints a menu bar that appears when the pointer nears the top edge, with
 * one drop-down list at a time. Pointer moves go to hover and presses to press, which reports the
 * chosen command, a press it swallowed, or one meant for somebody else. Both share their geometry
 * with draw through the same layout functions, so what is lit, hit and painted agrees as long as
 * they get the same fonts and item state. The remembered indices count only while their matching
 * flag is set.
 */
#include "vale_game/ui8/menu_bar.hpp"

#include <algorithm>
#include <optional>

#include "vale_game/ui8/text.hpp"

namespace vale_game::ui8 {

namespace {

// Used for measuring as well as drawing; the two must stay the same font or labels will not fit
// their boxes.
constexpr std::uint8_t FONT = FONT_DIALOG;

// The label is looked up by command number, so the label table has to follow the numbering of the
// commands.
constexpr MenuRow item(MenuCommand c) { return {MENU_COMMAND_LABELS[command_id(c)], command_id(c)}; }
constexpr MenuRow SEPARATOR{};

constexpr std::array PARK_ROWS = {item(MenuCommand::Minimize),  SEPARATOR, item(MenuCommand::New),
                                  item(MenuCommand::Open),      item(MenuCommand::Save), SEPARATOR,
                                  item(MenuCommand::PrintCertificate), item(MenuCommand::PageSetup),
                                  item(MenuCommand::Print),     SEPARATOR, item(MenuCommand::Exit)};
constexpr std::array DISASTER_ROWS = {item(MenuCommand::Fire), item(MenuCommand::Kudzu),
                                      item(MenuCommand::GarbageDump), item(MenuCommand::AlienInvasion), SEPARATOR,
                                      item(MenuCommand::NoDisasters)};
constexpr std::array OPTION_ROWS = {item(MenuCommand::PauseSimulation), SEPARATOR,
                                    item(MenuCommand::SoundOff),        item(MenuCommand::BackgroundSoundsOff),
                                    SEPARATOR,                          item(MenuCommand::MalloOff),
                                    SEPARATOR,                          item(MenuCommand::Settings)};
constexpr std::array ABOUT_ROWS = {item(MenuCommand::About)};

// The right and bottom edges are outside: a rectangle at x 0 with width 10 holds 0 to 9.
// Neighbouring titles and rows therefore never both claim a point. The sums are 64-bit so that
// they cannot overflow.
bool holds(const vale_render::Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && y >= r.y && static_cast<std::int64_t>(x) < static_cast<std::int64_t>(r.x) + r.width &&
           static_cast<std::int64_t>(y) < static_cast<std::int64_t>(r.y) + r.height;
}

std::optional<std::size_t> title_at(const BitmapFonts& fonts, std::int32_t x, std::int32_t y) {
    const auto titles = menu_titles_layout(fonts);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (holds(titles[i], x, y)) return i;
    }
    return std::nullopt;
}

}  // namespace

// The position in this table is what open_menu and title_index store, and the title layout has
// exactly one rectangle for each entry.
const std::array<Menu, 4> MENU_BAR_MENUS = {{
    {"Park", PARK_ROWS},
    {"Disasters", DISASTER_ROWS},
    {"Options", OPTION_ROWS},
    {"About", ABOUT_ROWS},
}};

// Page setup is shown but can never be chosen, and numbers past the last command count as
// disabled.
bool MenuBarState::is_enabled(std::uint8_t id) const {
    if (id == command_id(MenuCommand::PrintCertificate)) return elk;
    if (id == command_id(MenuCommand::PageSetup)) return false;
    return id < MENU_COMMAND_COUNT;
}

bool MenuBarState::is_checked(std::uint8_t id) const {
    switch (static_cast<MenuCommand>(id)) {
        case MenuCommand::Fire: return fire;
        case MenuCommand::Kudzu: return kudzu;
        case MenuCommand::GarbageDump: return garbage_dump;
        case MenuCommand::AlienInvasion: return aliens;
        case MenuCommand::NoDisasters: return disasters_off;
        case MenuCommand::PauseSimulation: return paused;
        case MenuCommand::SoundOff: return sound_off;
        case MenuCommand::BackgroundSoundsOff: return background_sounds_off;
        default: return false;
    }
}

bool MenuBarState::is_visible(std::uint8_t id) const { return id != command_id(MenuCommand::PrintCertificate) || elk; }

// Titles sit side by side from the left edge with 8 pixels on each side of the text. Texts 30 and
// 50 wide give rectangles at 0 with width 46 and at 46 with width 66.
std::array<vale_render::Rect, 4> menu_titles_layout(const BitmapFonts& fonts) {
    std::array<vale_render::Rect, 4> rects;
    std::int32_t x = 0;
    for (std::size_t i = 0; i < MENU_BAR_MENUS.size(); ++i) {
        const std::int32_t w = text_width(fonts, FONT, MENU_BAR_MENUS[i].title) + 16;
        rects[i] = {x, 0, w, MENU_BAR_HEIGHT};
        x += w;
    }
    return rects;
}

// Row indices elsewhere count positions in this filtered list, not in the menu's own table, so
// hiding a row shifts the indices after it.
std::vector<MenuRow> visible_rows(const Menu& menu, const MenuItemState& state) {
    std::vector<MenuRow> rows;
    for (const auto& row : menu.rows) {
        if (row.separator() || state.is_visible(row.id)) rows.push_back(row);
    }
    return rows;
}

vale_render::Rect drop_down_rect(std::size_t menu, std::int32_t title_x, const BitmapFonts& fonts,
                                 const MenuItemState& state) {
    std::int32_t widest = 0;
    // Two pixels of margin at the top and two at the bottom, matching the offset at which
    // drop_down_rows places its first row.
    std::int32_t height = 4;
    for (const auto& row : visible_rows(MENU_BAR_MENUS.at(menu), state)) {
        if (row.separator()) {
            height += MENU_SEPARATOR_HEIGHT;
        } else {
            widest = std::max(widest, text_width(fonts, FONT, row.label));
            height += MENU_ITEM_HEIGHT;
        }
    }
    // The 50 extra pixels hold 22 before the label, for the margin and the check mark column, and
    // 28 after it. A widest label of 70 gives a list 120 wide.
    return {title_x, MENU_BAR_HEIGHT, widest + 50, height};
}

std::vector<MenuRowRect> drop_down_rows(std::size_t menu, std::int32_t title_x, const BitmapFonts& fonts,
                                        const MenuItemState& state) {
    const auto box = drop_down_rect(menu, title_x, fonts, state);
    std::vector<MenuRowRect> out;
    std::int32_t y = box.y + 2;
    for (const auto& row : visible_rows(MENU_BAR_MENUS.at(menu), state)) {
        const std::int32_t h = row.separator() ? MENU_SEPARATOR_HEIGHT : MENU_ITEM_HEIGHT;
        // The size is read before the row is added, so the first row gets index 0.
        out.push_back({row, out.size(), {box.x + 2, y, box.width - 4, h}});
        y += h;
    }
    return out;
}

void MenuBar::hover(std::int32_t x, std::int32_t y, const BitmapFonts& fonts, const MenuItemState& state) {
    // Only the strip above MENU_BAR_REVEAL brings the bar up. Further down, within the bar's
    // height, it stays if already shown, and below the bar it goes away unless a list is open.
    if (y >= MENU_BAR_REVEAL) {
        if (y >= MENU_BAR_HEIGHT && !open) {
            bar_visible = title_hover = item_hover = false;
            return;
        }
        if (!open && !bar_visible) {
            title_hover = item_hover = false;
            return;
        }
    } else {
        bar_visible = true;
    }
    const auto title = y < MENU_BAR_HEIGHT ? title_at(fonts, x, y) : std::nullopt;
    title_hover = title.has_value();
    // Keeps its old value when no title is hit, which is harmless because title_hover is tested
    // first. Hovering another title lights it but does not switch the open list; only a press
    // does.
    if (title) title_index = *title;

    item_hover = false;
    if (!open) return;
    const auto title_x = menu_titles_layout(fonts)[open_menu].x;
    if (!holds(drop_down_rect(open_menu, title_x, fonts, state), x, y)) return;
    for (const auto& row : drop_down_rows(open_menu, title_x, fonts, state)) {
        if (!holds(row.rect, x, y)) continue;
        item_index = row.index;
        // Separators and disabled rows are recorded in item_index yet never count as hovered, so
        // they are not highlighted.
        item_hover = !row.row.separator() && state.is_enabled(row.row.id);
        return;
    }
}

// The open list is tested first, then the bar, then everywhere else. The command itself is not
// carried out here; its number is returned for the caller to act on.
std::uint8_t MenuBar::press(std::int32_t x, std::int32_t y, const BitmapFonts& fonts, const MenuItemState& state) {
    if (open) {
        const auto title_x = menu_titles_layout(fonts)[open_menu].x;
        if (holds(drop_down_rect(open_menu, title_x, fonts, state), x, y)) {
            for (const auto& row : drop_down_rows(open_menu, title_x, fonts, state)) {
                if (!holds(row.rect, x, y)) continue;
                if (row.row.separator() || !state.is_enabled(row.row.id)) break;
                close();
                return row.row.id;
            }
            // A separator, a disabled item or the margin: the list stays open.
            return MENU_TAKEN;
        }
    }
    if ((bar_visible || open) && y < MENU_BAR_HEIGHT) {
        if (const auto title = title_at(fonts, x, y)) {
            // A press on the open menu's own title closes it.
            open = !(open && open_menu == *title);
            // Assigned after the comparison, which needs the previous menu. With menu 1 open, a
            // press on title 2 leaves open true and moves to 2; a second press on 2 closes it.
            open_menu = *title;
            // Otherwise the index from the old list could light a row of the new one.
            item_hover = false;
        } else {
            // An empty stretch of the bar closes the list but leaves the bar showing.
            open = false;
        }
        return MENU_TAKEN;
    }
    // A press outside an open list only dismisses it and is swallowed, so it does not also act on
    // whatever lies beneath.
    if (open) {
        close();
        return MENU_TAKEN;
    }
    return MENU_NOT_TAKEN;
}

// The indices are left alone, since nothing reads them while these flags are false.
void MenuBar::close() { open = bar_visible = title_hover = item_hover = false; }

void MenuBar::draw(vale_render::FrameBuffer& frame, const BitmapFonts& fonts, const MenuItemState& state) const {
    if (!bar_visible && !open) return;
    frame.fill_rect(0, 0, frame.width, MENU_BAR_HEIGHT, colour::WHITE);
    const auto titles = menu_titles_layout(fonts);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const auto& r = titles[i];
        // Two titles can be lit at once: the open menu's and the one under the pointer.
        const bool lit = (open && open_menu == i) || (title_hover && title_index == i);
        if (lit) frame.fill_rect(r.x, r.y, static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height), colour::HIGHLIGHT);
        draw_text(frame, fonts, FONT, r.x + 8, 2, MENU_BAR_MENUS[i].title, lit ? colour::WHITE : colour::BLACK);
    }
    if (!open) return;
    const auto title_x = titles[open_menu].x;
    const auto box = drop_down_rect(open_menu, title_x, fonts, state);
    frame.fill_rect(box.x, box.y, static_cast<std::uint32_t>(box.width), static_cast<std::uint32_t>(box.height), colour::WHITE);
    draw_rect_outline(frame, box, colour::FRAME);
    for (const auto& row : drop_down_rows(open_menu, title_x, fonts, state)) {
        const auto& r = row.rect;
        if (row.row.separator()) {
            // The rule stops 2 pixels short of the row on both sides: a row 100 wide gets pixels 2
            // to 97.
            for (std::int32_t x = r.x + 2; x <= r.x + r.width - 3; ++x) frame.set_pixel(x, r.y + 3, colour::FRAME);
            continue;
        }
        const bool enabled = state.is_enabled(row.row.id);
        std::uint8_t c = enabled ? colour::BLACK : colour::DISABLED;
        // The highlight has to be filled before the check mark and label are drawn, or it would
        // cover them.
        if (enabled && item_hover && item_index == row.index) {
            frame.fill_rect(r.x, r.y, static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height), colour::HIGHLIGHT);
            c = colour::WHITE;
        }
        if (state.is_checked(row.row.id)) draw_text(frame, fonts, FONT, r.x + 5, r.y + 1, "x", c);
        draw_text(frame, fonts, FONT, r.x + 20, r.y + 1, row.row.label, c);
    }
}

}  // namespace vale_game::ui8
