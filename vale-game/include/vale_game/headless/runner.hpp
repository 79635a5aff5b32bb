#pragma once
// The headless mode: a script drives the same shell that the window loop
// drives, without a window, a GPU or sound output. Game time passes in the
// shell's 25 ms steps only when the script asks for it; shots draw the current
// screen exactly as a redraw does (without the overlay) and write it as a PNG;
// trace lines tell the shell time, the screen, the park's date, money and
// season, the simulation events traced since the line before and the sounds
// started since then. Without --seed a headless run uses seed 1, so one script
// traces the same lines on every run.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/game_input.hpp"
#include "vale_game/headless/script.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::headless {

class HeadlessShell {
public:
    // Tells the shell that its window is 640 × 480 and adopts the frame size
    // that follows from it. `trace_every` (ms; none or 0 for no periodic
    // lines) is --trace-every.
    HeadlessShell(std::unique_ptr<shell::Shell> shell, std::optional<std::uint64_t> trace_every);

    // Lets `ms` of game time pass in whole 25 ms steps; the rest below 25 ms
    // waits for the next call. No step runs once the game has quit.
    void sleep(std::uint64_t ms);
    // One input record to the shell, as window input reaches it, made at the
    // game time of the script so far (to the millisecond).
    void input(const GameInput& input);
    // A pointer move, then 40 ms.
    void move(std::int32_t x, std::int32_t y);
    // Move, press, hold, release, each followed by its wait.
    void click(std::int32_t x, std::int32_t y, std::uint64_t hold_ms);
    // Press at the start, moves of at most 8 pixels along the longer axis,
    // release at the end; 40 ms after each input.
    void drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // A key record, then 40 ms.
    void key(std::int32_t code);
    // "in" sets the game's focus flag; "out" clears it and lets go of the
    // park's held direction keys (touches and a pending long press stay).
    void focus(bool in);
    // Draws the current screen and its tooltip and writes the frame as a PNG;
    // the error is the picture writer's text. No time passes.
    std::expected<void, std::string> shot(const std::filesystem::path& path);
    // One trace line of the current state; the events and sounds it shows
    // are not shown again.
    std::string trace_line();

    std::string_view screen_name() const;

    std::unique_ptr<shell::Shell> shell;
    vale_render::FrameBuffer frame;
    vale_render::Palette palette;
    std::uint64_t leftover_ms = 0;
    std::vector<std::string> lines;
    std::optional<std::uint64_t> trace_every;
    std::uint64_t next_trace_ms = 0;
    std::size_t events_shown = 0;
    std::size_t sounds_shown = 0;
};

// Runs the script's lines in order until the first error; the lines before it
// have had their effect and their trace lines are kept. Shots are written
// below `out_dir`; a shot name that would leave it (an absolute path or a
// ".." part) fails like a picture that cannot be written.
std::expected<void, ScriptError> run_script(HeadlessShell& headless, std::string_view script,
                                            const std::filesystem::path& out_dir);

// Runs one command that `read_line` gave for line `number`.
std::expected<void, ScriptError> run_command(HeadlessShell& headless, const ScriptCommand& command,
                                             std::size_t number, const std::filesystem::path& out_dir);

// "0.075s", "2.005s".
std::string time_text(std::uint64_t ms);
// "Jan '00 s17 w1": the month, the two-digit year, the calendar step and the
// week within the month.
std::string trace_date(std::uint32_t step);

// The collected trace lines, each ending in a line feed.
std::string trace_text(const HeadlessShell& headless);
// The two closing lines of --trace: "screen: park" and "sounds: [20068, 20043]".
std::string closing_text(const HeadlessShell& headless);

}  // namespace vale_game::headless
