#include "window/redraw.hpp"

#include <algorithm>

namespace vale_platform {

namespace {

// A display that does not tell its refresh rate.
constexpr Duration DEFAULT_REFRESH{16'666'667};

}  // namespace

Wake loop_wake(const Pacing& pacing, const LoopState& loop, std::optional<Instant> last_redraw, Instant now,
               std::optional<Duration> refresh) {
    if (loop.surface == SurfaceState::None) return {Wake::Kind::Wait, {}};
    // The loop's step runs the passes that waiting input needs by itself;
    // what is left after a step's worth asks for a redraw of a shown window
    // at once, and waits in a hidden one for the steps that come anyway.
    if (loop.redraw_needed || (loop.input_waiting && loop.surface == SurfaceState::Shown))
        return {Wake::Kind::RedrawNow, {}};
    if (pacing.unpaced()) {
        if (loop.presented || !last_redraw) return {Wake::Kind::RedrawNow, {}};
        Duration interval = refresh.value_or(Duration::zero());
        if (interval <= Duration::zero()) interval = pacing.step_period().value_or(DEFAULT_REFRESH);
        if (last_redraw->time_since_epoch() > Instant::max().time_since_epoch() - interval)
            return {Wake::Kind::RedrawNow, {}};
        const Instant deadline = *last_redraw + interval;
        if (now < deadline) return {Wake::Kind::WakeAt, deadline};
        return {Wake::Kind::RedrawNow, {}};
    }
    // The frame is redrawn when a step is due, not at every vertical blank:
    // where the swap does not block (offscreen and some compositors) redrawing
    // continuously would spin. Vertical sync still paces the swap itself.
    return pacing.next_wake(false, true, false, last_redraw, now);
}

bool present_wanted(SurfaceState surface, const PresentCause& cause) {
    if (surface != SurfaceState::Shown) return false;
    return cause.forced || cause.picture_changed || cause.overlay_changed;
}

bool PresentedPicture::differs(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                               std::uint32_t target_width, std::uint32_t target_height, bool fit) const {
    return !known_ || frame.width != width_ || frame.height != height_ || target_width != target_width_ ||
           target_height != target_height_ || fit != fit_ || palette != palette_ || frame.pixels != pixels_;
}

bool PresentedPicture::overlay_differs(std::span<const std::byte> overlay) const {
    return !std::ranges::equal(overlay, overlay_);
}

void PresentedPicture::remember(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                                std::uint32_t target_width, std::uint32_t target_height, bool fit,
                                std::vector<std::byte>& overlay) {
    known_ = true;
    width_ = frame.width;
    height_ = frame.height;
    target_width_ = target_width;
    target_height_ = target_height;
    fit_ = fit;
    palette_ = palette;
    // Same size as before in all but the first present and a resize: no
    // allocation.
    pixels_.assign(frame.pixels.begin(), frame.pixels.end());
    overlay_.swap(overlay);
}

}  // namespace vale_platform
