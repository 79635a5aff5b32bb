#pragma once
// The input the window loop hands to the application: pointer, buttons, wheel,
// touch, keys with the text they typed, committed text and window changes.
// Positions are already in frame-buffer pixels, so the application never sees
// window coordinates or the window library's types.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vale_platform {

struct MouseButton {
    enum class Kind : std::uint8_t { Left, Right, Middle, Other };
    Kind kind = Kind::Left;
    // For Other: 3 is the back button, 4 the forward button, any other n button n.
    std::uint16_t other = 0;

    friend bool operator==(const MouseButton&, const MouseButton&) = default;
};

enum class TouchPhase : std::uint8_t { Started, Moved, Ended, Cancelled };

struct Modifiers {
    bool shift = false, ctrl = false, alt = false, super = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// A key as the keyboard layout names it.
struct Key {
    enum class Code : std::uint8_t {
        Char,
        Escape,
        Enter,
        Tab,
        Space,
        Backspace,
        Delete,
        Insert,
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        PageUp,
        PageDown,
        F,
        Shift,
        Ctrl,
        Alt,
        Meta,
        Back,
        Other,
    };
    Code code = Code::Other;
    char32_t ch = 0;       // for Char: the key's character, lower case
    std::uint8_t f = 0;    // for F: 1 … 24

    static constexpr Key character(char32_t c) { return {Code::Char, c, 0}; }
    static constexpr Key function(std::uint8_t n) { return {Code::F, 0, n}; }
    static constexpr Key named(Code code) { return {code, 0, 0}; }

    friend bool operator==(const Key&, const Key&) = default;
};

class InputEvent {
public:
    struct PointerMoved {
        std::int32_t x = 0, y = 0;
        bool inside = false;  // the point lies inside the frame buffer
        friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
    };
    struct PointerLeft {
        friend bool operator==(const PointerLeft&, const PointerLeft&) = default;
    };
    struct PointerButton {
        MouseButton button;
        std::int32_t x = 0, y = 0;
        bool pressed = false;
        friend bool operator==(const PointerButton&, const PointerButton&) = default;
    };
    // A press that can no longer end by its release (the window lost the
    // focus, or was hidden, minimised or closed, while it was held): it ends
    // without acting, and no release follows.
    struct PointerCancelled {
        MouseButton button;
        friend bool operator==(const PointerCancelled&, const PointerCancelled&) = default;
    };
    // In lines; positive dy turns away from the user.
    struct Wheel {
        float dx = 0, dy = 0;
        friend bool operator==(const Wheel&, const Wheel&) = default;
    };
    // Cancelled: the finger's press was cut off as a button's is.
    struct Touch {
        std::uint64_t id = 0;
        std::int32_t x = 0, y = 0;
        TouchPhase phase = TouchPhase::Started;
        friend bool operator==(const Touch&, const Touch&) = default;
    };
    struct Key {
        std::optional<std::string> text;  // what the key typed, if anything
        ::vale_platform::Key key;
        Modifiers modifiers;
        bool pressed = false;
        bool repeat = false;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Text committed without a key press of its own (an input method); never empty.
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Focus {
        bool gained = false;
        friend bool operator==(const Focus&, const Focus&) = default;
    };
    // The window's new inner size in window pixels.
    struct Resized {
        std::uint32_t width = 0, height = 0;
        friend bool operator==(const Resized&, const Resized&) = default;
    };
    struct Suspended {
        friend bool operator==(const Suspended&, const Suspended&) = default;
    };
    struct Resumed {
        friend bool operator==(const Resumed&, const Resumed&) = default;
    };
    struct CloseRequested {
        friend bool operator==(const CloseRequested&, const CloseRequested&) = default;
    };
    // The window was minimised or hidden: the player sees nothing of it
    // until it shows again.
    struct Hidden {
        friend bool operator==(const Hidden&, const Hidden&) = default;
    };
    // The window system lost what the window showed (another window lay
    // over it, or it came back from being minimised, and the window manager
    // has only now drawn it again): the player sees the game's picture again
    // only from the first one presented after this.
    struct Exposed {
        friend bool operator==(const Exposed&, const Exposed&) = default;
    };

    using Variant = std::variant<PointerMoved, PointerLeft, PointerButton, PointerCancelled, Wheel, Touch, Key, Text,
                                 Focus, Resized, Suspended, Resumed, CloseRequested, Hidden, Exposed>;

    template <class T>
        requires std::is_constructible_v<Variant, T>
    InputEvent(T value, std::uint64_t time_ms = 0) : value_(std::move(value)), time_ms_(time_ms) {}

    const Variant& value() const { return value_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }
    // When the player made it, in milliseconds on the loop's input clock:
    // the window system's time of the input where it tells one, else when
    // the loop read it. Input that waited out a stall keeps the times it was
    // made at, so only the differences between inputs mean anything; they
    // never go back.
    std::uint64_t time_ms() const { return time_ms_; }

    // Alike whatever their times.
    friend bool operator==(const InputEvent& a, const InputEvent& b) { return a.value_ == b.value_; }

private:
    Variant value_;
    std::uint64_t time_ms_ = 0;
};

}  // namespace vale_platform
