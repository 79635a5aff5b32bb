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
// whole window, whose every pixel costs on a software renderer. Where the
// window takes a region by itself, so is a change of the frame: a park whose
// animals move changes a few percent of the window at each step, here and
// there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gpu.hpp"
#include "vale_platform/pacing.hpp"
#include "vale_platform/placement.hpp"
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

// The parts of a frame that differ from the one before it, of the same
// size, as a few rectangles of frame pixels: the tiles of `FRAME_TILE` ×
// `FRAME_TILE` pixels that hold a change, joined into runs along each row of
// tiles, and runs over the same columns in rows of tiles one under the other
// into bands. Not one rectangle around them all: the animals of a park move
// all over it. The whole frame when the two are not of its size.
inline constexpr std::uint32_t FRAME_TILE = 16;
std::vector<PixelRect> changed_parts(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                     std::uint32_t width, std::uint32_t height);

// The target pixels that show a rectangle of frame pixels. The present
// shader shows at each target pixel the one frame pixel its place scales
// back to, rounded down, under integer and fit scaling alike: these are
// exactly the target pixels whose colour the rectangle's pixels decide.
PixelRect shown_at(const Placement& placement, const PixelRect& frame_part);

// What a present shows: the frame through its palette, in a target of this
// size, scaled to fit it or by a whole factor.
struct Picture {
    const vale_render::FrameBuffer& frame;
    const vale_render::Palette& palette;
    std::uint32_t target_width = 0, target_height = 0;
    bool fit = false;
};

// A part of the target that a present draws again: `region`, where the
// picture changed, which is copied to the window or replaces its part of the
// kept copy; and `drawn`, the region grown by a pixel, where the frame and
// the overlay are drawn. The toolkit rounds its clip rectangles to whole
// pixels, and must not leave a pixel of the region without its part of the
// overlay.
struct PresentRegion {
    PixelRect region{}, drawn{};

    bool operator==(const PresentRegion&) const = default;
};

// How a present draws. A changed or possibly lost picture is uploaded and
// drawn whole. When only the overlay changed, the frame and its palette are
// the ones uploaded last. Once the overlay changed alone twice in a row (a
// caret blinks, a button lights up, and not just once between changes of the
// picture), the whole picture drawn is also kept (one region, the whole
// target); the next change of the overlay alone is drawn again only in its
// one region, which replaces its part of the kept copy, which then fills the
// window. Where the window takes a region of the back buffer by itself, it
// keeps what it shows and no copy is needed (`RegionCopied`): each change of
// the overlay alone is drawn and copied where it lies, and so is each change
// of the frame's pixels alone, in its few parts, with the overlay's own
// change beside them; the frame is then uploaded. What changes most of the
// window (the view scrolls) is still drawn whole and swapped, as is a new
// palette, size or scaling, and a change of the overlay that is not located.
struct PresentPlan {
    enum class Kind : std::uint8_t { Whole, WholeKept, Region, RegionCopied };
    Kind kind = Kind::Whole;
    bool upload = true;
    std::vector<PresentRegion> regions{};

    bool operator==(const PresentPlan&) const = default;
};

// The last presented picture, to tell whether a new one differs: the 8-bit
// frame as shown, and what the overlay drew on top of it (as `OverlayUi`
// describes its output: empty when it drew nothing); and, to plan the next
// present, the overlay's shapes and whether a copy of the picture is kept.
class PresentedPicture {
public:
    bool differs(const Picture& picture) const;
    bool overlay_differs(std::span<const std::byte> overlay) const;
    // Takes the overlay's description by swapping: `overlay` is left with
    // the one before, whose storage the next description reuses.
    void remember(const Picture& picture, std::vector<std::byte>& overlay);

    // How to present this picture for this cause, with the overlay drawing
    // these shapes, on a window that does or does not take a region by
    // itself.
    PresentPlan plan(const PresentCause& cause, const Picture& picture, const OverlayShapes& overlay,
                     bool copies_regions) const;
    // After a present drawn by `plan`: the shapes it drew, and whether the
    // kept copy holds the picture it showed.
    void remember_shapes(OverlayShapes overlay, const PresentPlan& plan, bool kept);

private:
    // Only the frame's pixels may differ from the picture presented last.
    bool same_but_pixels(const Picture& picture) const;
    // A change of the frame's pixels alone, and of the overlay in `overlay`
    // when it changed, drawn and copied where they lie; drawn whole when that
    // is most of the target.
    PresentPlan copied(const Picture& picture, std::optional<PixelRect> overlay) const;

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
