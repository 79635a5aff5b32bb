#include "window/redraw.hpp"

#include <algorithm>
#include <cstring>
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

std::vector<PixelRect> changed_parts(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                     std::uint32_t width, std::uint32_t height) {
    const std::size_t size = std::size_t{width} * height;
    if (before.size() != size || after.size() != size)
        return {{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}};
    std::vector<PixelRect> parts;
    const std::uint32_t columns = (width + FRAME_TILE - 1) / FRAME_TILE;
    std::vector<std::uint8_t> changed(columns);
    // The bands that reached the row of tiles above, left to right, as
    // indexes into `parts`.
    std::vector<std::size_t> open, still_open;
    for (std::uint32_t top = 0; top < height; top += FRAME_TILE) {
        const std::uint32_t rows = std::min(FRAME_TILE, height - top);
        std::ranges::fill(changed, std::uint8_t{0});
        for (std::uint32_t y = top; y < top + rows; ++y) {
            const std::uint8_t* a = before.data() + std::size_t{y} * width;
            const std::uint8_t* b = after.data() + std::size_t{y} * width;
            if (std::memcmp(a, b, width) == 0) continue;
            for (std::uint32_t c = 0; c < columns; ++c) {
                const std::uint32_t x = c * FRAME_TILE;
                if (!changed[c]) changed[c] = std::memcmp(a + x, b + x, std::min(FRAME_TILE, width - x)) != 0 ? 1 : 0;
            }
        }
        still_open.clear();
        std::size_t above = 0;
        for (std::uint32_t c = 0; c < columns;) {
            if (!changed[c]) {
                ++c;
                continue;
            }
            std::uint32_t end = c + 1;
            while (end < columns && changed[end]) ++end;
            const auto left = static_cast<std::int32_t>(c * FRAME_TILE);
            const auto right = static_cast<std::int32_t>(std::min(end * FRAME_TILE, width));
            while (above < open.size() && parts[open[above]].x < left) ++above;
            if (above < open.size() && parts[open[above]].x == left && parts[open[above]].width == right - left) {
                parts[open[above]].height += static_cast<std::int32_t>(rows);
                still_open.push_back(open[above]);
            } else {
                still_open.push_back(parts.size());
                parts.push_back({left, static_cast<std::int32_t>(top), right - left, static_cast<std::int32_t>(rows)});
            }
            c = end;
        }
        open.swap(still_open);
    }
    return parts;
}

PixelRect shown_at(const Placement& placement, const PixelRect& frame_part) {
    const Placement& p = placement;
    if (frame_part.empty() || p.fb_width == 0 || p.fb_height == 0 || p.dest_width == 0 || p.dest_height == 0) return {};
    // The first target pixel, from the picture's edge, that shows frame pixel
    // `f` or one after it: the shader shows at `rel` the frame pixel
    // ⌊rel × fb ÷ dest⌋, so this is ⌈f × dest ÷ fb⌉.
    const auto first_showing = [](std::int64_t f, std::uint32_t fb, std::uint32_t dest) {
        f = std::clamp<std::int64_t>(f, 0, fb);
        return (f * dest + fb - 1) / fb;
    };
    const auto axis = [&](std::int32_t from, std::int32_t size, std::int32_t origin, std::uint32_t fb,
                          std::uint32_t dest, std::uint32_t target) {
        const std::int64_t begin = origin + first_showing(from, fb, dest);
        const std::int64_t end = origin + first_showing(std::int64_t{from} + size, fb, dest);
        return std::pair{std::clamp<std::int64_t>(begin, 0, target), std::clamp<std::int64_t>(end, 0, target)};
    };
    const auto [left, right] = axis(frame_part.x, frame_part.width, p.x, p.fb_width, p.dest_width, p.target_width);
    const auto [top, bottom] = axis(frame_part.y, frame_part.height, p.y, p.fb_height, p.dest_height, p.target_height);
    if (right <= left || bottom <= top) return {};
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
            static_cast<std::int32_t>(bottom - top)};
}

bool PresentedPicture::differs(const Picture& picture) const {
    return !same_but_pixels(picture) || picture.frame.pixels != pixels_;
}

bool PresentedPicture::same_but_pixels(const Picture& picture) const {
    return known_ && picture.frame.width == width_ && picture.frame.height == height_ &&
           picture.target_width == target_width_ && picture.target_height == target_height_ && picture.fit == fit_ &&
           picture.palette == palette_;
}

bool PresentedPicture::overlay_differs(std::span<const std::byte> overlay) const {
    return !std::ranges::equal(overlay, overlay_);
}

void PresentedPicture::remember(const Picture& picture, std::vector<std::byte>& overlay) {
    known_ = true;
    width_ = picture.frame.width;
    height_ = picture.frame.height;
    target_width_ = picture.target_width;
    target_height_ = picture.target_height;
    fit_ = picture.fit;
    palette_ = picture.palette;
    // Same size as before in all but the first present and a resize: no
    // allocation.
    pixels_.assign(picture.frame.pixels.begin(), picture.frame.pixels.end());
    overlay_.swap(overlay);
}

PresentPlan PresentedPicture::plan(const PresentCause& cause, const Picture& picture, const OverlayShapes& overlay,
                                   bool copies_regions) const {
    using Kind = PresentPlan::Kind;
    if (!known_ || cause.forced) return {};
    // Where the overlay's drawing changed; none when it did not, or when its
    // change is not located (a font texture made anew under the same drawing).
    const std::optional<PixelRect> changed =
        kept_ || copies_regions ? changed_region(shapes_, overlay) : std::nullopt;
    if (cause.picture_changed) {
        if (!copies_regions || !same_but_pixels(picture) || (cause.overlay_changed && !changed)) return {};
        return copied(picture, changed);
    }
    if (changed)
        return {.kind = copies_regions ? Kind::RegionCopied : Kind::Region,
                .upload = false,
                .regions = {{grown(*changed, 0, target_width_, target_height_),
                             grown(*changed, 1, target_width_, target_height_)}}};
    // Keeping pays once the overlay changes alone again. A change that is
    // not located keeps the whole picture again.
    if (copies_regions || (!kept_ && !overlay_alone_)) return {.upload = false};
    const PixelRect whole{0, 0, static_cast<std::int32_t>(target_width_), static_cast<std::int32_t>(target_height_)};
    return {.kind = Kind::WholeKept, .upload = false, .regions = {{whole, whole}}};
}

PresentPlan PresentedPicture::copied(const Picture& picture, std::optional<PixelRect> overlay) const {
    PresentPlan plan{.kind = PresentPlan::Kind::RegionCopied};
    std::uint64_t drawn = 0;
    const auto add = [&](const PixelRect& region) {
        if (region.empty()) return;
        plan.regions.push_back({region, grown(region, 1, target_width_, target_height_)});
        drawn += std::uint64_t(plan.regions.back().drawn.width) * std::uint64_t(plan.regions.back().drawn.height);
    };
    const Placement placement = Placement::compute(width_, height_, target_width_, target_height_, fit_);
    for (const PixelRect& part : changed_parts(pixels_, picture.frame.pixels, width_, height_))
        add(shown_at(placement, part));
    if (overlay) add(grown(*overlay, 0, target_width_, target_height_));
    // A change over more than half of the target (the view scrolls) is drawn
    // whole and swapped: drawing it in parts would cost about as much, and
    // copying them more than the swap.
    if (2 * drawn > std::uint64_t{target_width_} * target_height_) return {};
    return plan;
}

void PresentedPicture::remember_shapes(OverlayShapes overlay, const PresentPlan& plan, bool kept) {
    shapes_ = std::move(overlay);
    kept_ = kept;
    overlay_alone_ = !plan.upload;
}

}  // namespace vale_platform
