// Every way a press ends before its release leaves the game as a plain lift
// would, but that nothing acts on it: the lift itself, another window taking
// the focus, a minimise, Back, Escape and, on a touch screen, a change of the
// window's size. Whatever ended it, the next wheel turn without a move
// scrolls what the pointer is over, a tap in place acts at once, a hover
// over the map pans nothing, and the long-press caption goes with the press
// (a lift alone leaves it up for its time). Played in the real window loop
// in touch mode, with the mouse standing in for the finger.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "common/game_window.hpp"

namespace {

using namespace vale_test_game;
using vale_platform::test_support::Video;

enum class End : std::uint8_t { Lift, Focus, Minimise, Back, Escape, Resize };
enum class Next : std::uint8_t { Wheel, TapInPlace, Hover, Caption };

constexpr std::array<End, 6> ENDS{End::Lift, End::Focus, End::Minimise, End::Back, End::Escape, End::Resize};

const char* name_of(End end) {
    switch (end) {
        case End::Lift: return "a lift";
        case End::Focus: return "another window took the focus";
        case End::Minimise: return "a minimise";
        case End::Back: return "Back";
        case End::Escape: return "Escape";
        case End::Resize: return "a resize and back";
    }
    return "";
}

// The settings scroll at this size; the map lies under the middle of the window.
constexpr int WIDTH = 900, HEIGHT = 540;
constexpr int MAP_X = 450, MAP_Y = 200;
// Wheel notches turned, and what one of them scrolls at least.
constexpr int NOTCHES = 3;
constexpr float LEAST_SCROLL = 20.0f;

class PressEnd : public testing::Test {
protected:
    void SetUp() override {
        Walked w = walked(INTO_THE_PARK, true);
        ASSERT_TRUE(w.ok);
        shell_ = w.walk.shell.get();
        video_.emplace();
        ASSERT_TRUE(video_->ok()) << video_->error();
        loop_ = game_window(w, Scaling::Fit);
        loop_->resume();
        if (loop_->first_error()) GTEST_SKIP() << "no window here: " << loop_->first_error()->message();
        window_ = SDL_GetWindowFromID(loop_->window_id());
        ASSERT_NE(window_, nullptr);
        resize(WIDTH, HEIGHT);
    }
    void TearDown() override { loop_.reset(); }

    park::ParkView& park() { return *park_of(shell_->screen); }
    void settle() { ::vale_test_game::settle(*loop_); }
    void resize(int w, int h) {
        SDL_SetWindowSize(window_, w, h);
        settle();
    }
    void key(SDL_Scancode code) {
        push_key(code, true);
        push_key(code, false);
        settle();
    }

    // The touch game menu's settings, opened by taps.
    bool open_settings() {
        const auto menu = widget_centre(*loop_, "☰ Menu");
        if (!menu) return false;
        tap(menu->first, menu->second);
        const auto settings = widget_centre(*loop_, "Settings...");
        if (!settings) return false;
        tap(settings->first, settings->second);
        return shell_->context.settings_open;
    }
    void tap(int x, int y) {
        push_mouse(SDL_MOUSEMOTION, x, y);
        push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        push_mouse(SDL_MOUSEBUTTONUP, x, y);
        settle();
    }

    // A press held at the place ends, then its lift comes where a lift still
    // comes; what Back or Escape opened over the park is closed again.
    void press_and_end(End end, int x, int y) {
        push_mouse(SDL_MOUSEMOTION, x, y);
        push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        settle();
        end_held(end);
        lift(end, x, y);
    }
    void end_held(End end) {
        switch (end) {
            case End::Lift: return;
            case End::Focus: push_window_event(*loop_, SDL_WINDOWEVENT_FOCUS_LOST); break;
            case End::Minimise: push_window_event(*loop_, SDL_WINDOWEVENT_MINIMIZED); break;
            case End::Back: push_key(SDL_SCANCODE_AC_BACK, true), push_key(SDL_SCANCODE_AC_BACK, false); break;
            case End::Escape: push_key(SDL_SCANCODE_ESCAPE, true), push_key(SDL_SCANCODE_ESCAPE, false); break;
            case End::Resize: resize(WIDTH + 100, HEIGHT + 60); break;
        }
        settle();
        menu_opened_ = park_of(shell_->screen) && park().touch_menu_open;
    }
    void lift(End end, int x, int y) {
        if (end == End::Minimise) push_window_event(*loop_, SDL_WINDOWEVENT_RESTORED);
        if (end == End::Resize) resize(WIDTH, HEIGHT);
        push_mouse(SDL_MOUSEBUTTONUP, x, y);
        settle();
        if (end == End::Focus) push_window_event(*loop_, SDL_WINDOWEVENT_FOCUS_GAINED);
        settle();
        // Back and Escape drop the tool chosen, or open the game menu.
        if (park().touch_menu_open && end == End::Back) key(SDL_SCANCODE_AC_BACK);
        if (park().touch_menu_open && end == End::Escape) key(SDL_SCANCODE_ESCAPE);
    }

    // Owned by the loop.
    shell::Shell* shell_ = nullptr;
    std::optional<Video> video_;
    std::unique_ptr<WindowLoop> loop_;
    SDL_Window* window_ = nullptr;
    // The end opened the game menu over the park.
    bool menu_opened_ = false;
};

// Back and Escape close the settings window a press in it ends in: nothing
// is left there to turn or tap, so those two meet the wheel and the tap only
// over the park (the hover and the caption).
TEST_F(PressEnd, TheNextWheelTurnAndTapInPlaceActAtOnce) {
    ASSERT_TRUE(open_settings());
    const char* const SWITCH = "Drag to aim buildings (release to place)";
    const bool& place_on_release = shell_->context.settings.config.touch_place_on_release;
    for (const End end : ENDS) {
        if (end == End::Back || end == End::Escape) continue;
        SCOPED_TRACE(name_of(end));
        // Back at the top.
        push_mouse(SDL_MOUSEMOTION, WIDTH / 2, HEIGHT / 2);
        for (int i = 0; i < 12; ++i) push_wheel(1.0f, WIDTH / 2, HEIGHT / 2);
        settle();
        const auto row = widget_of(*loop_, "Widescreen park view");
        ASSERT_TRUE(row);
        // On the row's label, which does nothing.
        const int label_x = static_cast<int>(row->min_x) - 300,
                  label_y = static_cast<int>((row->min_y + row->max_y) / 2);
        press_and_end(end, label_x, label_y);
        ASSERT_TRUE(shell_->context.settings_open);
        for (int i = 0; i < NOTCHES; ++i) {
            push_wheel(-1.0f, label_x, label_y);
            settle();
        }
        const auto scrolled = widget_of(*loop_, "Widescreen park view");
        ASSERT_TRUE(scrolled);
        EXPECT_LE(scrolled->min_y, row->min_y - NOTCHES * LEAST_SCROLL) << "the wheel turned nothing";

        const auto at = widget_centre(*loop_, SWITCH);
        ASSERT_TRUE(at);
        const bool before = place_on_release;
        press_and_end(end, at->first, at->second);
        EXPECT_EQ(place_on_release, end == End::Lift ? !before : before) << "the lift acted";
        const bool after_end = place_on_release;
        push_mouse(SDL_MOUSEBUTTONDOWN, at->first, at->second);
        push_mouse(SDL_MOUSEBUTTONUP, at->first, at->second);
        settle();
        EXPECT_NE(place_on_release, after_end) << "the tap in place did nothing";
    }
}

// A press on the map with no tool pans the view as it moves; ended, it pans
// nothing more, and its long-press caption goes with it.
TEST_F(PressEnd, NoPanNorCaptionOutlivesThePress) {
    const auto trees = park().panels().category_buttons[0];
    for (const End end : ENDS) {
        SCOPED_TRACE(name_of(end));
        // The press on the Trees button below opened its cards and chose the tool.
        park().close_card_tray();
        park().tool = park::NO_TOOL;
        press_and_end(end, MAP_X, MAP_Y);
        EXPECT_EQ(menu_opened_, end == End::Back || end == End::Escape);
        EXPECT_FALSE(park().touch_menu_open);
        const auto origin = std::pair{park().origin_x, park().origin_y};
        push_mouse(SDL_MOUSEMOTION, MAP_X + 100, MAP_Y + 60);
        push_mouse(SDL_MOUSEMOTION, MAP_X + 200, MAP_Y + 120);
        settle();
        EXPECT_EQ(std::pair(park().origin_x, park().origin_y), origin) << "a hover panned the view";

        // Held on the Trees button until its caption shows.
        const int x = trees.x + trees.width / 2, y = trees.y + trees.height / 2;
        push_mouse(SDL_MOUSEMOTION, x, y);
        push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
        settle();
        for (std::uint64_t t = 0; t <= shell::LONG_PRESS_MS; t += shell::STEP_MS) shell_->update();
        ASSERT_TRUE(shell_->tooltip.text.has_value()) << "no caption";
        end_held(end);
        EXPECT_EQ(shell_->tooltip.text.has_value(), end == End::Lift) << "the caption outlived its press";
        lift(end, x, y);
        if (end == End::Lift) {
            EXPECT_TRUE(shell_->tooltip.text.has_value()) << "the lift took the caption";
        }
        for (std::uint64_t t = 0; t <= shell::CAPTION_MS; t += shell::STEP_MS) shell_->update();
        EXPECT_FALSE(park().touch_menu_open);
    }
    // The press still pans where it is not ended.
    park().close_card_tray();
    park().tool = park::NO_TOOL;
    const auto origin = std::pair{park().origin_x, park().origin_y};
    push_mouse(SDL_MOUSEMOTION, MAP_X, MAP_Y);
    push_mouse(SDL_MOUSEBUTTONDOWN, MAP_X, MAP_Y);
    push_mouse(SDL_MOUSEMOTION, MAP_X + 100, MAP_Y + 60);
    push_mouse(SDL_MOUSEMOTION, MAP_X + 200, MAP_Y + 120);
    push_mouse(SDL_MOUSEBUTTONUP, MAP_X + 200, MAP_Y + 120);
    settle();
    EXPECT_NE(std::pair(park().origin_x, park().origin_y), origin);
}

}  // namespace
