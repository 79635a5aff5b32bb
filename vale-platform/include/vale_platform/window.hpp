#pragma once
// The game window and its loop. `run` opens the one window, owns the event loop
// for the rest of the program and drives the application through `App`: input
// as soon as it is known to be the application's (not the overlay's), fixed
// 25 ms steps, and in every redraw of a window
// that can be seen one 8-bit frame with the overlay on top, shown through the
// GPU when it differs from what the window shows. The application steers the
// loop through `Control` (cursor, fullscreen, minimise, redraw, exit, scaling,
// pacing). Nothing of the window library, the GPU library or the overlay
// toolkit's back ends shows through this header.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "vale_platform/cursor.hpp"
#include "vale_platform/error.hpp"
#include "vale_platform/input.hpp"
#include "vale_render/frame.hpp"

struct ImGuiContext;

namespace vale_platform {

// The TrueType fonts of the overlay, owned by the application for the whole
// run (the program carries them as data). Empty spans leave the overlay with
// the toolkit's own small bitmap font.
struct OverlayFonts {
    std::span<const std::uint8_t> regular;
    std::span<const std::uint8_t> bold;
};

struct WindowConfig {
    bool unpaced = false;        // one update per redraw, no clock
    double frame_rate = 60.0;    // paced updates per second; not above 0: event-driven
    std::string title = "Verdale";
    std::uint32_t width = 640, height = 480;  // the frame buffer made at start
    std::uint32_t scale = 2;     // first window size is width × scale by height × scale; 0 counts as 1
    std::uint32_t max_steps = 8; // most updates in one redraw; 0 counts as 1
    bool fit = false;
    bool resizable = true;
    bool fullscreen = false;     // borderless, on the current display
    bool close_exits = true;     // closing the window ends the loop by itself
    // A change of the window's size ends the presses held, as a touch
    // platform cancels a touch whose layout moved: what lay under the finger
    // has moved, and its lifting must set nothing.
    bool resize_ends_presses = false;
    bool vsync = true;
    std::array<std::uint8_t, 3> border{0, 0, 0};  // colour around the picture
    OverlayFonts overlay_fonts;
};

// How the application steers the loop; the loop lends it to every `App` call.
struct Control {
    bool unpaced = false;
    double frame_rate = 60.0;
    // None: the default arrow.
    std::optional<CursorRequest> cursor;
    // Left, top, right, bottom screen insets in window pixels: always 0 here.
    std::array<std::uint32_t, 4> insets{0, 0, 0, 0};
    // Written by the loop: the drawable size in window pixels; none until the
    // window's surface exists and again while suspended.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window_size;
    // Written by the loop: window pixels per logical point.
    float pixels_per_point = 1.0f;
    // Written by the loop for each overlay pass: when the player made the
    // input the pass acts on, on the clock of `InputEvent::time_ms`. For a
    // click (the pass ends the press of the primary button) the time of its
    // press, else the time of the latest input the pass takes (or took
    // before, when it takes none).
    std::uint64_t overlay_input_ms = 0;
    // Written by the loop for each overlay pass: whether what the pass shows
    // is drawn and presented (the pass of a redraw), or the pass only takes
    // input (those that catch up with a burst between redraws).
    bool overlay_drawn = false;
    // Written by the loop before each redraw's steps: the time now on the
    // clock of `InputEvent::time_ms`, never before the latest input's. After
    // a stall it has run on by the stall's length, though the steps that
    // follow run no more than the loop's cap; while input of the stall's
    // burst still waits to be handed over, no later than the first of it.
    std::uint64_t input_now_ms = 0;
    bool exit = false;
    bool minimize = false;  // one-shot
    bool fit = false;
    bool redraw = false;    // one-shot
    bool fullscreen = false;

    // Replaces the cursor request (the old picture is released).
    void set_cursor(std::optional<CursorRequest> request) { cursor = std::move(request); }
};

// The application the loop drives; the operations in the order of one redraw.
class App {
public:
    virtual ~App() = default;
    // One input event, delivered between redraws as soon as it is known to
    // be the application's: at once, or, behind input the overlay has yet to
    // take, once the overlay's passes that decide it have run.
    virtual void handle_input(const InputEvent& event, Control& control) = 0;
    // One fixed step; called as many times per redraw as the pacing allows.
    virtual void update(Control& control) = 0;
    // Draws the whole frame; may resize it and leaves in the palette the colours
    // to show. Called in every redraw of a window that can be seen, and in no
    // other: nothing of the application may advance here.
    virtual void render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) = 0;
    // The size of the frame the next `render` draws, where the application
    // knows it ahead of drawing: input that comes before that render (after
    // the window's size changed, say) is mapped onto it. None: the frame's
    // size as the last render left it.
    virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size() const { return std::nullopt; }
    // The application's part of the overlay pass, once per redraw of a window
    // that can be seen, after `render`, with the toolkit's context current.
    virtual void overlay_ui(ImGuiContext& ui, Control& control) = 0;
    // What the last `render` and the overlay pass after it drew is on the
    // screen from `at_ms` at the latest, on the clock of `InputEvent::time_ms`:
    // called at the end of each redraw of a window that can be seen, once the
    // picture is presented, or where the window shows it already, when that
    // was found. Input made before `at_ms` may have been made before the
    // player saw what this picture shows.
    virtual void shown(std::uint64_t at_ms) { (void)at_ms; }
};

// Runs the window loop until the application sets `exit`, the window is closed
// with `close_exits`, or the first fatal error, which is returned. Only one
// loop may run in a process: a second call fails with `EventLoop`.
std::expected<void, PlatformError> run(WindowConfig config, std::unique_ptr<App> app);

}  // namespace vale_platform
