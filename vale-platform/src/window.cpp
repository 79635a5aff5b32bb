#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "vale_base/log.hpp"
#include "window/display.hpp"
#include "window/early_watches.hpp"
#include "window/events.hpp"
#include "window/overlay_shapes.hpp"
#include "window/state.hpp"

namespace vale_platform {

namespace {

constexpr std::string_view TARGET = "vale_platform::window";

// Passes of the overlay alone in one step of the loop: enough for any burst a
// hand can type, while the loop keeps drawing should input never stop.
constexpr int MAX_CATCH_UP_PASSES = 32;
// Rounds of the mouse repair before the loop waits. A round puts back what
// SDL dropped of the window system's last event and takes it; the next round
// finds nothing and ends, unless taking it brought another press or release
// that SDL dropped, which the hand would have had to make within the instant
// a round lasts. So 2 rounds are the rule and 3 take such a change; 4 leave
// room, and only bound a window system that floods the loop. What the last
// round leaves is not lost: it is put back ahead of the window system's next
// event, or at the loop's next step.
constexpr int MAX_REPAIR_ROUNDS = 4;
// Before the window closes or is suspended, the overlay passes alone until
// it has taken all the input that came before, however long the burst: each
// pass that takes some brings the end nearer. An overlay that has not
// settled holds input back for a few passes (the bridge's bound is 4); this
// many passes in a row that take none end the wait, so that an overlay that
// never takes its next input cannot hold the end off.
constexpr int MAX_ENDING_PASSES_TAKING_NOTHING = 16;

std::optional<std::string_view> text_of(const char* value) {
    if (!value) return std::nullopt;
    return std::string_view(value);
}

// A window event as the input bridge takes it, among the input.
SDL_Event window_input(const SDL_WindowEvent& event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window = event;
    return e;
}

int window_side(std::uint32_t side, std::uint32_t scale) {
    const std::uint64_t v = std::uint64_t{side} * std::max<std::uint32_t>(1, scale);
    return static_cast<int>(std::min<std::uint64_t>(v, 16384));
}

}  // namespace

WindowState::WindowState(WindowConfig config, std::unique_ptr<App> app, CursorBackend& cursors)
    : config_(std::move(config)),
      app_(std::move(app)),
      pacing_(config_.unpaced, config_.frame_rate, config_.max_steps),
      frame_(config_.width, config_.height),
      palette_(vale_render::grey_palette()),
      cursor_cache_(cursors) {
    control_.unpaced = config_.unpaced;
    control_.frame_rate = config_.frame_rate;
    control_.fit = config_.fit;
    control_.fullscreen = config_.fullscreen;
    fullscreen_ = config_.fullscreen;
}

WindowState::~WindowState() {
    // The overlay and the pipeline release GL objects: the context must still be current.
    if (gl_) SDL_GL_MakeCurrent(window_, gl_);
    overlay_.reset();
    pipeline_.reset();
    app_.reset();
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
}

void WindowState::record_fatal(PlatformError error) {
    vale_base::log_error(TARGET, "{}", error.message());
    if (!first_error_) {
        // The application saves what it must when suspended; a fatal error is
        // the last chance to do so.
        if (!suspended_ && app_ && !ended_) {
            suspended_ = true;
            app_->handle_input(InputEvent::Suspended{}, control_);
        }
        first_error_ = std::move(error);
    }
    ended_ = true;
}

void WindowState::resume() {
    if (!window_) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        // Palette colours are written unconverted.
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config_.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (control_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // SDL set its own handler when its video started: ours comes after,
        // and before the window, which SDL places as it makes it.
        if (!x_errors_) x_errors_.emplace();
        window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   window_side(config_.width, config_.scale),
                                   window_side(config_.height, config_.scale), flags);
        if (!window_) return record_fatal(PlatformError::Window{SDL_GetError()});
        fullscreen_ = control_.fullscreen;
        x_errors_->watch(window_);
        mouse_repair_ = std::make_unique<MouseRepair>(window_);
        input_times_ = std::make_unique<InputTimes>(window_);
        size_marks_ = std::make_unique<SizeMarks>(window_);
        x_event_memory_.emplace(window_);
    }
    create_window_and_gpu();
    if (ended_) return;
    pacing_.reset();
    last_redraw_.reset();
    if (suspended_) {
        suspended_ = false;
        hand_over(InputEvent::Resumed{});
    }
    apply_control();
    redraw_needed_ = present_due_ = true;
}

void WindowState::create_window_and_gpu() {
    if (!gl_) {
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) return record_fatal(PlatformError::RequestDevice{SDL_GetError()});
        if (epoxy_gl_version() < 33)
            return record_fatal(PlatformError::RequestDevice{"OpenGL 3.3 core is not available"});
        vale_base::log_info(TARGET, "GPU adapter: {}", adapter_description());
        check_adapter_name();
        if (max_texture_ == 0) max_texture_ = max_texture_size();
    }
    if (SDL_GL_MakeCurrent(window_, gl_) != 0) return record_fatal(PlatformError::CreateSurface{SDL_GetError()});
    Surface surface = Surface::configure(window_, config_.vsync, max_texture_);
    if (!pipeline_) {
        auto made = PresentPipeline::make();
        if (!made) return record_fatal(PlatformError::RequestDevice{made.error()});
        pipeline_.emplace(std::move(*made));
    }
    refresh_scale_factor();
    if (!overlay_) {
        overlay_ = std::make_unique<OverlayUi>(window_, gl_, config_.overlay_fonts, control_.pixels_per_point);
        overlay_->input().set_resize_ends_presses(config_.resize_ends_presses);
    }
    control_.window_size = std::pair{surface.width(), surface.height()};
    surface_ = surface;
}

void WindowState::refresh_scale_factor() {
    // Window pixels per window-system point: above 1 only where the system
    // scales windows (the drawable is then larger than the window).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const auto [dw, dh] = drawable_size(window_);
    if (ww > 0) {
        const float factor = static_cast<float>(dw) / static_cast<float>(ww);
        if (factor > 0.0f && std::isfinite(factor)) control_.pixels_per_point = factor;
    }
    control_.insets = {0, 0, 0, 0};
}

void WindowState::suspend() {
    suspended_ = true;
    surface_.reset();
    control_.window_size.reset();
    hand_over(InputEvent::Suspended{});
}

void WindowState::hand_over(InputEvent event) {
    // The game ended at an input before: what the player did after it, read
    // in the same burst, found no game.
    if (ended_) return;
    // At the time of the input the bridge handed over last, or, for what
    // has no time of its own (the size, a suspension), of the
    // latest input: the game decides by the times between inputs as the
    // player made them, a burst read after a stall too.
    app_->handle_input(InputEvent(event.value(), input_clock_.now()), control_);
    apply_control();
    if (control_.exit) ended_ = true;
}

void WindowState::deliver_input(InputEvent event) {
    if (!control_.unpaced && !Pacing(false, control_.frame_rate, 1).period()) redraw_needed_ = true;
    hand_over(std::move(event));
}

void WindowState::apply_control() {
    // A window minimised with a button held never hears its release, and the
    // window system then takes the next press for a repeat and drops it: the
    // minimise waits for the release, or for the press to be cut off.
    if (control_.minimize && !(overlay_ && overlay_->input().presses_held())) {
        control_.minimize = false;
        if (window_) SDL_MinimizeWindow(window_);
    }
    if (window_) cursor_cache_.apply(control_.cursor);
    if (window_ && control_.fullscreen != fullscreen_) {
        SDL_SetWindowFullscreen(window_, control_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        fullscreen_ = control_.fullscreen;
        redraw_needed_ = present_due_ = true;
    }
    if (control_.redraw) {
        control_.redraw = false;
        redraw_needed_ = true;
    }
}

Picture WindowState::picture() const {
    return {frame_, palette_, surface_ ? surface_->width() : 0, surface_ ? surface_->height() : 0, control_.fit};
}

Placement WindowState::placement() const {
    return Placement::compute(frame_.width, frame_.height, surface_ ? surface_->width() : 0,
                              surface_ ? surface_->height() : 0, control_.fit);
}

std::pair<std::uint32_t, std::uint32_t> WindowState::input_pixels() const {
    if (!overlay_) return surface_ ? std::pair{surface_->width(), surface_->height()} : std::pair{0u, 0u};
    // As the surface clamps the drawable.
    const WindowLayout& at = overlay_->input().layout();
    return {std::min(at.pixel_width, max_texture_), std::min(at.pixel_height, max_texture_)};
}

std::optional<std::pair<double, double>> WindowState::to_pixels(double x, double y) const {
    if (!window_) return std::nullopt;
    const WindowLayout at = overlay_ ? overlay_->input().layout() : WindowLayout::of(window_);
    const double sx = at.width > 0 ? static_cast<double>(at.pixel_width) / at.width : 1.0;
    const double sy = at.height > 0 ? static_cast<double>(at.pixel_height) / at.height : 1.0;
    return std::pair{x * sx, y * sy};
}

Placement WindowState::input_placement() const {
    const auto [fw, fh] = app_->frame_size().value_or(std::pair{frame_.width, frame_.height});
    const auto [w, h] = input_pixels();
    return Placement::compute(fw, fh, surface_ ? w : 0, surface_ ? h : 0, control_.fit);
}

void WindowState::handle_event(const SDL_Event& event) {
    if (ended_) return;
    // A change of size, at its own place among the input: the bridge ends
    // the presses held where that is the rule.
    if (const auto change = size_marks_ ? size_marks_->change_at(event) : std::nullopt) {
        relay(change->event, change->layout);
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.windowID == SDL_GetWindowID(window_)) handle_window_event(event.window);
            return;
        case SDL_QUIT:
            end_input();
            // A close asks a question (save before leaving?) that nothing
            // made before it may answer: it comes at its own time.
            input_clock_.came(event.common.timestamp);
            hand_over(InputEvent::CloseRequested{});
            if (config_.close_exits) ended_ = true;
            return;
        case SDL_APP_DIDENTERBACKGROUND:
            if (!suspended_) {
                end_input();
                suspend();
            }
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            if (suspended_) resume();
            return;
        case SDL_KEYDOWN: {
            // The text a key types is joined to the press, so a character is
            // typed once.
            bridge(event, take_key_text());
            return;
        }
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: bridge(event); return;
        default: return;
    }
}

void WindowState::bridge(const SDL_Event& event, std::optional<std::string> text) {
    if (mouse_repair_ && !mouse_repair_->take(event)) return;
    // Before the window exists nothing can be pointed at or typed into.
    if (!overlay_) return;
    // What the overlay took must show on its next pass.
    if (overlay_->input().push(event, std::move(text), *this)) redraw_needed_ = true;
}

void WindowState::relay(const SDL_WindowEvent& change, const WindowLayout& layout) {
    if (overlay_ && overlay_->input().relaid(change, layout, *this)) redraw_needed_ = true;
}

void WindowState::cut_off_presses() {
    if (overlay_ && overlay_->input().cut_off(*this)) redraw_needed_ = true;
}

void WindowState::end_input() {
    // The game hears the input that came before the end, then the end of
    // every press it holds, then the end: the overlay takes what waits for
    // it first, in passes of its own.
    for (int idle = 0;
         idle < MAX_ENDING_PASSES_TAKING_NOTHING && overlay_ && overlay_->input().pass_wanted() && !ended_;) {
        const std::size_t owed = overlay_->input().passes_owed();
        if (!overlay_pass()) break;
        idle = overlay_->input().passes_owed() < owed ? 0 : idle + 1;
    }
    cut_off_presses();
}

void WindowState::key(const SDL_KeyboardEvent& key, std::optional<std::string> text) {
    deliver_input(map_key_event(key, std::move(text)));
}

void WindowState::text(const std::string& text) { deliver_input(InputEvent::Text{text}); }

void WindowState::pointer_moved(float x, float y) {
    const auto at = to_pixels(x, y);
    if (!surface_ || !at) return;
    const auto moved = map_pointer(input_placement(), at->first, at->second);
    last_place_ = {moved.x, moved.y};
    deliver_input(moved);
}

void WindowState::pointer_left() { deliver_input(InputEvent::PointerLeft{}); }

bool WindowState::button(Uint8 button, float x, float y, bool down) {
    const auto at = to_pixels(x, y);
    // Nothing to press on without a picture; the release of a press the
    // game heard reaches it in any case, where the pointer was last seen.
    if (!surface_ || !at) {
        if (down) return false;
        deliver_input(InputEvent::PointerButton{map_button(button), last_place_.first, last_place_.second, down});
        return true;
    }
    const auto moved = map_pointer(input_placement(), at->first, at->second);
    last_place_ = {moved.x, moved.y};
    deliver_input(InputEvent::PointerButton{map_button(button), moved.x, moved.y, down});
    return true;
}

void WindowState::button_cancelled(Uint8 button) { deliver_input(InputEvent::PointerCancelled{map_button(button)}); }

void WindowState::wheel(const SDL_MouseWheelEvent& wheel) { deliver_input(map_wheel(wheel)); }

bool WindowState::finger(const SDL_TouchFingerEvent& finger, TouchPhase phase) {
    const auto id = static_cast<std::uint64_t>(finger.fingerId);
    // As a button: a finger the game heard land ends for it in any case.
    if (!surface_) {
        if (phase == TouchPhase::Started) return false;
        deliver_input(InputEvent::Touch{id, last_place_.first, last_place_.second, phase});
        return true;
    }
    const auto [pw, ph] = input_pixels();
    const double w = pw, h = ph;
    const auto [fx, fy] = input_placement().window_to_frame(static_cast<double>(finger.x) * w, static_cast<double>(finger.y) * h);
    last_place_ = {fx, fy};
    deliver_input(InputEvent::Touch{id, fx, fy, phase});
    return true;
}

void WindowState::focus(bool gained) { deliver_input(InputEvent::Focus{gained}); }

void WindowState::hidden() { hand_over(InputEvent::Hidden{}); }

void WindowState::exposed() { hand_over(InputEvent::Exposed{}); }

// The game hears of the change in its order with the input, and its window's
// size and scale are those of the input it hears from now on.
void WindowState::resized(const WindowLayout& layout) {
    if (surface_) control_.window_size = input_pixels();
    if (layout.width > 0 && layout.pixel_width > 0) control_.pixels_per_point = layout.pixels_per_point();
    redraw_needed_ = true;
    hand_over(InputEvent::Resized{layout.pixel_width, layout.pixel_height});
}

void WindowState::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The picture takes the size of now. The game heard of each
            // change at its mark, in its order with the input; SDL may have
            // merged it with changes before it, which the picture needs no
            // more. Without marks, the input hears of it here.
            const auto [w, h] = drawable_size(window_);
            if (surface_) surface_->resize(w, h, max_texture_);
            redraw_needed_ = true;
            present_due_ = true;
            if (!size_marks_ || !size_marks_->marking()) relay(event, WindowLayout::of(window_));
            return;
        }
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            const float before = control_.pixels_per_point;
            refresh_scale_factor();
            if (before != control_.pixels_per_point) redraw_needed_ = present_due_ = true;
            return;
        }
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            // The window system may have dropped what the window showed.
            if (surface_) surface_->set_shown(true);
            redraw_needed_ = true;
            present_due_ = true;
            // It did drop it: the game hears so in its order with the input.
            // After a restore the window manager draws the window again only
            // a moment later, and the picture presented after that is the
            // first the player sees.
            if (event.event == SDL_WINDOWEVENT_EXPOSED) bridge(window_input(event));
            return;
        case SDL_WINDOWEVENT_CLOSE:
            end_input();
            input_clock_.came(event.timestamp);
            hand_over(InputEvent::CloseRequested{});
            if (config_.close_exits) ended_ = true;
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            if (surface_) surface_->set_shown(false);
            // The presses held can no longer end by their release.
            [[fallthrough]];
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_LEAVE:
            // In their order with the input around them.
            bridge(window_input(event));
            return;
        default:
            return;
    }
}

void WindowState::redraw() {
    redraw_needed_ = false;
    presented_last_ = false;
    if (pacing_.sync(control_)) last_redraw_.reset();
    const Instant now = clock();
    const Duration elapsed = last_redraw_ ? std::chrono::duration_cast<Duration>(now - *last_redraw_) : Duration::zero();
    last_redraw_ = now;
    const std::uint32_t steps = pacing_.advance(elapsed);
    control_.input_now_ms = input_now();
    for (std::uint32_t i = 0; i < steps; ++i) app_->update(control_);
    apply_control();
    // Minimised, hidden, of zero size or suspended: the steps ran, and the
    // picture is drawn for nobody. Showing the window again redraws and
    // presents at once.
    if (surface_state() != SurfaceState::Shown) {
        if (control_.exit) ended_ = true;
        return;
    }
    app_->render(frame_, palette_);
    if (control_.exit) {
        ended_ = true;
        return;
    }
    if (frame_.width > max_texture_ || frame_.height > max_texture_)
        return record_fatal(PlatformError::TooLarge{frame_.width, frame_.height, max_texture_});
    if (surface_->acquire() == Surface::Frame::Skip) return;
    SDL_GL_MakeCurrent(window_, gl_);
    OverlayUi::Output overlay_output;
    if (overlay_) {
        overlay_output = overlay_->pass(*app_, control_, control_.pixels_per_point, *this, &drawing_);
        if (overlay_output.input_taken) redraw_needed_ = true;
        apply_control();
        if (control_.exit) {
            ended_ = true;
            return;
        }
    }
    if (!pipeline_) return;
    const PresentCause cause{
        .forced = present_due_,
        .picture_changed = presented_.differs(picture()),
        .overlay_changed = presented_.overlay_differs(drawing_),
    };
    if (present_wanted(surface_state(), cause)) present(cause, overlay_output);
    // Read once the swap returned: nothing of this picture showed before.
    app_->shown(input_clock_.at_moment(ticks()));
    if (overlay_) {
        const auto after = overlay_->handle_platform_output(overlay_output);
        if (after.repaint_now) redraw_needed_ = true;
        if (after.reapply_app_cursor) {
            cursor_cache_.forget();
            cursor_cache_.apply(control_.cursor);
        }
    }
}

std::uint64_t WindowState::input_now() const {
    const std::uint64_t now = input_clock_.at_moment(ticks());
    // Input of a burst still waits for the overlay: the game has heard the
    // player's inputs up to it, and a step now stands, by the player's clock,
    // no later than it. Timed by the moment the stall ended, a press whose
    // release still waits would count as held through the whole stall.
    const auto waiting = overlay_ ? overlay_->input().waiting_since() : std::nullopt;
    return waiting ? std::min(now, input_clock_.at_moment(*waiting)) : now;
}

void WindowState::catch_up() {
    // What the mouse repair put back is taken before the loop waits: a press
    // held still must reach the game while it is held. Taking it may bring
    // more of the window system's events, whose repair follows; a few rounds
    // leave the rest to the next step.
    for (int round = 0; round < MAX_REPAIR_ROUNDS && mouse_repair_ && !ended_; ++round) {
        const bool queued = mouse_repair_->settle(overlay_ ? overlay_->input().mouse_buttons_held() : 0);
        // Presses whose release SDL had no room for end as cancels.
        const Uint32 lost = mouse_repair_->take_lost_releases();
        for (Uint8 button = SDL_BUTTON_LEFT; overlay_ && button <= SDL_BUTTON_X2; ++button)
            if ((lost & SDL_BUTTON(button)) && overlay_->input().release_lost(button, *this)) redraw_needed_ = true;
        if (!queued) break;
        SDL_Event event;
        while (!ended_ && poll_event(event)) handle_event(event);
    }
    if (x_event_memory_) x_event_memory_->give_back();
    for (int i = 0; i < MAX_CATCH_UP_PASSES && overlay_ && overlay_->input_waiting() && !ended_; ++i)
        if (!overlay_pass()) return;
}

bool WindowState::overlay_pass() {
    if (SDL_GL_MakeCurrent(window_, gl_) != 0) return false;
    overlay_->pass(*app_, control_, control_.pixels_per_point, *this, nullptr);
    apply_control();
    if (control_.exit) ended_ = true;
    // What the passes took shows in the next redraw.
    redraw_needed_ = true;
    return true;
}

void WindowState::present(const PresentCause& cause, const OverlayUi::Output& overlay_output) {
    const Target target = surface_->target();
    const Picture shown = picture();
    OverlayShapes shapes = overlay_shapes(overlay_output.draw_data, target.width, target.height);
    const PresentPlan plan = presented_.plan(cause, shown, shapes, surface_->copies_regions());
    using Kind = PresentPlan::Kind;
    if (plan.upload) pipeline_->upload(frame_, palette_, placement(), config_.border);
    bool kept = false;
    if (plan.kind == Kind::RegionCopied) {
        // Each region is copied as soon as it is drawn: the overlay drawn in
        // the next may paint a pixel beyond it, over one of this one.
        std::optional<HeldDrawing> held;
        if (overlay_output.draw_data) held.emplace(*overlay_output.draw_data);
        for (const PresentRegion& r : plan.regions) {
            pipeline_->draw(target, r.drawn);
            if (overlay_ && held && held->hold_to(r.drawn)) overlay_->paint(overlay_output);
            surface_->present_region(r.region);
        }
        if (after_draw) after_draw();
    } else {
        const bool region = plan.kind == Kind::Region;
        pipeline_->draw(target, region ? std::optional(plan.regions.front().drawn) : std::nullopt);
        if (region && overlay_output.draw_data)
            HeldDrawing(*overlay_output.draw_data).hold_to(plan.regions.front().drawn);
        if (overlay_) overlay_->paint(overlay_output);
        kept = plan.kind != Kind::Whole && pipeline_->keep(plan.regions.front().region, target);
        if (region) pipeline_->show_kept(target);
        if (after_draw) after_draw();
        surface_->present();
    }
    presented_.remember(shown, drawing_);
    presented_.remember_shapes(std::move(shapes), plan, kept);
    present_due_ = false;
    presented_last_ = plan.kind != Kind::RegionCopied;
    ++presents_;
}

SurfaceState WindowState::surface_state() const {
    if (!surface_) return SurfaceState::None;
    return surface_->usable() ? SurfaceState::Shown : SurfaceState::Hidden;
}

std::optional<Duration> WindowState::display_refresh() const {
    if (!window_) return std::nullopt;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return std::nullopt;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / mode.refresh_rate));
}

void WindowState::step() {
    SDL_Event event;
    while (!ended_ && poll_event(event)) handle_event(event);
    catch_up();
    if (ended_) return;
    if (pacing_.sync(control_)) last_redraw_.reset();
    const Instant now = clock();
    const LoopState loop{
        .surface = surface_state(),
        .redraw_needed = redraw_needed_,
        .input_waiting = overlay_ && overlay_->input_waiting(),
        .presented = presented_last_,
    };
    // Only an unpaced loop that presented nothing waits for the display.
    const auto refresh = pacing_.unpaced() && !presented_last_ ? display_refresh() : std::nullopt;
    const Wake wake = loop_wake(pacing_, loop, last_redraw_, now, refresh);
    switch (wake.kind) {
        case Wake::Kind::RedrawNow:
            redraw_needed_ = false;
            redraw();
            return;
        case Wake::Kind::Wait:
            if (wait(event, -1)) handle_event(event);
            return;
        case Wake::Kind::WakeAt: {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake.at - now).count();
            const int timeout = static_cast<int>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<int>::max()));
            if (wait(event, timeout)) handle_event(event);
            return;
        }
    }
}

std::expected<void, PlatformError> run(WindowConfig config, std::unique_ptr<App> app) {
    static std::atomic<bool> ran{false};
    if (ran.exchange(true)) return std::unexpected(PlatformError::EventLoop{"the window loop already ran in this process"});
    // The game answers a close itself; no extra quit event after the window's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::unexpected(PlatformError::EventLoop{SDL_GetError()});
    // The hint reads the SDL_VIDEODRIVER variable when the program set none.
    if (auto missing = missing_display(SDL_GetCurrentVideoDriver(), text_of(SDL_GetHint(SDL_HINT_VIDEODRIVER)),
                                       text_of(std::getenv("DISPLAY")), text_of(std::getenv("WAYLAND_DISPLAY")))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::unexpected(PlatformError::Window{std::move(*missing)});
    }
    std::optional<PlatformError> error;
    {
        WindowState state(std::move(config), std::move(app), window_cursor_backend());
        state.resume();
        while (!state.ended()) state.step();
        error = state.first_error();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) return std::unexpected(std::move(*error));
    return {};
}

}  // namespace vale_platform
