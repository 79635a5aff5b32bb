#pragma once
// The window loop's decisions, as pure functions of what it knows: when to
// wake (and so run the paced steps), whether a redraw presents its picture
// and how much of it the present draws. Steps keep their pace whatever the
// window shows: a minimised or hidden window still runs the game (the music
// is fed and the park ticks); it only draws nothing, as nobody could see it.
// A picture is presented only when the player would see a change, so an idle
// screen costs no upload, no draw and no swap, with or without the overlay on
// top. And a present draws little more than changed: when only the overlay
// changed, the 8-bit frame is not uploaded again, and a small change (a
// blinking caret) over a large window is drawn where it lies, not over the
// whole window, whose every pixel costs on a software renderer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gpu.hpp"
#include "vale_platform/pacing.hpp"
#include "vale_render/frame.hpp"

namespace vale_platform {

// What the window can show: no surface (before the first window and while
// suspended), a surface that shows nothing (minimised, hidden or of zero
// size), or a picture.
enum class SurfaceState : std::uint8_t { None, Hidden, Shown };

// What the loop knows of itself once its event queue is empty.
struct LoopState {
    SurfaceState surface = SurfaceState::None;
    bool redraw_needed = false;
    // The overlay holds input back for passes the step's own did not cover.
    bool input_waiting = false;
    // The last redraw presented its picture by a swap. A region copied to
    // the window does not wait for the display, and counts as no present.
    bool presented = false;
};

// When to wake: only a window without a surface waits for events; otherwise
// the pacing decides, as for a shown window, and held-back input asks for the
// next pass at once. An unpaced loop redraws at once after a present (the
// swap keeps it to the display); after a redraw that presented nothing it
// waits for the display's next refresh, `refresh` (none when unknown: the
// step rate's period, or 60 a second), so that an unchanged picture does not
// spin a core.
Wake loop_wake(const Pacing& pacing, const LoopState& loop, std::optional<Instant> last_redraw, Instant now,
               std::optional<Duration> refresh);

// Why a redraw might present.
struct PresentCause {
    // An expose, a resize, a restore, a fullscreen switch or a new surface:
    // what the window shows may have been lost.
    bool forced = false;
    // The frame, its palette, the target size or the scaling differ from the
    // last presented picture.
    bool picture_changed = false;
    // What the overlay draws differs from what was presented with it: it
    // drew something else, began to draw or stopped (what it drew must be
    // wiped).
    bool overlay_changed = false;
};

bool present_wanted(SurfaceState surface, const PresentCause& cause);

// What the overlay draws, as the shapes it paints one over the other: its
// triangles in drawing order, after one shape for the display they are drawn
// on, which covers the whole target. Each shape has its content, which
// decides every pixel it paints, and the target pixels those may lie in.
class OverlayShapes {
public:
    void add(std::span<const std::byte> content, const PixelRect& bounds);
    std::size_t size() const { return shapes_.size(); }
    std::span<const std::byte> content(std::size_t shape) const;
    const PixelRect& bounds(std::size_t shape) const { return shapes_[shape].bounds; }

private:
    struct Shape {
        std::size_t end = 0;
        PixelRect bounds;
    };
    std::vector<std::byte> content_;
    std::vector<Shape> shapes_;
};

// Where two drawings of the overlay paint differently. Past the shapes both
// begin with and before those both end with, the rest differs (a caret that
// shows, a button that lights up); outside the rectangle around those
// shapes, old and new, every pixel is painted by equal shapes in the same
// order, and so is the same. None when no shape differs.
std::optional<PixelRect> changed_region(const OverlayShapes& before, const OverlayShapes& after);

// How a present draws. A changed or possibly lost picture is uploaded and
// drawn whole. When only the overlay changed, the frame and its palette are
// the ones uploaded last. Once the overlay changed alone twice in a row (a
// caret blinks, a button lights up, and not just once between changes of the
// picture), the whole picture drawn is also kept (`region` is the whole
// target); the next change of the overlay alone is drawn again only in
// `drawn`, of which `region` (where the drawing changed) replaces its part of
// the kept copy, which then fills the window. `drawn` is `region` grown by a
// pixel: the toolkit rounds its clip rectangles to whole pixels, and must not
// leave a pixel of the region without its part of the overlay. Where the
// window takes a region of the back buffer by itself, it keeps what it shows
// and no copy is needed: each change of the overlay alone is drawn in `drawn`
// and `region` alone is copied to the window (`RegionCopied`).
struct PresentPlan {
    enum class Kind : std::uint8_t { Whole, WholeKept, Region, RegionCopied };
    Kind kind = Kind::Whole;
    bool upload = true;
    PixelRect region{}, drawn{};

    bool operator==(const PresentPlan&) const = default;
};

// The last presented picture, to tell whether a new one differs: the 8-bit
// frame as shown, and what the overlay drew on top of it (as `OverlayUi`
// describes its output: empty when it drew nothing); and, to plan the next
// present, the overlay's shapes and whether a copy of the picture is kept.
class PresentedPicture {
public:
    bool differs(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette, std::uint32_t target_width,
                 std::uint32_t target_height, bool fit) const;
    bool overlay_differs(std::span<const std::byte> overlay) const;
    // Takes the overlay's description by swapping: `overlay` is left with
    // the one before, whose storage the next description reuses.
    void remember(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                  std::uint32_t target_width, std::uint32_t target_height, bool fit,
                  std::vector<std::byte>& overlay);

    // How to present for this cause, with the overlay drawing these shapes,
    // on a window that does or does not take a region by itself.
    PresentPlan plan(const PresentCause& cause, const OverlayShapes& overlay, bool copies_regions) const;
    // After a present drawn by `plan`: the shapes it drew, and whether the
    // kept copy holds the picture it showed.
    void remember_shapes(OverlayShapes overlay, const PresentPlan& plan, bool kept);

private:
    bool known_ = false;
    std::uint32_t width_ = 0, height_ = 0, target_width_ = 0, target_height_ = 0;
    bool fit_ = false;
    std::vector<std::uint8_t> pixels_;
    vale_render::Palette palette_{};
    std::vector<std::byte> overlay_;
    OverlayShapes shapes_;
    bool kept_ = false;
    // The last present was of a change of the overlay alone.
    bool overlay_alone_ = false;
};

}  // namespace vale_platform
