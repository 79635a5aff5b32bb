// The menu bar: the item states, the layout as rectangles, and chains of
// pointer input with the bar's state after each step.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "common/frame_probe.hpp"
#include "common/synthetic_font.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_game/ui8/text.hpp"

using namespace vale_game::ui8;
using vale_render::Rect;
using vale_test_ui::synthetic_fonts;

namespace {

const BitmapFonts& fonts() { return synthetic_fonts(); }

MenuBarState all_flags() {
    MenuBarState s;
    s.paused = s.sound_off = s.background_sounds_off = s.fire = s.kudzu = s.garbage_dump = s.aliens =
        s.disasters_off = s.elk = true;
    return s;
}

// The fields that matter after a step, in one line.
std::string describe(const MenuBar& bar) {
    std::string s = bar.open ? fmt::format("open {}", bar.open_menu) : "closed";
    s += bar.bar_visible ? ", shown" : ", hidden";
    if (bar.title_hover) s += fmt::format(", title {}", bar.title_index);
    if (bar.item_hover) s += fmt::format(", item {}", bar.item_index);
    return s;
}

}  // namespace

TEST(MenuItems, StatesFollowTheSnapshot) {
    const MenuBarState none{};
    const MenuBarState all = all_flags();
    for (std::uint8_t id = 0; id < MENU_COMMAND_COUNT; ++id) {
        const auto c = static_cast<MenuCommand>(id);
        const bool certificate = c == MenuCommand::PrintCertificate, page_setup = c == MenuCommand::PageSetup;
        EXPECT_EQ(none.is_enabled(id), !certificate && !page_setup) << int(id);
        EXPECT_EQ(all.is_enabled(id), !page_setup) << int(id);
        EXPECT_FALSE(none.is_checked(id)) << int(id);
        // The disasters, Pause and the two sound switches can be ticked.
        EXPECT_EQ(all.is_checked(id), c >= MenuCommand::Fire && c <= MenuCommand::BackgroundSoundsOff) << int(id);
        EXPECT_EQ(none.is_visible(id), !certificate) << int(id);
        EXPECT_TRUE(all.is_visible(id)) << int(id);
    }
    EXPECT_FALSE(all.is_enabled(MENU_SEPARATOR));
    EXPECT_FALSE(all.is_enabled(MENU_COMMAND_COUNT));
    // Each flag ticks its own item.
    const std::pair<bool MenuBarState::*, MenuCommand> ticks[] = {
        {&MenuBarState::fire, MenuCommand::Fire},
        {&MenuBarState::kudzu, MenuCommand::Kudzu},
        {&MenuBarState::garbage_dump, MenuCommand::GarbageDump},
        {&MenuBarState::aliens, MenuCommand::AlienInvasion},
        {&MenuBarState::disasters_off, MenuCommand::NoDisasters},
        {&MenuBarState::paused, MenuCommand::PauseSimulation},
        {&MenuBarState::sound_off, MenuCommand::SoundOff},
        {&MenuBarState::background_sounds_off, MenuCommand::BackgroundSoundsOff}};
    for (const auto& [flag, command] : ticks) {
        MenuBarState s;
        s.*flag = true;
        for (std::uint8_t other = 0; other < MENU_COMMAND_COUNT; ++other)
            EXPECT_EQ(s.is_checked(other), other == command_id(command));
    }
}

TEST(MenuBarMenus, EveryCommandHasOneRow) {
    std::vector<int> seen(MENU_COMMAND_COUNT, 0);
    for (const auto& menu : MENU_BAR_MENUS) {
        for (const auto& row : menu.rows) {
            if (row.separator()) continue;
            ++seen.at(row.id);
            EXPECT_EQ(row.label, MENU_COMMAND_LABELS[row.id]);
        }
    }
    for (const int n : seen) EXPECT_EQ(n, 1);
    EXPECT_EQ(MENU_COMMAND_LABELS[command_id(MenuCommand::About)], "About Verdale...");
    EXPECT_EQ(MENU_BAR_MENUS[0].rows.size(), 11u);
}

TEST(MenuBarLayout, TitlesAndDropDowns) {
    // Synthetic widths: "Park" 20, "Disasters" 42, "Options" 32, "About" 25.
    const auto titles = menu_titles_layout(fonts());
    EXPECT_EQ(titles[0], (Rect{0, 0, 36, 19}));
    EXPECT_EQ(titles[1], (Rect{36, 0, 58, 19}));
    EXPECT_EQ(titles[2], (Rect{94, 0, 48, 19}));
    EXPECT_EQ(titles[3], (Rect{142, 0, 41, 19}));

    struct Case { std::size_t menu; bool elk; Rect rect; std::size_t rows; };
    const Case cases[] = {
        // Below Elk the certificate row is hidden; "Page Setup..." (63) is the widest.
        {0, false, {0, 19, 113, 4 + 7 * 18 + 3 * 8}, 10},
        // At Elk "Print Certificate" (74) shows and is the widest.
        {0, true, {0, 19, 124, 4 + 8 * 18 + 3 * 8}, 11},
        {3, false, {142, 19, 78 + 50, 22}, 1},
    };
    for (const auto& c : cases) {
        MenuBarState state;
        state.elk = c.elk;
        EXPECT_EQ(drop_down_rect(c.menu, titles[c.menu].x, fonts(), state), c.rect);
        const auto rows = drop_down_rows(c.menu, titles[c.menu].x, fonts(), state);
        ASSERT_EQ(rows.size(), c.rows);
        std::int32_t y = c.rect.y + 2;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::int32_t h = rows[i].row.separator() ? 8 : 18;
            EXPECT_EQ(rows[i].rect, (Rect{c.rect.x + 2, y, c.rect.width - 4, h})) << i;
            EXPECT_EQ(rows[i].index, i);
            y += h;
        }
        EXPECT_EQ(y + 2, c.rect.y + c.rect.height);
    }
}

TEST(MenuBarInput, PointerChain) {
    // Park list below Elk, rows from y 21: 0 Minimize 21-38, 1 separator,
    // 2 New 47, 3 Open 65, 4 Save 83, 5 separator 101, 6 Page Setup 109,
    // 7 Print 127, 8 separator 145, 9 Exit 153-170; the list is 113 wide.
    enum Act { Hover, Press };
    struct Step { Act act; std::int32_t x, y; int answer; const char* after; };
    const Step steps[] = {
        {Hover, 50, 15, -1, "closed, hidden"},                // below the reveal strip: stays hidden
        {Hover, 50, 9, -1, "closed, shown, title 1"},
        {Hover, 50, 15, -1, "closed, shown, title 1"},        // shown: the whole bar counts
        {Hover, 250, 15, -1, "closed, shown"},
        {Press, 10, 5, MENU_TAKEN, "open 0, shown"},
        {Hover, 10, 30, -1, "open 0, shown, item 0"},
        {Hover, 10, 40, -1, "open 0, shown"},                 // separator
        {Hover, 10, 110, -1, "open 0, shown"},                // Page Setup is disabled
        {Press, 10, 110, MENU_TAKEN, "open 0, shown"},
        {Press, 10, 40, MENU_TAKEN, "open 0, shown"},
        {Press, 10, 20, MENU_TAKEN, "open 0, shown"},         // the list's margin
        {Hover, 40, 5, -1, "open 0, shown, title 1"},
        {Press, 10, 5, MENU_TAKEN, "closed, shown, title 1"}, // the open title closes its list
        {Press, 40, 5, MENU_TAKEN, "open 1, shown, title 1"},
        {Press, 10, 5, MENU_TAKEN, "open 0, shown, title 1"}, // another title switches lists
        {Hover, 200, 300, -1, "open 0, shown"},               // a list keeps the bar shown
        {Press, 300, 300, MENU_TAKEN, "closed, hidden"},      // a press elsewhere closes it
        {Press, 300, 300, MENU_NOT_TAKEN, "closed, hidden"},
        {Hover, 10, 5, -1, "closed, shown, title 0"},
        {Press, 10, 25, MENU_NOT_TAKEN, "closed, shown, title 0"},  // below the bar, no list
        {Press, 200, 5, MENU_TAKEN, "closed, shown, title 0"},      // the bar past the titles
        {Press, 10, 5, MENU_TAKEN, "open 0, shown, title 0"},
        {Hover, 10, 160, -1, "open 0, shown, item 9"},
        {Press, 10, 160, 7, "closed, hidden"},                // Exit runs and the bar hides
        {Hover, 10, 12, -1, "closed, hidden"},
    };
    MenuBar bar;
    const MenuBarState state;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        if (s.act == Hover) {
            bar.hover(s.x, s.y, fonts(), state);
        } else {
            EXPECT_EQ(bar.press(s.x, s.y, fonts(), state), s.answer) << "step " << i;
        }
        EXPECT_EQ(describe(bar), s.after) << "step " << i;
    }
}

TEST(MenuBarInput, CertificateAtElk) {
    MenuBarState state;
    state.elk = true;
    MenuBar bar;
    bar.hover(10, 5, fonts(), state);
    bar.press(10, 5, fonts(), state);
    // At Elk the certificate row (index 6, y 109) is shown and enabled.
    bar.hover(10, 110, fonts(), state);
    EXPECT_EQ(describe(bar), "open 0, shown, item 6");
    EXPECT_EQ(bar.press(10, 110, fonts(), state), command_id(MenuCommand::PrintCertificate));
}

TEST(MenuBarDraw, HighlightsGreysAndTicks) {
    const auto ink_in = [](const vale_render::FrameBuffer& f, Rect r, std::uint8_t c) {
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                if (vale_test_ui::pixel(f, x, y) == c) return true;
        return false;
    };
    vale_render::FrameBuffer frame(320, 200);
    MenuBar bar;
    const MenuBarState state;
    bar.draw(frame, fonts(), state);
    EXPECT_EQ(vale_test_ui::count_colour(frame, 0), frame.pixels.size());  // hidden: nothing

    bar.hover(10, 5, fonts(), state);
    bar.press(10, 5, fonts(), state);
    bar.hover(10, 30, fonts(), state);
    frame.fill_rect(0, 0, 320, 200, 9);
    bar.draw(frame, fonts(), state);
    EXPECT_EQ(vale_test_ui::pixel(frame, 300, 0), colour::WHITE);             // the strip
    EXPECT_EQ(vale_test_ui::pixel(frame, 1, 1), colour::HIGHLIGHT);            // the open title
    EXPECT_EQ(vale_test_ui::pixel(frame, 40, 1), colour::WHITE);
    EXPECT_EQ(vale_test_ui::pixel(frame, 0, 19), colour::FRAME);              // the list's outline
    EXPECT_EQ(vale_test_ui::pixel(frame, 3, 22), colour::HIGHLIGHT);           // the hovered row
    EXPECT_TRUE(ink_in(frame, {22, 22, 40, 16}, colour::WHITE));              // its label
    EXPECT_EQ(vale_test_ui::pixel(frame, 4, 42), colour::FRAME);               // separator at y + 3
    EXPECT_EQ(vale_test_ui::pixel(frame, 3, 42), colour::WHITE);
    EXPECT_TRUE(ink_in(frame, {22, 109, 60, 18}, colour::DISABLED));          // Page Setup
    EXPECT_FALSE(ink_in(frame, {22, 127, 60, 18}, colour::DISABLED));

    // Options with every flag set: ticks on Pause, Sound Off and Background
    // Sounds Off; never on Mallo Off.
    MenuBar options;
    const MenuBarState all = all_flags();
    options.hover(100, 5, fonts(), all);
    options.press(100, 5, fonts(), all);
    frame.fill_rect(0, 0, 320, 200, 9);
    options.draw(frame, fonts(), all);
    const auto rows = drop_down_rows(2, 94, fonts(), all);
    for (const auto& row : rows) {
        if (row.row.separator()) continue;
        const Rect mark{row.rect.x + 5, row.rect.y + 1, 5, 10};
        EXPECT_EQ(ink_in(frame, mark, colour::BLACK), all.is_checked(row.row.id)) << row.row.label;
    }
}
