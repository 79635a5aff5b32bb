/*
 * Drives a game shell from a script, without a window. run_script reads one line at a time and
 * run_command turns it into a call on HeadlessShell, whose methods send inputs to the shell and
 * let time pass. Game steps run only in sleep, so each gesture waits between its inputs to let the
 * game react. Trace lines gather in `lines`, with two counters marking which events and sounds
 * were already printed. The first failing command ends the script.
 */
#include "vale_game/headless/runner.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "common/overloaded.hpp"
#include "vale_base/int.hpp"
#include "vale_base/text.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_platform/picture.hpp"
#include "vale_sim/debug_text.hpp"

namespace vale_game::headless {

namespace {

constexpr std::uint32_t HEADLESS_WIDTH = 640, HEADLESS_HEIGHT = 480;

// The picture writer's error as one text: the system's reason for a file that
// cannot be written (the path is shown beside it already), else its message
// and cause.
std::string writer_error_text(const vale_platform::PlatformError& e) {
    const auto cause = e.cause();
    if (e.get<vale_platform::PlatformError::Io>()) return cause ? cause->message() : e.message();
    return cause ? fmt::format("{}: {}", e.message(), cause->message()) : e.message();
}

// A shot's name must keep the picture below the out directory.
bool stays_inside(const std::filesystem::path& name) {
    // Joining an absolute name to the out directory would drop that directory, so both kinds of
    // root are refused: "C:x" has only a root name, "/x" may have only a root directory. A ".." is
    // refused wherever it stands, so "a/../b.png" fails although it would end up inside. Only the
    // text of the name is looked at, not the disk.
    if (name.has_root_name() || name.has_root_directory()) return false;
    return std::none_of(name.begin(), name.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

}  // namespace

// A new script command must be read, timed and run here before it builds.
static_assert(std::variant_size_v<ScriptCommand> == 10);

HeadlessShell::HeadlessShell(std::unique_ptr<shell::Shell> sh, std::optional<std::uint64_t> every)
    : shell(std::move(sh)),
      frame(HEADLESS_WIDTH, HEADLESS_HEIGHT),
      palette(vale_render::grey_palette()),
      trace_every(every) {
    // The order matters: the logical size is asked for after the window size is set, and a park
    // screen that is already open is resized last, from the context's new size.
    shell->window_size = {HEADLESS_WIDTH, HEADLESS_HEIGHT};
    const auto [w, h] = shell->logical_size();
    shell->context.logical_size = {w, h};
    if (auto* park = park_of(shell->screen)) park->resize(shell->context);
}

// Runs as many whole steps as the time allows and keeps the rest for the next call. If a step were
// 20 ms, sleep(50) would run two and keep 10, and a following sleep(10) would run a third. When
// the game quits, the remaining steps are not run.
void HeadlessShell::sleep(std::uint64_t ms) {
    leftover_ms += ms;
    while (leftover_ms >= shell::STEP_MS && !shell->context.quit) {
        leftover_ms -= shell::STEP_MS;
        shell->update();
        // Nothing is presented here: what each step leaves counts as seen at
        // once, as in a window redrawn after every step.
        shell->shown_as_it_stands(shell->context.time_ms);
        // An interval that is absent or 0 prints nothing. The next line is counted from this
        // step's time, not from the time it was due: with steps of 20 ms and an interval of 50, a
        // line at 60 sets 110, and the next appears at 120.
        if (trace_every && *trace_every != 0 && shell->context.time_ms >= next_trace_ms) {
            // A huge interval must leave the next line out of reach, not wrap
            // round to a time already passed.
            next_trace_ms = vale_base::sat_add(shell->context.time_ms, *trace_every);
            lines.push_back(trace_line());
        }
    }
}

void HeadlessShell::input(const GameInput& record) {
    // Made at the script's time within its command: the game time and what
    // waits of the command's time for the next step. The steps run as the
    // time passes, so a script's inputs never come in a burst.
    GameInput timed = record;
    // With the game time at 100 and 7 ms waiting, the input is stamped 107, though the step
    // covering that moment has yet to run.
    timed.time_ms = shell->context.time_ms + leftover_ms;
    shell->dispatch_input(timed);
}

void HeadlessShell::move(std::int32_t x, std::int32_t y) {
    input(GameInput::move(x, y));
    sleep(INPUT_WAIT_MS);
}

// Takes two input waits plus the hold time. command_time_ms in the script reader counts the same,
// so change both together.
void HeadlessShell::click(std::int32_t x, std::int32_t y, std::uint64_t hold_ms) {
    move(x, y);
    input(GameInput::press(x, y));
    sleep(hold_ms);
    input(GameInput::release(x, y));
    sleep(INPUT_WAIT_MS);
}

// Moves in about 8-pixel strides along the longer axis. From (10, 10) to (50, 26) the distances
// are 40 and 16, so n is 5 and the points are (18, 13), (26, 16), (34, 19), (42, 22) and (50, 26).
// The last always lands on the end point. With the start, the press and the release this makes n +
// 3 waits, as command_time_ms counts them.
void HeadlessShell::drag(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    move(x1, y1);
    input(GameInput::press(x1, y1));
    sleep(INPUT_WAIT_MS);
    // The difference of two 32-bit coordinates may not fit in 32 bits. In 64 bits even the product
    // with k below stays well within range.
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    // At least one stride, or a drag shorter than 8 pixels would divide by zero.
    const std::int64_t n = std::max<std::int64_t>(1, std::max(std::abs(dx), std::abs(dy)) / 8);
    for (std::int64_t k = 1; k <= n; ++k) {
        // Each point lies between the two ends, so it fits as they do.
        move(static_cast<std::int32_t>(x1 + dx * k / n), static_cast<std::int32_t>(y1 + dy * k / n));
    }
    input(GameInput::release(x2, y2));
    sleep(INPUT_WAIT_MS);
}

void HeadlessShell::key(std::int32_t code) {
    input(GameInput::key(code));
    sleep(INPUT_WAIT_MS);
}

void HeadlessShell::focus(bool in) {
    shell->context.focused = in;
    if (in) return;
    // Keys still held are let go when the focus is lost, so that none goes on counting as down.
    if (auto* park = park_of(shell->screen)) park->held_keys = 0;
}

// Shows the state as the last step left it; no time passes for a picture, and the same frame and
// palette are used for each one.
std::expected<void, std::string> HeadlessShell::shot(const std::filesystem::path& path) {
    shell->render(frame, palette);
    const auto rgba = vale_platform::frame_to_rgba(frame, palette);
    auto written = vale_platform::write_png(path, frame.width, frame.height, rgba);
    if (!written) return std::unexpected(writer_error_text(written.error()));
    return {};
}

std::string_view HeadlessShell::screen_name() const { return vale_game::screen_name(shell->screen); }

// Not a plain query: it moves both counters on, so each event and sound appears in one line only,
// whether that line was asked for by the script or came from the interval. Date, money and climate
// are added only while a park is running.
std::string HeadlessShell::trace_line() {
    const common::GameContext& ctx = shell->context;
    std::vector<std::string> parts;
    parts.push_back(fmt::format("{} {}", time_text(ctx.time_ms), screen_name()));
    const auto& world = ctx.simulation.world();
    if (world.running) {
        const auto& park = world.park;
        parts.push_back(trace_date(park.calendar.step));
        parts.push_back(ui8::format_money(park.money));
        parts.push_back(fmt::format("{} cold {}", vale_sim::debug_text(park.vegetation), park.cold_level));
    }
    if (ctx.traced_events && events_shown < ctx.traced_events->size()) {
        std::vector<std::string> shown;
        // Starts after what was printed before: with 3 shown and 5 recorded, the events at index 3
        // and 4 are listed, and the counter becomes 5.
        for (std::size_t i = events_shown; i < ctx.traced_events->size(); ++i) {
            const auto& traced = (*ctx.traced_events)[i];
            shown.push_back(fmt::format("{} {}", time_text(traced.time_ms), vale_sim::debug_text(traced.event)));
        }
        parts.push_back(fmt::format("events: {}", fmt::join(shown, "; ")));
    }
    const auto& sounds = ctx.sound_player.played_sounds;
    if (sounds_shown < sounds.size()) {
        parts.push_back(fmt::format("sounds: {}", fmt::join(sounds.begin() + static_cast<std::ptrdiff_t>(sounds_shown),
                                                             sounds.end(), " ")));
    }
    events_shown = ctx.traced_events ? ctx.traced_events->size() : 0;
    sounds_shown = sounds.size();
    return fmt::format("{}", fmt::join(parts, "  "));
}

// Only a shot and an expectation can fail; the other commands always succeed. The line number is
// needed just for the report of an unexpected screen.
std::expected<void, ScriptError> run_command(HeadlessShell& h, const ScriptCommand& command, std::size_t number,
                                             const std::filesystem::path& out_dir) {
    return std::visit(
        Overloaded{
            [&](const cmd::Move& c) -> std::expected<void, ScriptError> {
                h.move(c.x, c.y);
                return {};
            },
            [&](const cmd::Click& c) -> std::expected<void, ScriptError> {
                h.click(c.x, c.y, c.hold_ms);
                return {};
            },
            [&](const cmd::Drag& c) -> std::expected<void, ScriptError> {
                h.drag(c.x1, c.y1, c.x2, c.y2);
                return {};
            },
            [&](const cmd::Type& c) -> std::expected<void, ScriptError> {
                for (std::int32_t code : c.codes) h.key(code);
                return {};
            },
            [&](const cmd::Key& c) -> std::expected<void, ScriptError> {
                h.key(c.code);
                return {};
            },
            [&](const cmd::Sleep& c) -> std::expected<void, ScriptError> {
                h.sleep(c.ms);
                return {};
            },
            [&](const cmd::Shot& c) -> std::expected<void, ScriptError> {
                const std::filesystem::path name(c.file);
                const std::filesystem::path path = out_dir / name;
                // Tested before anything is rendered or written. The joined path is built earlier
                // because the error text shows it.
                if (!stays_inside(name)) {
                    return std::unexpected(ScriptError{
                        ShotFailed{vale_base::path_text(path), "a shot must lie inside the out directory"}});
                }
                auto shot = h.shot(path);
                if (!shot) return std::unexpected(ScriptError{ShotFailed{vale_base::path_text(path), shot.error()}});
                return {};
            },
            [&](const cmd::Trace& c) -> std::expected<void, ScriptError> {
                std::string line = h.trace_line();
                // The label goes in front of the finished line, and an empty one leaves no stray
                // colon.
                h.lines.push_back(c.label.empty() ? std::move(line) : fmt::format("{}: {}", c.label, line));
                return {};
            },
            [&](const cmd::Focus& c) -> std::expected<void, ScriptError> {
                h.focus(c.in);
                return {};
            },
            [&](const cmd::Expect& c) -> std::expected<void, ScriptError> {
                // The names must match exactly, letter case included.
                if (c.screen == h.screen_name()) return {};
                return std::unexpected(ScriptError{UnexpectedScreen{number, c.screen, std::string(h.screen_name())}});
            },
        },
        command);
}

std::expected<void, ScriptError> run_script(HeadlessShell& h, std::string_view script,
                                            const std::filesystem::path& out_dir) {
    std::size_t number = 0;
    for (std::string_view line : script_lines(script)) {
        // Blank and comment lines are counted as well, so the number in an error matches the
        // script.
        ++number;
        auto command = read_line(line, number);
        if (!command) return std::unexpected(std::move(command.error()));
        // There are two layers: the outer one holds an error, the inner one is empty for a line
        // without a command. Hence the double dereference below.
        if (!*command) continue;
        if (auto ran = run_command(h, **command, number, out_dir); !ran) return ran;
    }
    return {};
}

// The fraction is padded to three digits: 1234 gives "1.234s" and 5 gives "0.005s".
std::string time_text(std::uint64_t ms) { return fmt::format("{}.{:03}s", ms / 1000, ms % 1000); }

// A month has four steps and a year 48. Step 53 is 5 steps into year 1, so it reads "Feb '01 s53
// w1". The remainder is at most 47, which keeps the month index within 11, and the week runs from
// 0 to 3.
std::string trace_date(std::uint32_t step) {
    static constexpr std::string_view MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{} '{:02} s{} w{}", MONTHS[(step % 48) / 4], step / 48, step, step % 4);
}

std::string trace_text(const HeadlessShell& h) {
    std::string out;
    for (const auto& line : h.lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// Lists the sounds from the whole run, including those that trace lines have already shown.
std::string closing_text(const HeadlessShell& h) {
    return fmt::format("screen: {}\nsounds: [{}]\n", h.screen_name(),
                       fmt::join(h.shell->context.sound_player.played_sounds, ", "));
}

}  // namespace vale_game::headless
