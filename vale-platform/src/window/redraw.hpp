#pragma once
// The window loop's two decisions, as pure functions of what it knows: when to
// wake (and so run the paced steps) and whether a redraw presents its picture.
// Steps keep their pace whatever the window shows: a minimised or hidden
// window still runs the game (the music is fed and the park ticks), it only
// shows nothing. A picture is presented only when the player would see a
// change, so an idle screen costs no upload, no draw and no swap.

#include <cstdint>
#include <optional>
#include <vector>

#include "vale_platform/pacing.hpp"
#include "vale_render/frame.hpp"

namespace vale_platform {

// What the window can show: no surface (before the first window and while
// suspended), a surface that shows nothing (minimised, hidden or of zero
// size), or a picture.
enum class SurfaceState : std::uint8_t { None, Hidden, Shown };

// Once the event queue is empty: only a window without a surface waits for
// events; otherwise the pacing decides, as for a shown window.
Wake loop_wake(const Pacing& pacing, SurfaceState surface, bool redraw_needed, std::optional<Instant> last_redraw,
               Instant now);

// Why a redraw might present.
struct PresentCause {
    // An expose, a resize, a restore, a fullscreen switch or a new surface:
    // what the window shows may have been lost.
    bool forced = false;
    // The frame, its palette, the target size or the scaling differ from the
    // last presented picture.
    bool picture_changed = false;
    // The overlay drew in this pass, or in the one before (what it drew must
    // be wiped).
    bool overlay_now = false;
    bool overlay_before = false;
};

bool present_wanted(SurfaceState surface, const PresentCause& cause);

// The last presented picture, to tell whether a new one differs.
class PresentedPicture {
public:
    bool differs(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette, std::uint32_t target_width,
                 std::uint32_t target_height, bool fit) const;
    void remember(const vale_render::FrameBuffer& frame, const vale_render::Palette& palette,
                  std::uint32_t target_width, std::uint32_t target_height, bool fit);

private:
    bool known_ = false;
    std::uint32_t width_ = 0, height_ = 0, target_width_ = 0, target_height_ = 0;
    bool fit_ = false;
    std::vector<std::uint8_t> pixels_;
    vale_render::Palette palette_{};
};

}  // namespace vale_platform
