#pragma once
// The headless script: a text of one command per line that drives the game
// without a window. Reading a line gives a `ScriptCommand` or, for a line the
// runner cannot act on, the `Unreadable` error; empty and comment lines give
// nothing. Reading is kept apart from running so that a table of lines can
// pin it and so that a caller can see how much time a script asks for before
// running it.
//
// A line: everything from the first "#" on is a comment; the rest is trimmed;
// the command word runs to the first space, the argument text is what follows
// that space. The argument's words (without "hold" and "--hold") are read as
// signed 64-bit decimal numbers, all or none.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vale_game::headless {

// The longest wait one `sleep` or one `click` hold may ask for.
inline constexpr std::uint64_t MAX_WAIT_MS = 2147483647;
// Each input of a command is followed by this much game time.
inline constexpr std::uint64_t INPUT_WAIT_MS = 40;
inline constexpr std::uint64_t DEFAULT_HOLD_MS = 40;

namespace cmd {

struct Move {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Move&, const Move&) = default;
};
struct Click {
    std::int32_t x = 0, y = 0;
    std::uint64_t hold_ms = DEFAULT_HOLD_MS;
    friend bool operator==(const Click&, const Click&) = default;
};
struct Drag {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Drag&, const Drag&) = default;
};
// The Unicode code points to type, in order.
struct Type {
    std::vector<std::int32_t> codes;
    friend bool operator==(const Type&, const Type&) = default;
};
struct Key {
    std::int32_t code = 0;
    friend bool operator==(const Key&, const Key&) = default;
};
struct Sleep {
    std::uint64_t ms = 0;
    friend bool operator==(const Sleep&, const Sleep&) = default;
};
// The picture's name below the out directory.
struct Shot {
    std::string file;
    friend bool operator==(const Shot&, const Shot&) = default;
};
// Empty: no label.
struct Trace {
    std::string label;
    friend bool operator==(const Trace&, const Trace&) = default;
};
struct Focus {
    bool in = true;
    friend bool operator==(const Focus&, const Focus&) = default;
};
struct Expect {
    std::string screen;
    friend bool operator==(const Expect&, const Expect&) = default;
};

}  // namespace cmd

using ScriptCommand = std::variant<cmd::Move, cmd::Click, cmd::Drag, cmd::Type, cmd::Key, cmd::Sleep, cmd::Shot,
                                   cmd::Trace, cmd::Focus, cmd::Expect>;

// The runner's error. `line` counts every line of the script from 1; `text`
// is the whole line as read, without its line ending.
struct Unreadable {
    std::size_t line = 0;
    std::string text;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
};
struct UnexpectedScreen {
    std::size_t line = 0;
    std::string expected, actual;
    friend bool operator==(const UnexpectedScreen&, const UnexpectedScreen&) = default;
};
struct ShotFailed {
    std::string path;
    std::string reason;
    friend bool operator==(const ShotFailed&, const ShotFailed&) = default;
};
struct ScriptError {
    std::variant<Unreadable, UnexpectedScreen, ShotFailed> kind;
    // "line 3: can't read move 1", "line 4: expected screen park, got
    // main-menu", "shots/a.png: <the picture writer's error>".
    std::string message() const;
    friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

// The script's lines: split at "\n", a "\r" before it dropped; a last line
// without a line ending counts, an empty text has no lines.
std::vector<std::string_view> script_lines(std::string_view text);

// Reads line `number` (from 1) of a script: nothing for an empty or comment
// line, else its command or `Unreadable`.
std::expected<std::optional<ScriptCommand>, ScriptError> read_line(std::string_view line, std::size_t number);

// The game time a command lets pass at least, in milliseconds (a drag's moves
// and a typed text's keys included); used to bound a script before running it.
std::uint64_t command_time_ms(const ScriptCommand& command);

}  // namespace vale_game::headless
