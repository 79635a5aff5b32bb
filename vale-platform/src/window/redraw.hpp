#pragma once
// The window loop's two decisions, as pure functions of what it knows: when to
// wake (and so run the paced steps) and whether a redraw presents its picture.
// Steps keep their pace whatever the window shows: a minimised or hidden
// window still runs the game (the music is fed and the park ticks); it only
// draws nothing, as nobody could see it. A picture is presented only when the
// player would see a change, so an idle screen costs no upload, no draw and
// no swap, with or without the overlay on top.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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
    // The last redraw presented its picture.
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

// The last presented picture, to tell whether a new one differs: the 8-bit
// frame as shown, and what the overlay drew on top of it (as `OverlayUi`
// describes its output: empty when it drew nothing).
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

private:
    bool known_ = false;
    std::uint32_t width_ = 0, height_ = 0, target_width_ = 0, target_height_ = 0;
    bool fit_ = false;
    std::vector<std::uint8_t> pixels_;
    vale_render::Palette palette_{};
    std::vector<std::byte> overlay_;
};

}  // namespace vale_platform
