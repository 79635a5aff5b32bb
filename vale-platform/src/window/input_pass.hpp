#pragma once
// What one pass of the overlay toolkit can take. The toolkit reads its input
// state once per pass (where the mouse is, which buttons and keys are down,
// the modifiers) and acts on it in its own order, so two changes it would read
// as one, or in another order than they came, go to different passes. The
// rules are those by which the toolkit's own input queue (from version 1.87)
// trickles input into its frames, kept in the table `WAITS` below.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <SDL.h>

namespace vale_platform {

using Point = std::pair<float, float>;

// The modifiers, as bits.
constexpr std::uint8_t MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4, MOD_SUPER = 8;
// Those that make a key a shortcut, and keep its text out of a field.
constexpr std::uint8_t MODS_OF_SHORTCUTS = MOD_CTRL | MOD_ALT | MOD_SUPER;
constexpr std::uint8_t ALL_MODS = MOD_SHIFT | MODS_OF_SHORTCUTS;

// One change of what the toolkit is told.
struct Change {
    enum class Kind : std::uint8_t {
        Move,    // the pointer: `at`, none for nowhere; with `mods`
        Button,  // `index` the toolkit's button, `down`
        // Every button held lets go with the pointer nowhere, as one change:
        // the widget under it takes the release for a cancel, not a click.
        Cancel,
        Key,     // `index` the scan code, `down`, `acts`
        Repeat,  // the system repeated the held key `index`
        Text,    // `text`; `own`: typed by the key press just before it
        Wheel,   // `wheel_x`, `wheel_y` in notches
        // The window's size changed: the pass lays out anew, where a widget
        // held follows the pointer as a move would have it.
        Relayout,
    };
    Kind kind = Kind::Move;
    std::optional<Point> at;
    int index = 0;
    bool down = false;
    // A key the toolkit acts on by itself, or as a shortcut with its
    // modifiers; other keys only type their text.
    bool acts = false;
    bool own = false;
    std::uint8_t mods = 0;  // the modifiers held when it came
    const std::string* text = nullptr;
    float wheel_x = 0, wheel_y = 0;

    static Change move(std::optional<Point> at, std::uint8_t mods);
    static Change button(int index, bool down, std::uint8_t mods);
    static Change cancel();
    static Change key(std::size_t code, bool down, bool acts, std::uint8_t mods);
    static Change repeat(std::size_t code, std::uint8_t mods);
    static Change typed(const std::string& text, bool own, std::uint8_t mods);
    static Change turn(float x, float y, std::uint8_t mods);
    static Change relayout();
};

// The changes one pass takes so far.
class Pass {
public:
    // A new pass, with the toolkit's pointer where the last one left it.
    explicit Pass(std::optional<Point> pointer = std::nullopt) : pointer_(pointer) {}

    // Whether the change can join this pass; it joins it if it can. A move to
    // where the pointer already is changes nothing and always joins.
    bool admit(const Change& change);
    // Whether the pass holds changes the toolkit has not seen yet.
    bool empty() const { return classes_.none(); }
    // Where the toolkit's pointer is in this pass.
    const std::optional<Point>& pointer() const { return pointer_; }
    // The modifiers the toolkit sees in this pass: those its changes came
    // with, over those it was told last.
    std::uint8_t mods(std::uint8_t told) const {
        return static_cast<std::uint8_t>((mods_ & mods_fixed_) | (told & ~mods_fixed_));
    }

    // What each change is, for the table of what may follow what.
    enum class Class : std::uint8_t {
        Move,
        Button,  // a press, a release or a cancel
        Wheel,
        Press,  // a key press or repeat the toolkit acts on
        Text,
        Key,  // any other key change
        Count,
    };

private:
    std::bitset<static_cast<std::size_t>(Class::Count)> classes_;
    std::optional<Point> pointer_;
    // Keys changed in this pass, and those of them the toolkit acts on.
    std::bitset<SDL_NUM_SCANCODES> keys_, acting_;
    std::uint8_t mods_ = 0, mods_fixed_ = 0;
};

}  // namespace vale_platform
