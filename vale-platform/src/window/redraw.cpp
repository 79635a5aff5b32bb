#include "window/redraw.hpp"

#include <algorithm>
#include <utility>

namespace vale_platform {

namespace {

// A display that does not tell its refresh rate.
constexpr Duration DEFAULT_REFRESH{16'666'667};

// The smallest rectangle around both; an empty one adds nothing.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const std::int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const std::int32_t right = std::max(a.x + a.width, b.x + b.width);
    const std::int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Grown by `by` pixels on every side, within a target of this size.
PixelRect grown(const PixelRect& r, std::int32_t by, std::uint32_t target_width, std::uint32_t target_height) {
    if (r.empty()) return r;
    const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{r.x} - by);
    const std::int64_t top = std::max<std::int64_t>(0, std::int64_t{r.y} - by);
    const std::int64_t right = std::min<std::int64_t>(target_width, std::int64_t{r.x} + r.width + by);
    const std::int64_t bottom = std::min<std::int64_t>(target_height, std::int64_t{r.y} + r.height + by);
    if (right <= left || bottom <= top) return {};
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
            static_cast<std::int32_t>(bottom - top)};
}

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

void OverlayShapes::add(std::span<const std::byte> content, const PixelRect& bounds) {
    content_.insert(content_.end(), content.begin(), content.end());
    shapes_.push_back({content_.size(), bounds});
}

std::span<const std::byte> OverlayShapes::content(std::size_t shape) const {
    const std::size_t begin = shape == 0 ? 0 : shapes_[shape - 1].end;
    return std::span(content_).subspan(begin, shapes_[shape].end - begin);
}

std::optional<PixelRect> changed_region(const OverlayShapes& before, const OverlayShapes& after) {
    const auto same = [&](std::size_t b, std::size_t a) {
        return std::ranges::equal(before.content(b), after.content(a));
    };
    std::size_t first = 0;
    while (first < before.size() && first < after.size() && same(first, first)) ++first;
    if (first == before.size() && first == after.size()) return std::nullopt;
    std::size_t end_before = before.size(), end_after = after.size();
    while (end_before > first && end_after > first && same(end_before - 1, end_after - 1)) {
        --end_before;
        --end_after;
    }
    PixelRect region;
    for (std::size_t i = first; i < end_before; ++i) region = unite(region, before.bounds(i));
    for (std::size_t i = first; i < end_after; ++i) region = unite(region, after.bounds(i));
    return region;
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

PresentPlan PresentedPicture::plan(const PresentCause& cause, const OverlayShapes& overlay,
                                   bool copies_regions) const {
    using Kind = PresentPlan::Kind;
    if (!known_ || cause.forced || cause.picture_changed) return {};
    const std::optional<PixelRect> changed =
        kept_ || copies_regions ? changed_region(shapes_, overlay) : std::nullopt;
    if (changed)
        return {.kind = copies_regions ? Kind::RegionCopied : Kind::Region,
                .upload = false,
                .region = grown(*changed, 0, target_width_, target_height_),
                .drawn = grown(*changed, 1, target_width_, target_height_)};
    // Keeping pays once the overlay changes alone again. A change that is
    // not located (a font texture made anew under the same drawing) keeps
    // the whole picture again.
    if (copies_regions || (!kept_ && !overlay_alone_)) return {.upload = false};
    const PixelRect whole{0, 0, static_cast<std::int32_t>(target_width_), static_cast<std::int32_t>(target_height_)};
    return {.kind = Kind::WholeKept, .upload = false, .region = whole, .drawn = whole};
}

void PresentedPicture::remember_shapes(OverlayShapes overlay, const PresentPlan& plan, bool kept) {
    shapes_ = std::move(overlay);
    kept_ = kept;
    overlay_alone_ = !plan.upload;
}

}  // namespace vale_platform
