#include "window/click_times.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstddef>

#include "window/input_times.hpp"

namespace vale_platform {

void ClickTimes::press_taken(int button, Uint32 at) {
    if (button >= 0 && static_cast<std::size_t>(button) < pressed_at_.size())
        pressed_at_[static_cast<std::size_t>(button)] = at;
}

void ClickTimes::forget_click(std::size_t button) {
    // The toolkit counts a click after one it took at any time before
    // within its double-click time; no time is that long before.
    clicked_at_[button].reset();
    g_.IO.MouseClickedTime[button] = -FLT_MAX;
}

void ClickTimes::presses_cut() {
    for (std::size_t b = 0; b < clicked_at_.size(); ++b) forget_click(b);
}

void ClickTimes::before_frame() {
    // NewFrame steps the toolkit's clock before it counts the clicks.
    const double now = g_.Time + static_cast<double>(g_.IO.DeltaTime);
    for (std::size_t b = 0; b < pressed_at_.size(); ++b) {
        if (!pressed_at_[b] || !clicked_at_[b]) continue;
        const Uint32 apart = comes_after(*pressed_at_[b], *clicked_at_[b]) ? *pressed_at_[b] - *clicked_at_[b] : 0;
        g_.IO.MouseClickedTime[b] = now - static_cast<double>(apart) / 1000.0;
    }
}

void ClickTimes::after_frame() {
    const ImGuiIO& io = g_.IO;
    const bool touch = (io.ConfigFlags & ImGuiConfigFlags_IsTouchScreen) != 0;
    for (std::size_t b = 0; b < pressed_at_.size(); ++b) {
        if (pressed_at_[b]) held_at_[b] = pressed_at_[b];
        if (pressed_at_[b] && io.MouseClicked[b]) clicked_at_[b] = pressed_at_[b];
        pressed_at_[b].reset();
        // The toolkit measures how far a held press has gone from where it
        // began, as far as the passes show it.
        if (touch && io.MouseDown[b] && clicked_at_[b] &&
            io.MouseDragMaxDistanceSqr[b] >= io.MouseDragThreshold * io.MouseDragThreshold)
            forget_click(b);
    }
    released_press_ = io.MouseReleased[0] ? held_at_[0] : std::nullopt;
}

}  // namespace vale_platform
