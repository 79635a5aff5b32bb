#pragma once
// The overlay toolkit (Dear ImGui with its SDL2 and OpenGL 3 back ends) inside
// the window loop: the window's input reaches the game or the toolkit through
// its input bridge (`InputBridge`), it runs one pass with `App::overlay_ui` in
// every redraw of a shown window, and more passes of its own while input
// waits for them, and draws its output over the frame when the loop presents
// it, which it does when the frame or the overlay's drawing changed. The
// game's cursor is kept: the toolkit never sets the window's cursor by itself,
// and its own cursor shows only over its windows.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vale_platform/window.hpp"
#include "window/input_bridge.hpp"

struct ImDrawData;

namespace vale_platform {

class OverlayUi {
public:
    // Needs the window's OpenGL context current. No settings file is written.
    // Without a context the overlay draws nothing: its passes take input
    // and run the application's part alone, as a test harness wants them.
    OverlayUi(SDL_Window* window, SDL_GLContext context, OverlayFonts fonts, float pixels_per_point);
    ~OverlayUi();
    OverlayUi(const OverlayUi&) = delete;
    OverlayUi& operator=(const OverlayUi&) = delete;

    struct Output {
        ImDrawData* draw_data = nullptr;
        bool has_primitives = false;
        bool repaint_now = false;
        // Input taken after the pass may change what the overlay shows.
        bool input_taken = false;
    };
    // Puts into `drawing` what the pass drew (see `describe_drawing`; empty
    // when it drew nothing); a pass nobody will see tells nothing (none).
    Output pass(App& app, Control& control, float pixels_per_point, GameSide& game,
                std::vector<std::byte>* drawing);
    // Draws the pass's output over the present pass's pixels.
    void paint(const Output& output);

    struct After {
        bool reapply_app_cursor = false;
        bool repaint_now = false;
    };
    // After every pass, presented or not: the toolkit's cursor over its
    // windows, the game's elsewhere. Each is set only when another shows:
    // setting a cursor is a request to the window system, and an idle
    // overlay would send one at every step.
    After handle_platform_output(const Output& output);

    bool wants_pointer() const;
    bool wants_keyboard() const;
    InputBridge& input() { return *input_; }
    const InputBridge& input() const { return *input_; }
    bool input_waiting() const { return input_->input_waiting(); }
    // For tests: the toolkit's clock reads this many seconds at the next pass
    // instead of following the wall clock, or, where it reached that already,
    // steps by the least it steps.
    void pin_clock(double seconds) { pinned_clock_ = seconds; }

private:
    void build_fonts(float pixels_per_point);

    SDL_Window* window_;
    ImGuiContext* context_;
    OverlayFonts fonts_;
    float font_scale_ = 0.0f;
    // Font textures made so far: a new one may take the name of the one it
    // replaces, and still shows other glyphs.
    std::uint32_t fonts_made_ = 0;
    // Whether the last pass drew anything.
    bool drew_last_frame_ = false;
    std::array<SDL_Cursor*, 9> cursors_{};
    // The pointer was over the toolkit's windows, where its cursor shows, and
    // the game's was not set again since.
    bool own_cursor_shown_ = false;
    bool draws_ = true;
    std::optional<double> pinned_clock_;
    std::unique_ptr<InputBridge> input_;
};

// Puts into `out` everything of a pass's output that decides the pixels it
// paints (vertices, indices, clip rectangles, textures, the display's size,
// position and scale) and the number of font textures made so far: two
// drawings whose descriptions are equal paint the same, as long as the
// textures they name keep their contents (the font textures do; their
// contents are not compared). Cheaper than painting: the overlay's few
// thousand vertices are copied once.
void describe_drawing(const ImDrawData& data, std::uint32_t fonts_made, std::vector<std::byte>& out);

}  // namespace vale_platform
