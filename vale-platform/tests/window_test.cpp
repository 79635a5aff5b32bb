#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gl_window.hpp"
#include "vale_base/fs.hpp"
#include "vale_platform/overlay.hpp"
#include "vale_platform/picture.hpp"
#include "vale_platform/testing/nudges.hpp"
#include "vale_platform/testing/window_loop.hpp"
#include "vale_platform/window.hpp"
#include "vale_test/temp_dir.hpp"
#include "window/state.hpp"

using vale_platform::Control;
using vale_platform::Instant;
using vale_platform::InputEvent;
using vale_platform::Key;
using vale_platform::PlatformError;
using vale_platform::WindowConfig;
using vale_platform::WindowState;

namespace {

// An application that records what the loop asks of it and draws a test card.
struct Recorder {
    std::vector<InputEvent> events;
    int updates = 0, renders = 0, overlay_passes = 0;
    bool show_overlay = false;
    bool show_text_field = false;
    bool show_popup = false;
    std::optional<vale_platform::CursorRequest> cursor;
    bool exit_on_render = false;
    std::uint32_t render_width = 0;  // 0: leave the frame's size
    std::vector<std::string> order;
    std::uint8_t shade = 50;  // the test card's dark squares
    int escapes = 0;          // Escape presses the overlay saw
    int resumes = 0;          // clicks on the overlay's button
    int hovers = 0;           // passes in which the pointer was over it
    ImVec2 button_centre{};
    char name[32] = {};       // the overlay's text field
    int field = 0;            // a new number makes a new field
    bool focus_name = false;  // one-shot: the text field takes the keyboard
    bool minimize_on_press = false;
    bool backdrop = false;  // the overlay dims the whole window
    bool mark = false;      // a small square in the overlay's window
};

class TestApp final : public vale_platform::App {
public:
    explicit TestApp(Recorder& r) : r_(&r) {}
    void handle_input(const InputEvent& event, Control& control) override {
        r_->events.push_back(event);
        if (const auto* b = event.get<InputEvent::PointerButton>(); b && b->pressed && r_->minimize_on_press)
            control.minimize = true;
        if (event.get<InputEvent::Suspended>()) r_->order.push_back("suspended");
    }
    void update(Control& control) override {
        ++r_->updates;
        control.set_cursor(r_->cursor);
    }
    void render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) override {
        ++r_->renders;
        r_->order.push_back("render");
        if (r_->render_width) frame.resize(r_->render_width, 4);
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x)
                frame.pixels[std::size_t{y} * frame.width + x] =
                    static_cast<std::uint8_t>((x / 40 + y / 40) % 2 ? 200 : r_->shade);
        palette = vale_render::grey_palette();
        palette[600] = 40;
        palette[601] = 140;
        palette[602] = 90;
    }
    void overlay_ui(ImGuiContext&, Control& control) override {
        ++r_->overlay_passes;
        if (r_->exit_on_render) control.exit = true;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ++r_->escapes;
        if (r_->backdrop)
            ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize,
                                                          IM_COL32(0, 0, 0, 120));
        if (r_->show_text_field) {
            ImGui::SetNextWindowPos(ImVec2(20, 20));
            ImGui::Begin("Name", nullptr, ImGuiWindowFlags_NoSavedSettings);
            if (r_->overlay_passes == 1 || std::exchange(r_->focus_name, false)) ImGui::SetKeyboardFocusHere();
            ImGui::PushID(r_->field);
            ImGui::InputText("##name", r_->name, sizeof r_->name);
            ImGui::PopID();
            ImGui::End();
        }
        if (r_->show_popup) {
            ImGui::OpenPopup("Choices");
            if (ImGui::BeginPopup("Choices")) {
                ImGui::TextUnformatted("One");
                ImGui::EndPopup();
            }
        }
        if (!r_->show_overlay) return;
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(260, 140));
        ImGui::Begin("Overlay test", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (ImFont* bold = vale_platform::overlay_font(vale_platform::OverlayFont::HeadingBold)) ImGui::PushFont(bold);
        ImGui::TextUnformatted("Settings");
        if (vale_platform::overlay_font(vale_platform::OverlayFont::HeadingBold)) ImGui::PopFont();
        if (ImGui::Button("Resume", ImVec2(120, 44))) ++r_->resumes;
        if (ImGui::IsItemHovered()) ++r_->hovers;
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        r_->button_centre = ImVec2((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
        if (r_->mark)
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(200, 70), ImVec2(207, 79), IM_COL32(255, 200, 0, 255));
        ImGui::End();
    }

private:
    Recorder* r_;
};

// Counts what the loop asks of the window's cursor.
class CountingCursors final : public vale_platform::CursorBackend {
public:
    std::vector<std::string> calls;
    std::expected<Handle, std::string> create(const vale_platform::CursorRequest& r) override {
        calls.push_back("create " + std::to_string(r.id));
        return &calls;
    }
    void set_default() override { calls.push_back("default"); }
    void set_custom(Handle) override { calls.push_back("custom"); }
    void destroy(Handle) override {}
};

std::vector<std::uint8_t> font_file(const char* name) {
    auto bytes = vale_base::fs::read_file(std::filesystem::path("/usr/share/fonts/truetype/liberation2") / name);
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

class Window : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!vale_test::gl_available(&why)) GTEST_SKIP() << "no OpenGL 3.3 core context can be made here: " << why;
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        regular_ = font_file("LiberationSans-Regular.ttf");
        bold_ = font_file("LiberationSans-Bold.ttf");
    }
    void TearDown() override {
        state_.reset();
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A window as large as the frame unless the test says otherwise.
    static WindowConfig one_to_one() {
        WindowConfig config;
        config.scale = 1;
        return config;
    }
    WindowState& open(WindowConfig config = one_to_one()) {
        config.overlay_fonts = {regular_, bold_};
        state_ = std::make_unique<WindowState>(std::move(config), std::make_unique<TestApp>(rec_), cursors_);
        state_->resume();
        return *state_;
    }
    // With the overlay's window settled in its corner.
    WindowState& open_with_button() {
        rec_.show_overlay = true;
        WindowState& state = open();
        state.redraw();
        state.redraw();
        return state;
    }
    // Hands every queued event to the loop.
    void pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) state_->handle_event(e);
    }
    template <class T>
    std::vector<T> events_of() const {
        std::vector<T> out;
        for (const auto& e : rec_.events)
            if (const T* t = e.get<T>()) out.push_back(*t);
        return out;
    }

    Recorder rec_;
    CountingCursors cursors_;
    std::unique_ptr<WindowState> state_;
    std::vector<std::uint8_t> regular_, bold_;
};

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event button(bool down, std::uint8_t which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event window_event(const WindowState& state, std::uint8_t which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = SDL_GetWindowID(state.window());
    return e;
}

SDL_Event motion(ImVec2 at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(at.x);
    e.motion.y = static_cast<Sint32>(at.y);
    return e;
}

SDL_Event text_input(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

SDL_Event key(bool down, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}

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

TEST_F(Window, ClicksOverTheOverlayStayWithTheOverlay) {
    rec_.show_overlay = true;
    WindowState& state = open();
    state.redraw();
    // Outside the overlay window: the press reaches the application.
    SDL_WarpMouseInWindow(state.window(), 500, 400);
    pump();
    state.redraw();
    state.redraw();
    push(button(true));
    push(button(false));
    pump();
    auto presses = events_of<InputEvent::PointerButton>();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].x, 500);
    EXPECT_EQ(presses[0].y, 400);
    EXPECT_TRUE(presses[0].pressed);

    // Over it: the toolkit wants the pointer, the application sees nothing.
    SDL_WarpMouseInWindow(state.window(), 100, 100);
    pump();
    state.redraw();
    state.redraw();
    ASSERT_TRUE(state.overlay()->wants_pointer());
    rec_.events.clear();
    push(button(true));
    push(button(false));
    pump();
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
}

TEST_F(Window, TheGamesCursorComesBackWhenTheOverlayCloses) {
    rec_.show_overlay = true;
    rec_.cursor = vale_platform::CursorRequest{std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4, 0, 0, 5};
    WindowState& state = open();
    state.control().set_cursor(rec_.cursor);
    SDL_WarpMouseInWindow(state.window(), 100, 100);
    pump();
    state.redraw();
    state.redraw();
    ASSERT_TRUE(state.overlay()->wants_pointer());
    cursors_.calls.clear();
    state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{}) << "the overlay's own cursor stays over its window";

    rec_.show_overlay = false;
    state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{"custom"});
    cursors_.calls.clear();
    state.redraw();
    EXPECT_EQ(cursors_.calls, std::vector<std::string>{}) << "the overlay's output is handled once after it closed";
}

TEST_F(Window, AFocusedTextFieldTakesLettersButNotTheBackKey) {
    rec_.show_text_field = true;
    WindowState& state = open();
    // Focus asked for in one pass is taken in the next and reported in the one after.
    for (int i = 0; i < 3; ++i) state.redraw();
    ASSERT_TRUE(state.overlay()->wants_keyboard());
    SDL_Event letter{};
    letter.type = SDL_KEYDOWN;
    letter.key.state = SDL_PRESSED;
    letter.key.keysym.sym = SDLK_a;
    const SDL_Event text = text_input("a");
    SDL_Event back = letter;
    back.key.keysym.sym = SDLK_AC_BACK;
    push(letter);
    push(text);
    push(back);
    pump();
    const auto keys = events_of<InputEvent::Key>();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, Key::named(Key::Code::Back));
    EXPECT_TRUE(events_of<InputEvent::Text>().empty());
}

// Glyphs are made at the window's pixel size and drawn at point size, and made
// again when the scale factor changes.
TEST_F(Window, OverlayFontsFollowTheScaleFactor) {
    WindowState& state = open();
    Control control;
    vale_platform::OverlayUi overlay(state.window(), SDL_GL_GetCurrentContext(), {regular_, bold_}, 1.0f);
    TestApp app(rec_);
    auto sizes = [] {
        std::vector<float> out;
        for (auto font : {vale_platform::OverlayFont::Body, vale_platform::OverlayFont::Small,
                          vale_platform::OverlayFont::Heading, vale_platform::OverlayFont::HudBold}) {
            ImFont* f = vale_platform::overlay_font(font);
            out.push_back(f ? f->FontSize : 0.0f);
        }
        return out;
    };
    overlay.pass(app, control, 1.0f);
    EXPECT_EQ(sizes(), (std::vector<float>{16, 13, 21, 14}));
    EXPECT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);
    overlay.pass(app, control, 2.0f);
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
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty()) << "no position is known after leaving";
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

TEST_F(Window, AButtonBeforeAnyPointerMoveIsNotDelivered) {
    open();
    push(button(true, SDL_BUTTON_X1));
    pump();
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
}

TEST_F(Window, KeysArePairedWithTheTextTheyType) {
    open();
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = SDLK_q;
    down.key.keysym.mod = KMOD_LSHIFT;
    const SDL_Event text = text_input("Q");
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    const SDL_Event commit = text_input("\xe3\x81\x82");
    push(down);
    push(text);
    push(up);
    push(commit);
    pump();
    const auto keys = events_of<InputEvent::Key>();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, Key::character(U'q'));
    EXPECT_EQ(keys[0].text, std::optional<std::string>("Q"));
    EXPECT_TRUE(keys[0].modifiers.shift);
    EXPECT_FALSE(keys[1].pressed);
    EXPECT_FALSE(keys[1].text);
    const auto texts = events_of<InputEvent::Text>();
    ASSERT_EQ(texts.size(), 1u);  // the paired "Q" is not typed a second time
    EXPECT_EQ(texts[0].text, "\xe3\x81\x82");
}

TEST_F(Window, TouchesAreSeenOnceAndInFramePixels) {
    WindowConfig config = one_to_one();
    config.fit = true;
    config.width = 320;
    config.height = 240;
    open(config);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_Event mouse = button(true);
    mouse.button.which = SDL_TOUCH_MOUSEID;
    push(finger);
    push(mouse);
    pump();
    const auto touches = events_of<InputEvent::Touch>();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0], (InputEvent::Touch{7, 160, 60, vale_platform::TouchPhase::Started}));
    EXPECT_TRUE(events_of<InputEvent::PointerButton>().empty());
}

TEST_F(Window, WheelTurnsArriveInLines) {
    open();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    push(wheel);
    pump();
    const auto wheels = events_of<InputEvent::Wheel>();
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0], (InputEvent::Wheel{0.0f, 1.0f}));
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
    pump();
    for (int i = 0; i < 3; ++i) state.redraw();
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

// The overlay reads the keys once per pass: a press and its release between
// two passes still make one press, and two taps two.
TEST_F(Window, QuickKeyTapsEachReachTheOverlayOnce) {
    WindowState& state = open();
    state.redraw();
    push(key(true, SDL_SCANCODE_ESCAPE));
    push(key(false, SDL_SCANCODE_ESCAPE));
    pump();
    for (int i = 0; i < 3; ++i) state.redraw();
    EXPECT_EQ(rec_.escapes, 1);

    for (int tap = 0; tap < 2; ++tap) {
        push(key(true, SDL_SCANCODE_ESCAPE));
        push(key(false, SDL_SCANCODE_ESCAPE));
    }
    pump();
    for (int i = 0; i < 5; ++i) state.redraw();
    EXPECT_EQ(rec_.escapes, 3);

    // A held key with the system's repeats is one press, as before.
    push(key(true, SDL_SCANCODE_ESCAPE));
    pump();
    state.redraw();
    for (int i = 0; i < 3; ++i) push(key(true, SDL_SCANCODE_ESCAPE, true));
    pump();
    state.redraw();
    state.redraw();
    EXPECT_TRUE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));
    push(key(false, SDL_SCANCODE_ESCAPE));
    pump();
    state.redraw();
    EXPECT_EQ(rec_.escapes, 4);
    EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));
    // The application heard every press and release at once.
    EXPECT_EQ(events_of<InputEvent::Key>().size(), 11u);
}

// Event-driven, the loop redraws only when asked: a key the overlay holds
// back for its next pass asks for that pass itself, or the second of two
// quick taps would wait for some unrelated event.
TEST_F(Window, AnEventDrivenLoopRunsThePassesThatHeldBackKeysWaitFor) {
    WindowConfig config = one_to_one();
    config.frame_rate = 0.0;
    WindowState& state = open(config);
    pump();
    state.step();
    for (int tap = 0; tap < 2; ++tap) {
        push(key(true, SDL_SCANCODE_ESCAPE));
        push(key(false, SDL_SCANCODE_ESCAPE));
    }
    // Events that ask for nothing: the loop wakes, and waits again.
    const vale_platform::test_support::Nudges nudges;
    for (int i = 0; i < 10; ++i) state.step();
    EXPECT_EQ(rec_.escapes, 2);
    EXPECT_FALSE(state.overlay()->input_waiting());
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

// The toolkit holds a button press for one pass by itself: a quick click on an
// overlay button counts once.
TEST_F(Window, AQuickClickOnAnOverlayButtonCountsOnce) {
    rec_.show_overlay = true;
    WindowState& state = open();
    state.redraw();
    state.redraw();
    push(motion(rec_.button_centre));
    pump();
    state.redraw();
    push(button(true));
    push(button(false));
    pump();
    for (int i = 0; i < 3; ++i) state.redraw();
    EXPECT_EQ(rec_.resumes, 1);
}

// What the window system sends for a finger: the mouse it makes of the
// first finger (moved to the finger, then the button) ahead of the finger's
// own event, the button's release ahead of the finger's.
// A finger's own event at a point of the 640 × 480 window.
SDL_Event finger_event(Uint32 type, SDL_FingerID id, ImVec2 at) {
    SDL_Event finger{};
    finger.type = type;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = id;
    finger.tfinger.x = at.x / 640;
    finger.tfinger.y = at.y / 480;
    return finger;
}

// The mouse the window system moves for the first finger.
SDL_Event touch_motion(ImVec2 at) {
    SDL_Event move = motion(at);
    move.motion.which = SDL_TOUCH_MOUSEID;
    return move;
}

void push_finger(SDL_FingerID id, ImVec2 at, bool down, bool first = true) {
    if (first && down) push(touch_motion(at));
    if (first) {
        SDL_Event mouse = button(down);
        mouse.button.which = SDL_TOUCH_MOUSEID;
        mouse.button.x = static_cast<Sint32>(at.x);
        mouse.button.y = static_cast<Sint32>(at.y);
        push(mouse);
    }
    push(finger_event(down ? SDL_FINGERDOWN : SDL_FINGERUP, id, at));
}

// A moving finger, as the window system sends it: the first finger's mouse
// ahead of the finger's own event.
void push_finger_move(SDL_FingerID id, ImVec2 at) {
    push(touch_motion(at));
    push(finger_event(SDL_FINGERMOTION, id, at));
}

// A finger jumps where a mouse glides: it lands with the pointer the overlay
// last saw still where the previous touch ended. A press goes to the side it
// lands on, its release follows it, and the mouse is routed the same way.
TEST_F(Window, APressGoesWhereItLandsAndItsReleaseFollowsIt) {
    WindowState& state = open_with_button();
    const ImVec2 on = rec_.button_centre, off(500, 400);
    struct Tap {
        const char* what;
        ImVec2 at;
        bool mouse;
        bool pass_while_down;
        bool to_app;
    };
    const Tap taps[] = {
        {"a finger on the picture", off, false, true, true},
        {"a quick finger on the overlay's button, from the picture", on, false, false, false},
        {"a quick finger on the picture, right after the button", off, false, false, true},
        {"a finger held on the button, from the picture", on, false, true, false},
        {"a finger held on the picture, from the button", off, false, true, true},
        {"the mouse moved onto the button since the last pass", on, true, true, false},
        {"the mouse moved off it since the last pass", off, true, true, true},
    };
    SDL_FingerID id = 10;
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        rec_.events.clear();
        if (t.mouse) {
            SDL_WarpMouseInWindow(state.window(), static_cast<int>(t.at.x), static_cast<int>(t.at.y));
            push(button(true));
        } else {
            push_finger(++id, t.at, true);
        }
        pump();
        if (t.pass_while_down) state.redraw();
        if (t.mouse)
            push(button(false));
        else
            push_finger(id, t.at, false);
        pump();
        state.redraw();
        state.redraw();
        const std::size_t delivered =
            t.mouse ? events_of<InputEvent::PointerButton>().size() : events_of<InputEvent::Touch>().size();
        EXPECT_EQ(delivered, t.to_app ? 2u : 0u);
    }
    EXPECT_EQ(rec_.resumes, 3) << "the overlay's button saw every press it took";
}

// The pointer belongs to whoever holds the first press, as the toolkit has
// it: a second finger follows the first.
TEST_F(Window, ASecondFingerFollowsTheFirst) {
    WindowState& state = open_with_button();
    const ImVec2 on = rec_.button_centre, off(500, 400);
    struct Case {
        const char* what;
        ImVec2 first, second;
        std::size_t delivered;
    };
    const Case cases[] = {
        {"held on the button, then one on the picture", on, off, 0},
        {"held on the picture, then one on the button", off, on, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec_.events.clear();
        push_finger(1, c.first, true);
        pump();
        state.redraw();
        push_finger(2, c.second, true, false);
        pump();
        state.redraw();
        push_finger(2, c.second, false, false);
        push_finger(1, c.first, false);
        pump();
        state.redraw();
        EXPECT_EQ(events_of<InputEvent::Touch>().size(), c.delivered);
    }
    // A finger whose release the window never heard of, because the window
    // lost the focus meanwhile, holds nothing afterwards.
    rec_.events.clear();
    push_finger(3, on, true);
    pump();
    state.redraw();
    push(window_event(state, SDL_WINDOWEVENT_FOCUS_LOST));
    push_finger(4, off, true, false);
    push_finger(4, off, false, false);
    pump();
    EXPECT_EQ(events_of<InputEvent::Touch>().size(), 2u);
}

// An open popup closes at a press anywhere else: the press is the overlay's.
TEST_F(Window, WhileAPopupIsOpenEveryPressIsTheOverlays) {
    rec_.show_popup = true;
    WindowState& state = open();
    for (int i = 0; i < 3; ++i) state.redraw();
    push_finger(1, ImVec2(600, 450), true);
    push_finger(1, ImVec2(600, 450), false);
    pump();
    EXPECT_TRUE(events_of<InputEvent::Touch>().empty());
}

// A gesture acts on one side only: the game's press, with its moves and its
// release, is never a press, a hover or a click in the overlay, however the
// overlay's passes fall between its events; the overlay's press never
// reaches the game. The mouse rests where the game's gesture ended, so the
// overlay sees it there afterwards; a lifted finger points nowhere.
TEST_F(Window, AGestureActsOnOneSideOnly) {
    WindowState& state = open_with_button();
    const ImVec2 on = rec_.button_centre, off(500, 400);
    struct Case {
        const char* what;
        bool finger;
        bool from_picture;
        bool passes;  // an overlay pass after each of the gesture's events
    };
    const Case cases[] = {
        {"the mouse from the picture onto the button, in one burst", false, true, false},
        {"the mouse from the picture onto the button, slowly", false, true, true},
        {"a finger from the picture onto the button, in one burst", true, true, false},
        {"a finger from the picture onto the button, slowly", true, true, true},
        {"the mouse from the button onto the picture, in one burst", false, false, false},
        {"the mouse from the button onto the picture, slowly", false, false, true},
        {"a finger from the button onto the picture, in one burst", true, false, false},
        {"a finger from the button onto the picture, slowly", true, false, true},
    };
    SDL_FingerID id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImVec2 from = c.from_picture ? off : on, to = c.from_picture ? on : off;
        push(motion(off));
        pump();
        state.redraw();
        state.redraw();
        rec_.events.clear();
        const int hovers = rec_.hovers, resumes = rec_.resumes;
        const auto next = [&] {
            pump();
            if (c.passes) state.redraw();
        };
        if (c.finger) {
            push_finger(++id, from, true);
        } else {
            push(motion(from));
            push(button(true));
        }
        next();
        if (c.finger)
            push_finger_move(id, to);
        else
            push(motion(to));
        next();
        if (c.from_picture) {
            EXPECT_EQ(rec_.hovers, hovers) << "hovered while the game held the pointer";
        }
        if (c.finger)
            push_finger(id, to, false);
        else
            push(button(false));
        pump();
        for (int i = 0; i < 3; ++i) state.redraw();
        EXPECT_EQ(rec_.resumes, resumes) << "clicked";
        const std::size_t game_saw =
            c.finger ? events_of<InputEvent::Touch>().size() : events_of<InputEvent::PointerButton>().size();
        EXPECT_EQ(game_saw, c.from_picture ? (c.finger ? 3u : 2u) : 0u);
        if (c.from_picture) {
            EXPECT_EQ(rec_.hovers > hovers, !c.finger) << "where the gesture ended";
        }
    }
}

// Once the overlay lets the pointer go, the application learns where it went
// meanwhile (hover, captions and the cursor follow at once, not at the next
// move): when the overlay's window closes under it, and when a press the
// overlay held ends elsewhere.
TEST_F(Window, TheApplicationLearnsWhereThePointerWentOnceTheOverlayLetsItGo) {
    WindowState& state = open_with_button();
    // A place a finger's fraction of the window hits exactly.
    const ImVec2 on = rec_.button_centre, off(500, 360);
    push(motion(on));
    pump();
    state.redraw();
    state.redraw();
    ASSERT_TRUE(state.overlay()->wants_pointer());
    rec_.events.clear();
    const ImVec2 rest(on.x + 10, on.y + 5);
    push(motion(rest));
    push(button(true));
    push(button(false));
    pump();
    for (int i = 0; i < 3; ++i) state.redraw();
    ASSERT_EQ(rec_.resumes, 1);
    EXPECT_TRUE(rec_.events.empty()) << "the overlay holds the pointer";
    rec_.show_overlay = false;
    state.redraw();
    state.redraw();
    EXPECT_EQ(events_of<InputEvent::PointerMoved>(),
              (std::vector<InputEvent::PointerMoved>{{static_cast<int>(rest.x), static_cast<int>(rest.y), true}}));

    rec_.show_overlay = true;
    for (int i = 0; i < 3; ++i) state.redraw();
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "a finger" : "the mouse");
        push(motion(on));
        pump();
        state.redraw();
        rec_.events.clear();
        if (finger) {
            push_finger(1, on, true);
            push_finger_move(1, off);
            push_finger(1, off, false);
        } else {
            push(button(true));
            push(motion(off));
            push(button(false));
        }
        pump();
        EXPECT_TRUE(rec_.events.empty()) << "the overlay's press reached the game";
        state.redraw();
        state.redraw();
        EXPECT_EQ(events_of<InputEvent::PointerMoved>(), (std::vector<InputEvent::PointerMoved>{{500, 360, true}}));
    }
}

// A keystroke as the window system sends it: the press with the text it
// types, the system's repeats while it is held, the release.
struct Stroke {
    SDL_Scancode code;
    const char* text = nullptr;
    int repeats = 0;
};

// Keys and text reach the overlay in the order they came: a burst of keys
// types what slow typing does.
TEST_F(Window, ABurstOfKeysTypesWhatSlowTypingDoes) {
    rec_.show_text_field = true;
    WindowState& state = open();
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        const char* typed;
    };
    const Case cases[] = {
        {"backspace",
         {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_BACKSPACE}, {SDL_SCANCODE_C, "c"}},
         "ac"},
        {"arrows",
         {{SDL_SCANCODE_A, "a"},
          {SDL_SCANCODE_B, "b"},
          {SDL_SCANCODE_C, "c"},
          {SDL_SCANCODE_LEFT},
          {SDL_SCANCODE_LEFT},
          {SDL_SCANCODE_BACKSPACE},
          {SDL_SCANCODE_X, "x"},
          {SDL_SCANCODE_RIGHT},
          {SDL_SCANCODE_Y, "y"}},
         "xbyc"},
        {"a key typed again and again", {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_A, "a"}}, "aaa"},
        {"a key held down", {{SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_A, "a", 2}}, "baaa"},
        {"backspace again and again",
         {{SDL_SCANCODE_A, "a"},
          {SDL_SCANCODE_B, "b"},
          {SDL_SCANCODE_C, "c"},
          {SDL_SCANCODE_BACKSPACE},
          {SDL_SCANCODE_BACKSPACE}},
         "a"},
        // Also two quick taps of one key, as the window system takes them.
        {"backspace held down",
         {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_C, "c"}, {SDL_SCANCODE_BACKSPACE, nullptr, 1}},
         "a"},
        {"arrows held down",
         {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_LEFT, nullptr, 1}, {SDL_SCANCODE_X, "x"}},
         "xab"},
        {"enter ends the editing", {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_RETURN}, {SDL_SCANCODE_B, "b"}}, "a"},
        {"escape undoes it", {{SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_ESCAPE}, {SDL_SCANCODE_B, "b"}}, ""},
    };
    for (const Case& c : cases) {
        for (const bool burst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (burst ? ", in one burst" : ", slowly"));
            ++rec_.field;
            std::memset(rec_.name, 0, sizeof rec_.name);
            rec_.focus_name = true;
            for (int i = 0; i < 3; ++i) state.redraw();
            ASSERT_TRUE(state.overlay()->wants_keyboard());
            const auto next = [&] {
                if (burst) return;
                pump();
                state.redraw();
            };
            for (const Stroke& s : c.strokes) {
                push(key(true, s.code));
                if (s.text) push(text_input(s.text));
                for (int r = 0; r < s.repeats; ++r) {
                    push(key(true, s.code, true));
                    if (s.text) push(text_input(s.text));
                }
                next();
                push(key(false, s.code));
                next();
            }
            pump();
            for (int i = 0; i < 64 && state.overlay()->input_waiting(); ++i) state.redraw();
            state.redraw();
            EXPECT_STREQ(rec_.name, c.typed);
        }
    }
}

// A window minimised while a button is held never hears the release, and the
// window system would then take the next press for a repeat and drop it: a
// minimise asked for on a press waits for the release.
TEST_F(Window, AMinimiseAskedForOnAPressWaitsForTheRelease) {
    rec_.minimize_on_press = true;
    WindowState& state = open();
    push(motion(ImVec2(100, 100)));
    push(button(true));
    pump();
    ASSERT_EQ(events_of<InputEvent::PointerButton>().size(), 1u);
    EXPECT_TRUE(state.control().minimize) << "taken with the button held";
    state.redraw();
    EXPECT_TRUE(state.control().minimize) << "taken with the button held";
    push(button(false));
    pump();
    EXPECT_FALSE(state.control().minimize) << "not taken with the release";
    state.control().minimize = true;
    state.redraw();
    EXPECT_FALSE(state.control().minimize) << "not taken at once with no button held";
}

// A failed assertion or a skip leaves a test at once: the video subsystem is
// released all the same, and the tests after it start without it.
TEST(WindowTestSupport, TheVideoSubsystemIsReleasedOnEveryWayOut) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    const auto left_early = [] {
        const vale_platform::test_support::Video video;
        ASSERT_TRUE(video.ok()) << video.error();
        ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        // Leaves here, as a case without a window would by skipping.
    };
    left_early();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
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
