#pragma once
// The toolkit's hold of the window the wheel last turned, kept as slow input
// would leave it. Dear ImGui 1.86 sends every wheel turn to the window it holds
// until two seconds after the turn that began the hold, by its own clock, or
// until a pass sees its pointer farther than the drag threshold from where that
// turn was; a turn into the window already held renews neither. Two things of
// a burst would change what it decides: moves that share a pass show it only
// where they end, and its clock runs with the passes, which follow each other
// at once while they take input that came over several seconds. So each place
// the pointer is taken to is measured as a pass of its own would measure it
// (floored, as the toolkit takes its pointer), and while the passes take input
// that came earlier the hold is timed by the times the player made that input
// (`InputTimes`: the window system's, where it tells them). The bridge gives
// each wheel turn a pass of its own, so a pass's turn is judged at that turn's
// own time.

#include <SDL.h>

#include <optional>

#include "window/input_pass.hpp"
#include "window/input_times.hpp"

struct ImGuiContext;
struct ImGuiWindow;

namespace vale_platform {

class WheelHold {
public:
    explicit WheelHold(ImGuiContext& context) : g_(context) {}

    // The toolkit's pointer is taken to `at` in the next pass; none: nowhere.
    void pointer_taken(const std::optional<Point>& at);
    // The next pass takes a wheel turn that came at `at`.
    void turn_taken(Uint32 at);
    // Around the toolkit's NewFrame. `behind`: the pass takes input that came
    // earlier, or input waits for a later one; then the hold is timed by
    // `latest`, the window system's time of the latest input the pass takes.
    void before_frame(bool behind, Uint32 latest);
    void after_frame(bool behind, Uint32 latest);

private:
    // Sets the toolkit's timer to what is left of the hold at `now`, plus the
    // step its frame is still to take off; lets go once nothing is left.
    void time_to(Uint32 now, float step);

    ImGuiContext& g_;
    // The time of the turn the next pass takes.
    std::optional<Uint32> turned_at_;
    // When the hold of the window held now began, and that window as the
    // pass began.
    Uint32 since_ = 0;
    const ImGuiWindow* held_before_ = nullptr;
};

}  // namespace vale_platform
