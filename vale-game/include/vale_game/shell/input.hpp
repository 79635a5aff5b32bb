#pragma once
// Turning the window loop's input events into `GameInput` records, the one
// input format of the screens. Touch is folded into the same records: one
// finger acts as the mouse; a second finger starts a two-finger gesture that
// cancels what the first began and then pans, until the last finger lifts.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "vale_game/game_input.hpp"
#include "vale_platform/input.hpp"

namespace vale_game::shell {

// The most wheel steps one wheel event gives.
inline constexpr std::int32_t MAX_WHEEL_STEPS = 20;

struct TouchPoint {
    std::uint64_t id = 0;
    std::int32_t x = 0, y = 0;

    friend bool operator==(const TouchPoint&, const TouchPoint&) = default;
};

struct TouchState {
    // In the order the fingers touched down.
    std::vector<TouchPoint> points;
    // A two-finger gesture is under way.
    bool gesture = false;
    bool midpoint_valid = false;
    // The last midpoint of the first two points.
    std::int32_t midpoint_x = 0, midpoint_y = 0;

    // Forgets every finger and ends a gesture (focus lost, suspension).
    void clear() { *this = TouchState{}; }

    friend bool operator==(const TouchState&, const TouchState&) = default;
};

// Every event but touch; focus, size, suspension and close give nothing (the
// shell takes those itself).
std::vector<GameInput> translate_window_event(const vale_platform::InputEvent& event);
// One touch phase of one finger; changes the state.
std::vector<GameInput> translate_pointer_event(TouchState& state, std::uint64_t id, vale_platform::TouchPhase phase,
                                               std::int32_t x, std::int32_t y);
// One key-code record per character of the UTF-8 text, control characters
// (below 32 and 127 … 159) left out; a byte that is not UTF-8 reads as U+FFFD.
std::vector<GameInput> collect_typed_keys(std::string_view text);
std::vector<GameInput> collect_key_inputs(std::span<const std::int32_t> codes);
// Wheel steps for a vertical delta in lines: |dy| rounded (halves away from
// zero) to 1 … 20, negative for a positive delta; 0 when there is no step.
std::int32_t wheel_steps(float dy);

}  // namespace vale_game::shell
