#pragma once
// The game's shell in the real window loop (SDL's offscreen driver, Mesa's
// software renderer): a shell walked into a screen by a headless script and
// handed to the loop, the overlay's widgets found by their labels, and the
// window system's events as it sends them.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vale_game/headless/runner.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/startup.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "vale_platform/testing/window_loop.hpp"
#include "vale_test/sample_game_store.hpp"

namespace vale_test_game {

using namespace vale_game;
using vale_platform::test_support::WindowLoop;

// From the logo into a new park.
inline constexpr const char* INTO_THE_PARK =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\nclick 515 385\nclick 515 385\n"
    "expect park\n";

// A shell walked by a headless script, to be handed to the window loop.
struct Walked {
    headless::HeadlessShell walk;
    bool ok = false;
    shell::Shell& shell() { return *walk.shell; }
};

inline Walked walked(std::string_view script, bool touch, std::optional<sound::Audio> audio = std::nullopt) {
    Settings s;
    s.seed = 1;
    s.touch = touch;
    Walked w{headless::HeadlessShell(std::make_unique<shell::Shell>(common::GameContext(
                                         vale_test::shared_sample_game().store, std::move(audio), std::move(s))),
                                     std::nullopt)};
    w.ok = headless::run_script(w.walk, script, ".").has_value();
    return w;
}

// A new park with the Trees tool chosen.
inline Walked park_with_trees(bool touch = true) {
    Walked w = walked(INTO_THE_PARK, touch);
    if (!w.ok) return w;
    const auto trees = park_of(w.shell().screen)->panels().category_buttons[0];
    w.walk.click(trees.x + 5, trees.y + 5, 0);
    return w;
}

inline constexpr auto TREES_TOOL = static_cast<park::ParkTool>(vale_formats::ObjectCategory::Tree);

// The overlay's widget of this label, as the next few passes lay it out.
inline std::optional<overlay::WidgetRecord> widget_of(WindowLoop& loop, std::string_view label) {
    std::vector<overlay::WidgetRecord> widgets;
    overlay::set_widget_recorder(&widgets);
    for (int i = 0; i < 3; ++i) loop.redraw();
    overlay::set_widget_recorder(nullptr);
    const auto found = std::find_if(widgets.rbegin(), widgets.rend(),
                                    [&](const overlay::WidgetRecord& w) { return w.label == label; });
    if (found == widgets.rend()) return std::nullopt;
    return *found;
}

inline std::optional<std::pair<int, int>> widget_centre(WindowLoop& loop, std::string_view label) {
    const auto found = widget_of(loop, label);
    if (!found) return std::nullopt;
    return std::pair{static_cast<int>((found->min_x + found->max_x) / 2),
                     static_cast<int>((found->min_y + found->max_y) / 2)};
}

// The real window loop at 640 × 480 with the walked shell moved into it, not
// yet resumed (a test may set its clock first).
inline std::unique_ptr<WindowLoop> game_window(Walked& w, Scaling scaling = Scaling::Integer) {
    config::MergedConfig merged;
    merged.scale = 1;
    merged.scaling = scaling;
    return std::make_unique<WindowLoop>(game_window_config(merged, w.shell().context.settings.touch),
                                        std::move(w.walk.shell));
}

// The loop takes the queued events, then runs a few passes.
inline void settle(WindowLoop& loop) {
    loop.pump();
    for (int i = 0; i < 3; ++i) loop.redraw();
}

// Mouse events as the window system sends them; the mouse it makes of a
// finger is marked as such.
inline void push_mouse(Uint32 type, int x, int y, bool from_finger = false) {
    SDL_Event e = type == SDL_MOUSEMOTION ? vale_platform::test_support::motion_event(x, y, from_finger)
                                          : vale_platform::test_support::button_event(
                                                type == SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, from_finger, x, y);
    SDL_PushEvent(&e);
}

// A notch of the wheel (up for a positive turn), where SDL has the pointer.
inline void push_wheel(float turn, int x, int y) {
    SDL_Event e = vale_platform::test_support::wheel_event(turn);
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    SDL_PushEvent(&e);
}

// The first finger of the first touch device, at a point of the 640 × 480 window.
inline void push_finger(Uint32 type, int x, int y) {
    SDL_Event e =
        vale_platform::test_support::finger_event(type, 1, static_cast<float>(x), static_cast<float>(y), 640, 480);
    SDL_PushEvent(&e);
}

inline void push_key(SDL_Scancode code, bool down) {
    SDL_Event e = vale_platform::test_support::key_event(down, code);
    SDL_PushEvent(&e);
}

inline void push_window_event(const WindowLoop& loop, Uint8 which) {
    SDL_Event e = vale_platform::test_support::window_event(loop.window_id(), which);
    SDL_PushEvent(&e);
}

}  // namespace vale_test_game
