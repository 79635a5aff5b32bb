#pragma once
// The window loop's state for one run and the steps of the loop: window and
// GPU set-up, event routing, the redraw sequence and the wake-up decision.
// `run` drives it to the end; tests and benchmarks drive it step by step,
// those above the platform through its test support (`test_support::WindowLoop`).

#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gpu.hpp"
#include "vale_platform/pacing.hpp"
#include "vale_platform/window.hpp"
#include "window/cursor.hpp"
#include "window/early_watches.hpp"
#include "window/input_clock.hpp"
#include "window/input_times.hpp"
#include "window/mouse_repair.hpp"
#include "window/overlay.hpp"
#include "window/redraw.hpp"
#include "window/size_marks.hpp"
#include "window/surface.hpp"
#include "window/x_errors.hpp"
#include "window/x_event_memory.hpp"

namespace vale_platform {

class WindowState : private GameSide {
public:
    // The video subsystem must be initialised.
    WindowState(WindowConfig config, std::unique_ptr<App> app, CursorBackend& cursors);
    ~WindowState() override;
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    // Makes the window, the GL context, the present pipeline and the overlay
    // (the first time) and the surface.
    void resume();
    void suspend();
    void handle_event(const SDL_Event& event);
    void redraw();
    // Takes the queued events, then redraws or waits as the pacing says.
    void step();
    // After the events were taken: the window system's stale buttons are
    // corrected, and the overlay runs passes alone, drawing nothing, while
    // input waits for them, so that a burst is taken at once, not one pass a
    // redraw; what reading a burst took of memory is given back.
    void catch_up();

    bool ended() const { return ended_; }
    const std::optional<PlatformError>& first_error() const { return first_error_; }
    Control& control() { return control_; }
    SDL_Window* window() const { return window_; }
    const Surface* surface() const { return surface_ ? &*surface_ : nullptr; }
    const PresentPipeline* pipeline() const { return pipeline_ ? &*pipeline_ : nullptr; }
    const OverlayUi* overlay() const { return overlay_.get(); }
    MouseRepair* mouse_repair() { return mouse_repair_.get(); }
    InputTimes* input_times() { return input_times_.get(); }
    const XEventMemory* x_event_memory() const { return x_event_memory_ ? &*x_event_memory_ : nullptr; }
    OverlayUi* overlay() { return overlay_.get(); }
    bool redraw_needed() const { return redraw_needed_; }
    SurfaceState surface_state() const;
    // Pictures presented so far.
    std::uint64_t presents() const { return presents_; }
    void set_max_texture_size(std::uint32_t side) { max_texture_ = side; }

    // Called after the frame and the overlay are drawn, before the swap
    // that presents them (after the copies of regions that present them).
    std::function<void()> after_draw;
    // The loop's clock: the steps' pace and the wake-up instants.
    std::function<Instant()> clock = [] { return std::chrono::steady_clock::now(); };
    // How the step waits for the next event: at most `timeout_ms` (without
    // end when negative); true with the event that came in `event`.
    // Whatever it hands over comes from the loop's one queue (`poll_event`).
    std::function<bool(SDL_Event& event, int timeout_ms)> wait = [](SDL_Event& event, int timeout_ms) {
        return wait_event(event, timeout_ms);
    };
    // SDL's clock, which the times of the input are put on (`InputTimes`):
    // read for the time now by the input's clock.
    std::function<Uint32()> ticks = [] { return SDL_GetTicks(); };

private:
    void create_window_and_gpu();
    void refresh_scale_factor();
    void hand_over(InputEvent event);
    void deliver_input(InputEvent event);
    void apply_control();
    void record_fatal(PlatformError error);
    void handle_window_event(const SDL_WindowEvent& event);
    // Input goes to the game or the overlay through the overlay's bridge.
    void bridge(const SDL_Event& event, std::optional<std::string> text = std::nullopt);
    // A change of the window's size, at its place among the input.
    void relay(const SDL_WindowEvent& change, const WindowLayout& layout);
    void cut_off_presses();
    // Before the window closes or is suspended.
    void end_input();
    // The moment now on the player's clock, as far as the game has heard
    // their input (`Control::input_now_ms`).
    std::uint64_t input_now() const;
    // One pass of the overlay alone, drawing nothing; false when the GL
    // context cannot be made current.
    bool overlay_pass();

    // What the bridge hands the game.
    void key(const SDL_KeyboardEvent& key, std::optional<std::string> text) override;
    void text(const std::string& text) override;
    void pointer_moved(float x, float y) override;
    void pointer_left() override;
    bool button(Uint8 button, float x, float y, bool down) override;
    void button_cancelled(Uint8 button) override;
    void wheel(const SDL_MouseWheelEvent& wheel) override;
    bool finger(const SDL_TouchFingerEvent& finger, TouchPhase phase) override;
    void focus(bool gained) override;
    void input_at(Uint32 at) override { input_clock_.came(at); }
    std::uint64_t input_time(Uint32 at) const override { return input_clock_.time_of(at); }
    void resized(const WindowLayout& layout) override;
    void hidden() override;
    void exposed() override;
    // Uploads, draws with the overlay on top and swaps.
    void present(const PresentCause& cause, const OverlayUi::Output& overlay_output);
    // The refresh period of the window's display; none when it does not tell.
    std::optional<Duration> display_refresh() const;
    // The picture as the window would show it now, and its placement there.
    Picture picture() const;
    Placement placement() const;
    // Input is mapped at the window's size it was made at, as the input
    // bridge has it for the input it hands over now, onto the frame the game
    // draws next.
    std::optional<std::pair<double, double>> to_pixels(double x, double y) const;
    Placement input_placement() const;
    std::pair<std::uint32_t, std::uint32_t> input_pixels() const;

    WindowConfig config_;
    std::unique_ptr<App> app_;
    Control control_;
    Pacing pacing_;
    // Before the overlay and the mouse repair, which speak to the window
    // system: it outlives them.
    std::optional<XErrorGuard> x_errors_;
    std::unique_ptr<OverlayUi> overlay_;
    // Early watches of the window system's events (`add_early_watch`), called
    // in this order: as the next of its events comes, the repair puts back
    // what SDL dropped of the last one, and the times, which have not seen
    // the next one yet, stamp it with the time of the event it belongs to.
    std::unique_ptr<MouseRepair> mouse_repair_;
    std::unique_ptr<InputTimes> input_times_;
    std::unique_ptr<SizeMarks> size_marks_;
    std::optional<XEventMemory> x_event_memory_;
    // When the player made the input the game hears now (`hand_over`).
    InputClock input_clock_;
    vale_render::FrameBuffer frame_;
    vale_render::Palette palette_;
    std::optional<Surface> surface_;
    std::optional<PresentPipeline> pipeline_;
    std::optional<Instant> last_redraw_;
    PresentedPicture presented_;
    // What the overlay drew in this redraw's pass; presenting swaps it with
    // the description of the picture presented before.
    std::vector<std::byte> drawing_;
    CursorCache cursor_cache_;
    std::optional<PlatformError> first_error_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    std::uint32_t max_texture_ = 0;
    // Where the game last heard of the pointer or a finger, in frame pixels.
    std::pair<std::int32_t, std::int32_t> last_place_{0, 0};
    bool fullscreen_ = false;
    bool redraw_needed_ = false;
    // What the window shows may be gone: the next shown redraw presents.
    bool present_due_ = false;
    bool presented_last_ = false;
    std::uint64_t presents_ = 0;
    bool suspended_ = false;
    bool ended_ = false;
};

}  // namespace vale_platform
