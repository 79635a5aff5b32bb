#pragma once
// The one input format every screen handles. The shell turns each window event
// into a short list of these records (pointer moves, presses, releases, key
// codes, direction keys, wheel steps, two-finger pan steps and a gesture
// cancel); the headless runner builds the same records from its script. One
// finger acts as the mouse, two fingers pan.

#include <cstdint>

namespace vale_game {

// Key codes of `GameInputKind::Key`; every other code is the typed
// character's code point (never below 32, never 127 … 159).
inline constexpr std::int32_t KEY_ESCAPE = 27;  // also the platform's Back key
inline constexpr std::int32_t KEY_ENTER = 13;
inline constexpr std::int32_t KEY_BACKSPACE = 8;
inline constexpr std::int32_t KEY_PASTE = 22;   // Ctrl+V

// A press that moves 10 pixels or more (squared: 100) from where it landed
// is a drag, not a tap.
inline constexpr std::int64_t TAP_SLOP_SQUARED = 100;

enum class GameInputKind : std::uint8_t {
    Move = 0,
    Press = 1,
    Release = 2,
    Key = 3,
    Direction = 4,
    Wheel = 5,
    Pan = 6,
    Cancel = 7,
    None = 255,
};

// Directions of `GameInputKind::Direction`.
enum class Direction : std::uint8_t { Up = 0, Down = 1, Left = 2, Right = 3, W = 4, A = 5, S = 6, D = 7 };

struct GameInput {
    GameInputKind kind = GameInputKind::None;
    // Direction records only.
    std::uint8_t direction = 0;
    // Direction records only: the key went down.
    bool pressed = false;
    // Move, press, release: the frame x; key: the key code; wheel: the signed
    // step count (negative turns up); pan: the horizontal distance in frame pixels.
    std::int32_t x = 0;
    // Move, press, release: the frame y; pan: the vertical distance.
    std::int32_t y = 0;
    // When the player made it, on the input clock of the window loop or, in
    // a headless run, the game time of its command: what the screens decide
    // by the time between inputs (a double click, a long press) reads this,
    // never the step clock, which stands still while a burst of input that
    // came during a stall is handled. Only differences mean anything.
    std::uint64_t time_ms = 0;
    // Key records only: typed by the window system's repeat of a key held
    // down, not by a press of its own. Text keeps repeating in a field; what
    // a key answers or accepts takes only a press.
    bool repeat = false;

    static constexpr GameInput move(std::int32_t x, std::int32_t y) { return {GameInputKind::Move, 0, false, x, y}; }
    static constexpr GameInput press(std::int32_t x, std::int32_t y) { return {GameInputKind::Press, 0, false, x, y}; }
    static constexpr GameInput release(std::int32_t x, std::int32_t y) {
        return {GameInputKind::Release, 0, false, x, y};
    }
    static constexpr GameInput key(std::int32_t code) { return {GameInputKind::Key, 0, false, code, 0}; }
    static constexpr GameInput direction_key(Direction d, bool down) {
        return {GameInputKind::Direction, static_cast<std::uint8_t>(d), down, 0, 0};
    }
    static constexpr GameInput wheel(std::int32_t steps) { return {GameInputKind::Wheel, 0, false, steps, 0}; }
    static constexpr GameInput pan(std::int32_t dx, std::int32_t dy) { return {GameInputKind::Pan, 0, false, dx, dy}; }
    static constexpr GameInput cancel() { return {GameInputKind::Cancel, 0, false, 0, 0}; }

    friend bool operator==(const GameInput&, const GameInput&) = default;
};

}  // namespace vale_game
