#pragma once
// The window loop stepped by hand, for the tests and benchmarks of the
// components above the platform: the loop that `run` drives, on a clock of
// the caller's choosing, with what the caller needs to see of it. Linking
// this library also keeps Mesa's own leftovers out of the leak report.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vale_platform/error.hpp"
#include "vale_platform/pacing.hpp"
#include "vale_platform/window.hpp"

namespace vale_platform {
class WindowState;
}

namespace vale_platform::test_support {

// SDL's video subsystem while it lives: released on every way out of a
// test, a failed assertion or a skip included, so that it is never left open
// for the tests after it.
class Video {
public:
    // A window in memory (SDL's offscreen driver), or through the driver
    // named ("x11" on a test's own X server).
    explicit Video(const char* driver = "offscreen");
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    bool ok() const { return ok_; }
    // SDL's message when the subsystem could not be started.
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    std::string error_;
};

class WindowLoop {
public:
    // The video subsystem must be started, and outlive the loop. The
    // window's cursor is set for real.
    WindowLoop(WindowConfig config, std::unique_ptr<App> app);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Opens the window (the first time) and makes its surface; a failure
    // ends the loop with `first_error`.
    void resume();
    // Takes the queued events, then redraws or waits as the pacing says.
    void step();
    // One redraw, whatever the pacing says.
    void redraw();
    void handle_event(const SDL_Event& event);
    // Hands every event queued so far to the loop, which runs the overlay
    // passes that input waits for, as its step does.
    void pump();

    bool ended() const;
    const std::optional<PlatformError>& first_error() const;
    // Whether the window shows a picture: not without a surface (before the
    // first window and while suspended), nor while minimised, hidden or of
    // zero size.
    enum class Surface : std::uint8_t { None, Hidden, Shown };
    Surface surface() const;
    // Pictures presented so far.
    std::uint64_t presents() const;
    // Whether the overlay holds input back for a later pass.
    bool input_waiting() const;
    std::uint32_t window_id() const;
    // The loop's clock (the steps' pace and the wake-up instants); the
    // steady clock until set.
    void set_clock(std::function<Instant()> clock);
    // How `step` waits for the next event, at most `timeout_ms` (without end
    // when negative), answering whether one came in `event`: a test on a
    // clock of its own hands the loop the input due by its wake-up instead
    // of waiting for SDL. SDL's wait until set.
    void set_wait(std::function<bool(SDL_Event& event, int timeout_ms)> wait);
    // The next event the loop reads, from SDL's queue or, behind it, from
    // what the loop kept that SDL had no room for; for a `wait` of a test's.
    static bool poll(SDL_Event& event);
    // The most events the loop lets SDL's queue hold before it keeps what
    // comes (4,096 in the game), from now on, for every loop of the process:
    // a test that sets a few plays a flood of a few events as a long stall's,
    // whose input past them the loop keeps. Put it back (`SDL_QUEUE_ROOM`)
    // once done.
    static void set_sdl_queue_room(int events);
    static constexpr int SDL_QUEUE_ROOM = 4096;
    // A watch that sees each event pushed before SDL queues it or the loop
    // keeps it, which SDL's own watches never see: a test that stamps its
    // input by a clock of its own stamps what is kept as well. Answers as
    // SDL's watches do.
    static void add_early_watch(SDL_EventFilter watch, void* data);
    static void remove_early_watch(SDL_EventFilter watch, void* data);
    // SDL's clock as the loop reads it for the time now by the input's times
    // (`Control::input_now_ms`); SDL_GetTicks until set. A test that stamps
    // its input by a clock of its own reads that clock here.
    void set_ticks(std::function<Uint32()> ticks);
    // The overlay toolkit's clock reads this many seconds at its next pass
    // instead of following the wall clock, so that a run plays alike on a
    // loaded machine; no effect before the window exists.
    void pin_overlay_clock(double seconds);

private:
    std::unique_ptr<WindowState> state_;
};

}  // namespace vale_platform::test_support
