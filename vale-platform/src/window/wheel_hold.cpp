#include "window/wheel_hold.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace vale_platform {

namespace {

// How long the toolkit keeps sending the wheel to the window it last turned
// (its WINDOWS_MOUSE_WHEEL_SCROLL_LOCK_TIMER), in the input's milliseconds.
constexpr Uint32 WHEEL_LOCK_MS = 2000;

}  // namespace

// The toolkit lets the window go at the first pass that sees its pointer
// farther off than the drag threshold; a pointer nowhere lets nothing go. It
// floors its pointer before it measures.
void WheelHold::pointer_taken(const std::optional<Point>& at) {
    if (!g_.WheelingWindow || !at) return;
    const ImVec2 floored = ImFloor(ImVec2(at->first, at->second));
    const ImVec2 off(floored.x - g_.WheelingWindowRefMousePos.x, floored.y - g_.WheelingWindowRefMousePos.y);
    if (ImLengthSqr(off) <= g_.IO.MouseDragThreshold * g_.IO.MouseDragThreshold) return;
    g_.WheelingWindow = nullptr;
    g_.WheelingWindowTimer = 0.0f;
}

void WheelHold::turn_taken(Uint32 at) { turned_at_ = at; }

void WheelHold::time_to(Uint32 now, float step) {
    if (!g_.WheelingWindow) return;
    const Uint32 held_for = comes_after(now, since_) ? now - since_ : 0;
    if (held_for >= WHEEL_LOCK_MS) {
        g_.WheelingWindow = nullptr;
        g_.WheelingWindowTimer = 0.0f;
        return;
    }
    g_.WheelingWindowTimer = static_cast<float>(WHEEL_LOCK_MS - held_for) / 1000.0f + step;
}

// The pass's turn finds the window held or let go as at its own time. Once the
// passes have caught up, the toolkit's own clock runs the hold on.
void WheelHold::before_frame(bool behind, Uint32 latest) {
    if (behind) time_to(turned_at_.value_or(latest), g_.IO.DeltaTime);
    held_before_ = g_.WheelingWindow;
}

void WheelHold::after_frame(bool behind, Uint32 latest) {
    // A window the wheel starts to hold in this pass is held from the turn's
    // time on; input the pass took after the turn may already end the hold.
    if (g_.WheelingWindow && g_.WheelingWindow != held_before_) since_ = turned_at_.value_or(latest);
    if (behind) time_to(latest, 0.0f);
    turned_at_.reset();
}

}  // namespace vale_platform
