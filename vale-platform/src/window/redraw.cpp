#include "window/redraw.hpp"

#include <algorithm>

namespace vale_platform {

Wake loop_wake(const Pacing& pacing, SurfaceState surface, bool redraw_needed, std::optional<Instant> last_redraw,
               Instant now) {
    // The frame is redrawn when a step is due, not at every vertical blank:
    // where the swap does not block (offscreen and some compositors) redrawing
    // continuously would spin. Vertical sync still paces the swap itself.
    return pacing.next_wake(false, surface != SurfaceState::None, redraw_needed, last_redraw, now);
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
                                std::span<const std::byte> overlay) {
    known_ = true;
    width_ = frame.width;
    height_ = frame.height;
    target_width_ = target_width;
    target_height_ = target_height;
    fit_ = fit;
    palette_ = palette;
    // Same sizes as before in all but the first present, a resize and a
    // change of the overlay's size: no allocation.
    pixels_.assign(frame.pixels.begin(), frame.pixels.end());
    overlay_.assign(overlay.begin(), overlay.end());
}

}  // namespace vale_platform
