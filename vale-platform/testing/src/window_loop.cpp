/*
 * Forwards a test's calls to the `WindowState` that each `WindowLoop` owns, adding little beyond
 * null checks and the draining of events in `pump`. The clock, the wait and the ticks are set on
 * that one state, while the queue's room and the early watches go to free functions that take no
 * loop.
 */
#include "vale_platform/testing/window_loop.hpp"

#include "window/early_watches.hpp"
#include "window/state.hpp"

namespace vale_platform::test_support {

Video::Video(const char* driver) {
    // By default a window in memory, whatever display the tests run under: a
    // real one would send the window's own focus and pointer events among
    // the tests'.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Copied at once, since a later SDL call may overwrite the message.
    if (!ok_) error_ = SDL_GetError();
}

Video::~Video() {
    // SDL counts the starts of a subsystem, so a quit without a successful start could close one
    // that another holder started.
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

WindowLoop::WindowLoop(WindowConfig config, std::unique_ptr<App> app)
    : state_(std::make_unique<WindowState>(std::move(config), std::move(app), window_cursor_backend())) {}

// Defined here, where `WindowState` is complete, as the `unique_ptr` needs to delete it.
WindowLoop::~WindowLoop() = default;

void WindowLoop::resume() { state_->resume(); }
void WindowLoop::step() { state_->step(); }
void WindowLoop::redraw() { state_->redraw(); }
void WindowLoop::handle_event(const SDL_Event& event) { state_->handle_event(event); }

void WindowLoop::pump() {
    SDL_PumpEvents();
    SDL_Event event;
    while (!state_->ended() && poll_event(event)) state_->handle_event(event);
    // Runs even when the loop ended partway through the events.
    state_->catch_up();
}

bool WindowLoop::ended() const { return state_->ended(); }
const std::optional<PlatformError>& WindowLoop::first_error() const { return state_->first_error(); }

WindowLoop::Surface WindowLoop::surface() const {
    switch (state_->surface_state()) {
        case SurfaceState::None: return Surface::None;
        case SurfaceState::Hidden: return Surface::Hidden;
        case SurfaceState::Shown: return Surface::Shown;
    }
    return Surface::None;
}

std::uint64_t WindowLoop::presents() const { return state_->presents(); }
bool WindowLoop::input_waiting() const { return state_->overlay() && state_->overlay()->input_waiting(); }
// SDL numbers windows from 1, so 0 matches none.
std::uint32_t WindowLoop::window_id() const { return state_->window() ? SDL_GetWindowID(state_->window()) : 0; }
void WindowLoop::set_clock(std::function<Instant()> clock) { state_->clock = std::move(clock); }
void WindowLoop::set_wait(std::function<bool(SDL_Event&, int)> wait) { state_->wait = std::move(wait); }
bool WindowLoop::poll(SDL_Event& event) { return poll_event(event); }
// The namespace is spelled out because the bare name would find this member and call itself
// without end.
void WindowLoop::set_sdl_queue_room(int events) { vale_platform::set_sdl_queue_room(events); }
void WindowLoop::add_early_watch(SDL_EventFilter watch, void* data) { vale_platform::add_early_watch(watch, data); }
void WindowLoop::remove_early_watch(SDL_EventFilter watch, void* data) {
    vale_platform::remove_early_watch(watch, data);
}
// The header repeats the number, so a change to only one of the two stops the build.
static_assert(WindowLoop::SDL_QUEUE_ROOM == vale_platform::SDL_QUEUE_ROOM);
void WindowLoop::set_ticks(std::function<Uint32()> ticks) { state_->ticks = std::move(ticks); }

void WindowLoop::pin_overlay_clock(double seconds) {
    if (state_->overlay()) state_->overlay()->pin_clock(seconds);
}

}  // namespace vale_platform::test_support
