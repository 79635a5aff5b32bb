#pragma once
// The overlay toolkit (Dear ImGui with its SDL2 and OpenGL 3 back ends) inside
// the window loop: it sees every window event before the application, takes
// the presses that land on its windows with all that follows them and the
// keyboard while it wants it, runs one pass with `App::overlay_ui` in every
// redraw of a shown window and draws its output over the frame when the loop
// presents it, which it does when the frame or the overlay's drawing changed.
// The game's cursor is kept: the toolkit never sets the window's cursor by
// itself, and its own cursor shows only over its windows.

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "vale_platform/window.hpp"

struct ImDrawData;

namespace vale_platform {

class OverlayUi {
public:
    // Needs the window's OpenGL context current. No settings file is written.
    OverlayUi(SDL_Window* window, SDL_GLContext context, OverlayFonts fonts, float pixels_per_point);
    ~OverlayUi();
    OverlayUi(const OverlayUi&) = delete;
    OverlayUi& operator=(const OverlayUi&) = delete;

    struct Routing {
        bool consumed = false;
        bool repaint = false;
    };
    // Every window event goes to the toolkit. Pointer events are consumed as
    // `route_pointer` decides, keyboard events while it wants them (the back
    // key never is). A key changes its state for the toolkit at most once
    // between two passes: the rest waits for the next pass (see `hold_key`).
    Routing on_window_event(const SDL_Event& event);

    struct Output {
        ImDrawData* draw_data = nullptr;
        bool has_primitives = false;
        bool repaint_now = false;
        // What the pass drew (see `describe_drawing`); empty when it drew
        // nothing. Valid until the next pass.
        std::span<const std::byte> drawing;
    };
    Output pass(App& app, Control& control, float pixels_per_point);
    // Draws the pass's output over the present pass's pixels.
    void paint(const Output& output);

    struct After {
        bool reapply_app_cursor = false;
        bool repaint_now = false;
    };
    // After every pass, presented or not: the toolkit's cursor over its
    // windows, the game's elsewhere.
    After handle_platform_output(const Output& output);

    bool wants_pointer() const;
    bool wants_keyboard() const;
    // Whether the overlay holds input back for a later pass: the loop asks
    // for one at once, or the input would wait for an unrelated event.
    bool input_waiting() const { return !held_keys_.empty(); }

private:
    void build_fonts(float pixels_per_point);
    // The toolkit reads a key's state once per pass, so a press and its
    // release between two passes would cancel out and the tap be lost. Such a
    // release (and whatever follows for that key) is held until after the
    // pass that saw the press: every tap counts once. Repeats of a held-down
    // key change nothing and pass at once.
    bool hold_key(const SDL_Event& event);
    void release_held_keys();
    // A press goes to the overlay when it lands on a window of the last pass
    // or a popup is open, judged by where it lands: the toolkit's own answer
    // dates from the last pass, which a finger jumping from elsewhere, or a
    // mouse moved since, has left behind. Its moves and release go where it
    // went. While a press is held, the pointer is its holder's, as the
    // toolkit has it: later presses follow it, and so do the mouse's moves.
    // With nothing held, the toolkit's answer stands.
    bool route_pointer(const SDL_Event& event);
    // Whether a window drawn in the last pass takes a press at this point.
    bool window_at(float x, float y) const;

    SDL_Window* window_;
    ImGuiContext* context_;
    OverlayFonts fonts_;
    float font_scale_ = 0.0f;
    // Font textures made so far: a new one may take the name of the one it
    // replaces, and still shows other glyphs.
    std::uint32_t fonts_made_ = 0;
    // Whether the last pass drew anything, and what.
    bool drew_last_frame_ = false;
    std::vector<std::byte> drawing_;
    // Where the window's events last put the pointer, in window coordinates.
    std::optional<std::pair<float, float>> pointer_;
    std::array<SDL_Cursor*, 9> cursors_{};
    // By scan code: down as the toolkit was told, changed since the last pass.
    std::bitset<SDL_NUM_SCANCODES> keys_down_;
    std::bitset<SDL_NUM_SCANCODES> keys_changed_;
    std::deque<SDL_Event> held_keys_;
    // A mouse button or a finger that is down, and whether the overlay took it.
    struct Press {
        bool finger = false;
        SDL_TouchID device = 0;
        Sint64 id = 0;  // the finger, or the mouse button
        bool overlay = false;
    };
    // The earliest first.
    std::vector<Press> presses_;
};

// Puts into `out` everything of a pass's output that decides the pixels it
// paints (vertices, indices, clip rectangles, textures, the display's size,
// position and scale) and the number of font textures made so far: two
// drawings paint the same exactly when their descriptions are equal. Cheaper
// than painting: the overlay's few thousand vertices are copied once.
void describe_drawing(const ImDrawData& data, std::uint32_t fonts_made, std::vector<std::byte>& out);

}  // namespace vale_platform
