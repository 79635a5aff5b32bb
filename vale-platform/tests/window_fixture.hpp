#pragma once
// The window loop of the platform's tests: a window as large as its frame
// (or as asked) driven step by step, with an application that records what
// the loop hands it and shows a few overlay widgets, and the window system's
// events as it sends them.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gl_window.hpp"
#include "vale_base/fs.hpp"
#include "vale_platform/overlay.hpp"
#include "vale_platform/testing/sdl_events.hpp"
#include "vale_platform/window.hpp"
#include "window/state.hpp"

namespace vale_test_window {

using vale_platform::Control;
using vale_platform::InputEvent;
using vale_platform::WindowConfig;
using vale_platform::WindowState;
namespace test_support = vale_platform::test_support;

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
    bool take_keyboard = false;  // the overlay has the keyboard, as a window that answers Escape
    bool minimize_on_press = false;
    // A text field in the overlay's window, below its button.
    bool panel_field = false;
    char panel_name[32] = {};
    ImVec2 panel_field_centre{};
    int overlay_wheels = 0;  // wheel turns the overlay's window saw
    // The game opens a menu on Escape; the menu answers Escape and its Close
    // button, and has the keyboard while it is shown.
    bool menu_on_escape = false;
    bool menu_open = false;
    int menu_escapes = 0, menu_closes = 0;
    ImVec2 close_centre{};
    bool backdrop = false;  // the overlay dims the whole window
    bool mark = false;      // a small square in the overlay's window
};

class TestApp final : public vale_platform::App {
public:
    explicit TestApp(Recorder& r) : r_(&r) {}
    void handle_input(const InputEvent& event, Control& control) override {
        r_->events.push_back(event);
        if (const auto* k = event.get<InputEvent::Key>();
            k && k->pressed && r_->menu_on_escape && k->key == vale_platform::Key::named(vale_platform::Key::Code::Escape))
            r_->menu_open = true;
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
        // How long a test takes between two clicks changes nothing.
        ImGui::GetIO().MouseDoubleClickTime = 0.0f;
        if (r_->exit_on_render) control.exit = true;
        if (r_->take_keyboard) ImGui::CaptureKeyboardFromApp(true);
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
        if (r_->menu_open) menu();
        if (!r_->show_overlay) return;
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(260, r_->panel_field ? 170 : 140));
        ImGui::Begin("Overlay test", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (ImGui::IsWindowHovered() && ImGui::GetIO().MouseWheel != 0.0f) ++r_->overlay_wheels;
        if (ImFont* bold = vale_platform::overlay_font(vale_platform::OverlayFont::HeadingBold)) ImGui::PushFont(bold);
        ImGui::TextUnformatted("Settings");
        if (vale_platform::overlay_font(vale_platform::OverlayFont::HeadingBold)) ImGui::PopFont();
        if (ImGui::Button("Resume", ImVec2(120, 44))) ++r_->resumes;
        if (ImGui::IsItemHovered()) ++r_->hovers;
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        r_->button_centre = ImVec2((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
        if (r_->mark)
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(200, 70), ImVec2(207, 79), IM_COL32(255, 200, 0, 255));
        if (r_->panel_field) {
            ImGui::InputText("##panel", r_->panel_name, sizeof r_->panel_name);
            r_->panel_field_centre = centre_of_item();
        }
        ImGui::End();
    }

private:
    static ImVec2 centre_of_item() {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        return ImVec2((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    }
    void menu() {
        ImGui::SetNextWindowPos(ImVec2(320, 20));
        ImGui::SetNextWindowSize(ImVec2(180, 120));
        ImGui::Begin("Menu", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::CaptureKeyboardFromApp(true);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            ++r_->menu_escapes;
            r_->menu_open = false;
        }
        if (ImGui::Button("Close", ImVec2(100, 40))) {
            ++r_->menu_closes;
            r_->menu_open = false;
        }
        r_->close_centre = centre_of_item();
        ImGui::End();
    }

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

inline std::vector<std::uint8_t> font_file(const char* name) {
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
    // Hands every queued event to the loop, which runs the overlay passes
    // that input waits for, as its step does.
    void pump() {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) state_->handle_event(e);
        state_->catch_up();
    }
    // Hands the queued events to the loop, then runs a few redraws.
    void settle() {
        pump();
        for (int i = 0; i < 3; ++i) state_->redraw();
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

inline void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline SDL_Event button(bool down, Uint8 which = SDL_BUTTON_LEFT) { return test_support::button_event(down, which); }

inline SDL_Event window_event(const WindowState& state, Uint8 which) {
    return test_support::window_event(SDL_GetWindowID(state.window()), which);
}

inline SDL_Event motion(ImVec2 at) { return test_support::motion_event(static_cast<int>(at.x), static_cast<int>(at.y)); }

inline SDL_Event text_input(const char* text) { return test_support::text_event(text); }

inline SDL_Event key(bool down, SDL_Scancode code, bool repeat = false) {
    return test_support::key_event(down, code, KMOD_NONE, repeat);
}

// What the window system sends for a finger: the mouse it makes of the
// first finger (moved to the finger, then the button) ahead of the finger's
// own event, the button's release ahead of the finger's.
// A finger's own event at a point of the 640 × 480 window.
inline SDL_Event finger_event(Uint32 type, SDL_FingerID id, ImVec2 at) {
    return test_support::finger_event(type, id, at.x, at.y, 640, 480);
}

// The mouse the window system moves for the first finger.
inline SDL_Event touch_motion(ImVec2 at) {
    return test_support::motion_event(static_cast<int>(at.x), static_cast<int>(at.y), true);
}

inline void push_finger(SDL_FingerID id, ImVec2 at, bool down, bool first = true) {
    if (first && down) push(touch_motion(at));
    if (first) {
        push(test_support::button_event(down, SDL_BUTTON_LEFT, true, static_cast<int>(at.x), static_cast<int>(at.y)));
    }
    push(finger_event(down ? SDL_FINGERDOWN : SDL_FINGERUP, id, at));
}

// A moving finger, as the window system sends it: the first finger's mouse
// ahead of the finger's own event.
inline void push_finger_move(SDL_FingerID id, ImVec2 at) {
    push(touch_motion(at));
    push(finger_event(SDL_FINGERMOTION, id, at));
}

}  // namespace vale_test_window
