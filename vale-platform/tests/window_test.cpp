#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vale_platform/picture.hpp"
#include "vale_platform/testing/nudges.hpp"
#include "vale_test/temp_dir.hpp"
#include "window_fixture.hpp"

using vale_platform::Instant;
using vale_platform::PlatformError;

namespace {

using namespace vale_test_window;

TEST_F(Window, SmokeDrawsTheFrameWithAnOverlayWindowOnTop) {
    rec_.show_overlay = true;
    WindowConfig config = one_to_one();
    config.border = {90, 20, 20};
    WindowState& state = open(config);
    ASSERT_FALSE(state.first_error()) << state.first_error()->message();
    ASSERT_TRUE(state.surface());
    EXPECT_EQ(state.control().window_size, (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
    std::vector<std::uint8_t> shot;
    state.after_draw = [&] { shot = vale_test::read_back(640, 480); };
    pump();
    state.redraw();
    state.redraw();  // the overlay window settles its layout in its first pass
    ASSERT_EQ(shot.size(), 640u * 480 * 4);
    EXPECT_EQ(rec_.overlay_passes, 2);
    EXPECT_FALSE(std::filesystem::exists("imgui.ini")) << "the overlay keeps no settings file";
    const auto out = vale_test::test_output_dir() / "window_with_overlay.png";
    ASSERT_TRUE(vale_platform::write_png(out, 640, 480, shot));

    auto pixel = [&](int x, int y) {
        const std::size_t at = (std::size_t(y) * 640 + x) * 4;
        return std::array<int, 3>{shot[at], shot[at + 1], shot[at + 2]};
    };
    // The frame at scale 1 fills the window: the test card's squares…
    EXPECT_EQ(pixel(560, 400), (std::array<int, 3>{50, 50, 50}));
    EXPECT_EQ(pixel(630, 400), (std::array<int, 3>{40, 140, 90}));
    // …and the overlay window covers its corner with the toolkit's dark fill.
    const auto inside = pixel(150, 120);
    EXPECT_NE(inside, pixel(150 + 320, 120 + 240));
    EXPECT_LT(inside[0], 60);
}

// Setting a cursor is a request to the window system: beside the overlay's
// window, where the game's shows, nothing is set at each redraw.
TEST_F(Window, TheGamesCursorComesBackWhenTheOverlayCloses) {
    rec_.show_overlay = true;
    rec_.cursor = vale_platform::CursorRequest{std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4, 0, 0, 5};
    WindowState& state = open();
    state.control().set_cursor(rec_.cursor);
    // The pointer rests there, and what its coming set is forgotten.
    const auto rest_at = [&](int x, int y) {
        SDL_WarpMouseInWindow(state.window(), x, y);
        pump();
        state.redraw();
        state.redraw();
        cursors_.calls.clear();
    };
    rest_at(600, 450);
    ASSERT_FALSE(state.overlay()->wants_pointer());
    for (int i = 0; i < 3; ++i) state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{}) << "the game's cursor beside the overlay's window";

    rest_at(100, 100);
    ASSERT_TRUE(state.overlay()->wants_pointer());
    state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{}) << "the overlay's own cursor stays over its window";

    rec_.show_overlay = false;
    state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{"custom"});
    cursors_.calls.clear();
    state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{}) << "the overlay's output is handled once after it closed";
}

// Glyphs are made at the window's pixel size and drawn at point size, and made
// again when the scale factor changes.
TEST_F(Window, OverlayFontsFollowTheScaleFactor) {
    WindowState& state = open();
    Control control;
    vale_platform::OverlayUi overlay(state.window(), SDL_GL_GetCurrentContext(), {regular_, bold_}, 1.0f);
    TestApp app(rec_);
    // The pass takes no input here.
    struct NoGame final : vale_platform::GameSide {
        void key(const SDL_KeyboardEvent&, std::optional<std::string>) override {}
        void text(const std::string&) override {}
        void pointer_moved(float, float) override {}
        void pointer_left() override {}
        bool button(Uint8, float, float, bool) override { return true; }
        void button_cancelled(Uint8) override {}
        void wheel(const SDL_MouseWheelEvent&) override {}
        bool finger(const SDL_TouchFingerEvent&, vale_platform::TouchPhase) override { return true; }
        void focus(bool) override {}
    } game;
    auto sizes = [] {
        std::vector<float> out;
        for (auto font : {vale_platform::OverlayFont::Body, vale_platform::OverlayFont::Small,
                          vale_platform::OverlayFont::Heading, vale_platform::OverlayFont::HudBold}) {
            ImFont* f = vale_platform::overlay_font(font);
            out.push_back(f ? f->FontSize : 0.0f);
        }
        return out;
    };
    overlay.pass(app, control, 1.0f, game, nullptr);
    EXPECT_EQ(sizes(), (std::vector<float>{16, 13, 21, 14}));
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);
    overlay.pass(app, control, 2.0f, game, nullptr);
    EXPECT_EQ(sizes(), (std::vector<float>{32, 26, 42, 28}));
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
    EXPECT_EQ(ImGui::GetFont(), vale_platform::overlay_font(vale_platform::OverlayFont::Body));
}

TEST_F(Window, ResizesAndLeavingReachTheApplication) {
    WindowState& state = open();
    SDL_SetWindowSize(state.window(), 800, 500);
    pump();
    const auto resized = events_of<InputEvent::Resized>();
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back(), (InputEvent::Resized{800, 500}));
    EXPECT_EQ(state.control().window_size, (std::pair<std::uint32_t, std::uint32_t>{800, 500}));
    EXPECT_TRUE(state.redraw_needed());

    // The picture is now centred with 80 pixels on the left: pointer positions follow.
    SDL_WarpMouseInWindow(state.window(), 80, 10);
    pump();
    ASSERT_FALSE(events_of<InputEvent::PointerMoved>().empty());
    EXPECT_EQ(events_of<InputEvent::PointerMoved>().back(), (InputEvent::PointerMoved{0, 0, true}));

    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    leave.window.windowID = SDL_GetWindowID(state.window());
    push(leave);
    push(button(true));
    pump();
    EXPECT_EQ(events_of<InputEvent::PointerLeft>().size(), 1u);
    // A press without a move after it left lands where it was last seen.
    EXPECT_EQ(events_of<InputEvent::PointerButton>(),
              (std::vector<InputEvent::PointerButton>{{{}, 0, 0, true}}));
}

// Where a resize ends the presses held (a touch screen's layout moved under the
// finger), the game's press ends as a cancel and the overlay's button is not
// clicked by the release; elsewhere both presses live through a resize. SDL
// tells of a change only to another size than the last it told: one to the
// size the window has is the last of a change and back, and ends them too.
TEST_F(Window, AResizeEndsThePressesHeldOnlyWhereAsked) {
    for (const bool asked : {false, true}) {
        for (const bool same_size : {false, true}) {
            for (const bool on_overlay : {false, true}) {
                const bool ends = asked;
                SCOPED_TRACE(testing::Message() << (asked ? "asked, " : "not asked, ")
                                                << (same_size ? "the same size, " : "another size, ")
                                                << (on_overlay ? "the overlay's button" : "the game"));
                WindowConfig config = one_to_one();
                config.resize_ends_presses = asked;
                WindowState& state = open_afresh({&Recorder::show_overlay}, config);
                state.redraw();
                state.redraw();
                const ImVec2 at = on_overlay ? rec_.button_centre : ImVec2{400, 300};
                push(motion(at));
                push(button(true));
                pump();
                if (same_size) {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(state.window(), &w, &h);
                    SDL_Event resized{};
                    resized.type = SDL_WINDOWEVENT;
                    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
                    resized.window.windowID = SDL_GetWindowID(state.window());
                    resized.window.data1 = w;
                    resized.window.data2 = h;
                    push(resized);
                } else {
                    SDL_SetWindowSize(state.window(), 900, 600);
                }
                push(button(false));
                settle();
                const bool released = events_of<InputEvent::PointerButton>().size() == 2;
                EXPECT_EQ(events_of<InputEvent::PointerCancelled>().size(), ends && !on_overlay ? 1u : 0u);
                EXPECT_EQ(released, !ends && !on_overlay);
                EXPECT_EQ(rec_.resumes, !ends && on_overlay ? 1 : 0);
            }
        }
    }
}

TEST_F(Window, InputAsksForARedrawOnlyWhenEventDriven) {
    WindowConfig config = one_to_one();
    config.frame_rate = 40.0;
    WindowState& state = open(config);
    pump();  // the window's own first events ask for a redraw
    state.redraw();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.0f;
    push(wheel);
    pump();
    EXPECT_FALSE(state.redraw_needed());
    state.control().frame_rate = 0.0;
    push(wheel);
    pump();
    EXPECT_TRUE(state.redraw_needed());
}

TEST_F(Window, ClosingWithoutCloseExitsKeepsRunning) {
    WindowConfig config = one_to_one();
    config.close_exits = false;
    WindowState& state = open(config);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(state.window());
    push(close);
    pump();
    EXPECT_EQ(events_of<InputEvent::CloseRequested>().size(), 1u);
    EXPECT_FALSE(state.ended());
    state.control().exit = true;
    push(close);
    pump();
    EXPECT_TRUE(state.ended());
}

// The game ends at the input that asks for it: what the player did after,
// read in the same burst (as after a stall), reaches nothing, as it would
// have found the game gone; the window's close request too, which hands over
// the input waiting before it first.
TEST_F(Window, NothingReachesTheApplicationAfterTheInputThatEndsIt) {
    rec_.exit_on_key = true;
    WindowState& state = open(closable());
    pump();
    rec_.events.clear();
    push(motion({100, 100}));
    push(key(true, SDL_SCANCODE_Y));
    push(key(false, SDL_SCANCODE_Y));
    push(key(true, SDL_SCANCODE_N));
    push(window_event(state, SDL_WINDOWEVENT_CLOSE));
    pump();
    EXPECT_TRUE(state.ended());
    const auto keys = events_of<InputEvent::Key>();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key.ch, U'y');
    EXPECT_TRUE(events_of<InputEvent::CloseRequested>().empty());
}

TEST_F(Window, FullscreenChangeSwitchesOnceAndRedraws) {
    WindowState& state = open();
    state.redraw();
    EXPECT_FALSE(state.redraw_needed());
    state.control().fullscreen = true;
    state.redraw();
    EXPECT_TRUE(state.redraw_needed());
    EXPECT_TRUE(SDL_GetWindowFlags(state.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    pump();
    state.redraw();
    EXPECT_FALSE(state.redraw_needed()) << "setting fullscreen to its current value changed something";
}

TEST_F(Window, SuspensionDropsTheWindowSizeUntilResumed) {
    WindowConfig config = one_to_one();
    config.frame_rate = 40.0;
    Instant now = std::chrono::steady_clock::now();
    WindowState& state = open(config);
    state.clock = [&] { return now; };
    state.suspend();
    EXPECT_FALSE(state.control().window_size);
    const int renders = rec_.renders, updates = rec_.updates;
    state.redraw();
    now += std::chrono::milliseconds(25);
    state.redraw();
    EXPECT_EQ(rec_.updates, updates + 1) << "the steps run on";
    EXPECT_EQ(rec_.renders, renders) << "nothing is drawn without a surface";
    EXPECT_EQ(rec_.overlay_passes, 0);
    state.resume();
    EXPECT_TRUE(state.control().window_size);
    ASSERT_GE(rec_.events.size(), 2u);
    EXPECT_TRUE(rec_.events[rec_.events.size() - 2].get<InputEvent::Suspended>());
    EXPECT_TRUE(rec_.events.back().get<InputEvent::Resumed>());
}

TEST_F(Window, AFrameBeyondTheTextureLimitEndsTheLoopAfterTheSuspension) {
    WindowState& state = open();
    state.set_max_texture_size(16384);
    rec_.render_width = 16385;
    state.redraw();
    ASSERT_TRUE(state.ended());
    ASSERT_TRUE(state.first_error());
    EXPECT_EQ(state.first_error()->message(), "16385×4 exceeds the GPU's texture size limit of 16384");
    // The application heard of the suspension before the loop ended, so it could save.
    EXPECT_EQ(rec_.order.back(), "suspended");
    EXPECT_EQ(rec_.overlay_passes, 0);
}

TEST_F(Window, ExitDuringTheOverlayPassPresentsNothing) {
    rec_.exit_on_render = true;
    WindowState& state = open();
    bool drawn = false;
    state.after_draw = [&] { drawn = true; };
    state.redraw();
    EXPECT_TRUE(state.ended());
    EXPECT_FALSE(drawn);
}

TEST_F(Window, FirstWindowSizeIsTheFrameTimesTheScale) {
    for (std::uint32_t scale : {0u, 1u, 3u}) {
        WindowConfig config;
        config.width = 200;
        config.height = 150;
        config.scale = scale;
        WindowState& state = open(config);
        int w = 0, h = 0;
        SDL_GetWindowSize(state.window(), &w, &h);
        const int s = scale == 0 ? 1 : static_cast<int>(scale);
        EXPECT_EQ(w, 200 * s) << scale;
        EXPECT_EQ(h, 150 * s) << scale;
        state_.reset();
    }
}

// A picture that does not change is presented once; only a change of what
// the player would see presents again.
TEST_F(Window, AnUnchangedPictureIsPresentedOnce) {
    WindowState& state = open();
    pump();
    for (int i = 0; i < 5; ++i) state.redraw();
    EXPECT_EQ(state.presents(), 1u);
    EXPECT_EQ(rec_.renders, 5) << "the application still draws every redraw";
    EXPECT_EQ(rec_.overlay_passes, 5) << "and its overlay pass still runs";

    rec_.shade = 51;
    state.redraw();
    state.redraw();
    EXPECT_EQ(state.presents(), 2u) << "a changed pixel";
    state.control().fit = true;
    state.redraw();
    EXPECT_EQ(state.presents(), 3u) << "another scaling";
}

// What the window shows may be lost by an expose, a resize, a restore or a
// fullscreen switch: the next redraw presents even though the frame is the same.
TEST_F(Window, WindowEventsThatMayLoseThePicturePresentIt) {
    WindowState& state = open();
    pump();
    state.redraw();
    const std::pair<const char*, std::function<void()>> causes[] = {
        {"exposed", [&] { push(window_event(state, SDL_WINDOWEVENT_EXPOSED)); }},
        {"shown", [&] { push(window_event(state, SDL_WINDOWEVENT_SHOWN)); }},
        {"restored",
         [&] {
             push(window_event(state, SDL_WINDOWEVENT_MINIMIZED));
             push(window_event(state, SDL_WINDOWEVENT_RESTORED));
         }},
        {"resized", [&] { SDL_SetWindowSize(state.window(), 700, 500); }},
        {"fullscreen", [&] { state.control().fullscreen = !state.control().fullscreen; }},
    };
    for (const auto& [name, cause] : causes) {
        const std::uint64_t before = state.presents();
        cause();
        pump();
        state.redraw();
        state.redraw();
        EXPECT_EQ(state.presents(), before + 1) << name;
    }
}

// What the overlay draws is presented once, like the picture below it; a
// change of its drawing presents at once: a hover, a blinking caret, a
// window that closes (the redraw after it presents once more to wipe it).
TEST_F(Window, TheOverlayPresentsWhenWhatItDrawsChanges) {
    WindowState& state = open_with_button();
    SDL_WarpMouseInWindow(state.window(), 500, 400);
    settle();
    auto presents_after = [&](int redraws) {
        const std::uint64_t before = state.presents();
        for (int i = 0; i < redraws; ++i) state.redraw();
        return state.presents() - before;
    };
    EXPECT_EQ(presents_after(5), 0u) << "the overlay's window stands still";
    EXPECT_EQ(rec_.overlay_passes, 10) << "its pass still runs in every redraw";

    SDL_WarpMouseInWindow(state.window(), static_cast<int>(rec_.button_centre.x),
                          static_cast<int>(rec_.button_centre.y));
    pump();
    EXPECT_GE(presents_after(1), 1u) << "the button lights up under the pointer";
    EXPECT_EQ(presents_after(5), 0u);

    rec_.show_overlay = false;
    EXPECT_EQ(presents_after(5), 1u) << "the closed window is wiped once";
}

// A change of the overlay alone over an unchanged picture (a caret that
// blinks) is drawn only where it lies, the rest of the window coming from a
// kept copy of what was shown; and the window shows what drawing it whole
// shows, with the overlay dimming the whole window.
TEST_F(Window, AChangeOfTheOverlayAloneIsDrawnOnlyWhereItLies) {
    rec_.backdrop = true;
    WindowState& state = open_with_button();
    std::vector<std::uint8_t> shot;
    state.after_draw = [&] { shot = vale_test::read_back(640, 480); };
    const auto toggle = [&] {
        const std::uint64_t before = state.presents();
        rec_.mark = !rec_.mark;
        state.redraw();
        EXPECT_EQ(state.presents(), before + 1) << "every change shows at once";
    };
    const auto differing_pixels = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        if (a.size() != b.size()) return std::max(a.size(), b.size()) / 4;
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) n += !std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i);
        return n;
    };
    // The last two changes of each round are drawn where they lie; the
    // square shows at the end of the second round only.
    for (const int toggles : {4, 5}) {
        for (int i = 0; i < toggles; ++i) toggle();
        EXPECT_LT(state.pipeline()->pixels_drawn(), 640u * 480 / 100) << toggles;
        const std::vector<std::uint8_t> drawn = shot;
        push(window_event(state, SDL_WINDOWEVENT_EXPOSED));
        pump();
        state.redraw();
        ASSERT_EQ(state.pipeline()->pixels_drawn(), 640u * 480) << "drawn whole";
        EXPECT_EQ(differing_pixels(drawn, shot), 0u) << "the square shown: " << rec_.mark;
    }
}

TEST_F(Window, ABlinkingCaretIsPresented) {
    rec_.show_text_field = true;
    WindowState& state = open();
    for (int i = 0; i < 3; ++i) state.redraw();
    ASSERT_TRUE(state.overlay()->wants_keyboard());
    // The caret shows for 0.8 s and hides for 0.4 s.
    const std::uint64_t before = state.presents();
    for (int i = 0; i < 30 && state.presents() == before; ++i) {
        SDL_Delay(50);
        state.redraw();
    }
    EXPECT_GT(state.presents(), before);
}

// A minimised window keeps running the game at its pace (the music is fed, the
// park ticks) and draws nothing until it is restored; then it draws and
// presents at once.
TEST_F(Window, AMinimisedWindowKeepsItsStepsAndDrawsNothing) {
    WindowConfig config = one_to_one();
    config.frame_rate = 40.0;
    Instant now = std::chrono::steady_clock::now();
    WindowState& state = open(config);
    state.clock = [&] { return now; };
    pump();
    state.step();
    const std::uint64_t presents = state.presents();
    const int updates = rec_.updates, renders = rec_.renders, passes = rec_.overlay_passes;
    push(window_event(state, SDL_WINDOWEVENT_MINIMIZED));
    pump();
    ASSERT_EQ(state.surface_state(), vale_platform::SurfaceState::Hidden);
    const vale_platform::test_support::Nudges nudges;
    for (int i = 0; i < 120; ++i) {
        now += std::chrono::milliseconds(25);
        state.step();
    }
    EXPECT_EQ(rec_.updates - updates, 120) << "three seconds of steps";
    EXPECT_EQ(rec_.renders, renders);
    EXPECT_EQ(rec_.overlay_passes, passes);
    EXPECT_EQ(state.presents(), presents);

    push(window_event(state, SDL_WINDOWEVENT_RESTORED));
    pump();
    state.step();
    EXPECT_EQ(rec_.renders, renders + 1);
    EXPECT_EQ(state.presents(), presents + 1);
}

// Unpaced, a redraw follows a present at once (the swap keeps the pace of
// the display), but a redraw that presented nothing waits for the display's
// next refresh: an unchanged picture does not spin a core.
TEST_F(Window, AnUnpacedLoopWaitsForTheDisplayAfterPresentingNothing) {
    WindowConfig config = one_to_one();
    config.unpaced = true;
    Instant now = std::chrono::steady_clock::now();
    WindowState& state = open(config);
    state.clock = [&] { return now; };
    pump();
    const vale_platform::test_support::Nudges nudges;
    for (int i = 0; i < 6; ++i) state.step();
    EXPECT_EQ(state.presents(), 1u);
    EXPECT_EQ(rec_.renders, 2) << "the present's redraw and the one after it";
    now += std::chrono::seconds(1);
    state.step();
    EXPECT_EQ(rec_.renders, 3);
    EXPECT_EQ(rec_.updates, 3);
}

// The window system allows one event loop per process.
TEST(WindowRun, ASecondRunFailsWithoutOpeningAWindow) {
    std::string why;
    if (!vale_test::gl_available(&why)) GTEST_SKIP() << "no OpenGL 3.3 core context can be made here: " << why;
    Recorder first, second;
    first.exit_on_render = true;
    EXPECT_TRUE(vale_platform::run(WindowConfig{}, std::make_unique<TestApp>(first)));
    EXPECT_EQ(first.overlay_passes, 1);
    const auto again = vale_platform::run(WindowConfig{}, std::make_unique<TestApp>(second));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "window system error");
    EXPECT_EQ(second.renders, 0);
    EXPECT_TRUE(second.events.empty());
}

}  // namespace
