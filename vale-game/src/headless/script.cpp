/*
 * Reads the script language of the headless mode into commands, without running them. script_lines
 * cuts the text, read_line removes the comment and parts the word from its argument, and
 * command_of picks the command, with helpers that give nothing for malformed numbers.
 * command_time_ms works out how long a command will take from the same waits the runner makes, so
 * the two must change together. Lines are views, and the script's text must outlive them.
 */
#include "vale_game/headless/script.hpp"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "common/overloaded.hpp"
#include "vale_base/text.hpp"

namespace vale_game::headless {

namespace {

// One code point from `s` at `i`, advancing `i`; a byte that starts no valid
// sequence reads as U+FFFD on its own, so any bytes can be walked.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    // Plain char may be signed, so bytes are made unsigned before they are compared and shifted.
    // The index must lie inside the text on entry.
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = b(i);
    std::size_t n = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes. It exposes overlong forms: C0 80 would decode
    // to 0, which is below 0x80. For a valid pair such as C3 97, c starts at 3 and ends as 3 * 64
    // + 0x17, which is 0xD7.
    char32_t min = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        n = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, c = lead & 0x07, min = 0x10000;
    }
    // Catches a byte that cannot lead a sequence and a sequence cut off by the end of the text,
    // before any byte past the end is read.
    if (n == 0 || i + n > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < n; ++k) {
        // On a broken sequence only the lead byte is used up, so the next byte is read afresh: E2
        // 41 42 gives U+FFFD, "A" and "B".
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    // Surrogates and values above U+10FFFF are well formed as bytes but are no characters.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += n;
    return c;
}

std::vector<std::int32_t> code_points(std::string_view s) {
    std::vector<std::int32_t> out;
    // The loop needs no increment: each call moves the index on by at least one byte, bad input
    // included.
    for (std::size_t i = 0; i < s.size();) out.push_back(static_cast<std::int32_t>(next_code_point(s, i)));
    return out;
}

// Words split at white space (as `vale_base::trim` knows it).
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    // npos means that no word is open. In " 12  34" the first word opens at the 1 and closes at
    // the next space, and the second is added after the loop, as no space follows it.
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        (void)next_code_point(s, i);
        const bool space = vale_base::trim(s.substr(at, i - at)).empty();
        if (space && start != std::string_view::npos) {
            out.push_back(s.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) out.push_back(s.substr(start));
    return out;
}

// A signed 64-bit decimal with an optional "+" or "-" and nothing else.
std::optional<std::int64_t> read_number(std::string_view word) {
    // from_chars accepts "-" but not "+", so the plus is taken off by hand. Without the second
    // test "+-5" would pass as -5.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        if (!word.empty() && word.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "12px" is refused, and a number too large for 64 bits
    // sets the error code.
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

// Every word but "hold" and "--hold" as a number; none at all when one of
// them is not a number.
std::vector<std::int64_t> numbers(std::string_view argument) {
    // "hold" is only there for the reader of the script: "10 20 hold 500" gives 10, 20 and 500. An
    // empty result stands for both no words and a bad one, so callers must treat it as unreadable.
    std::vector<std::int64_t> out;
    for (std::string_view w : words(argument)) {
        if (w == "hold" || w == "--hold") continue;
        auto n = read_number(w);
        if (!n) return {};
        out.push_back(*n);
    }
    return out;
}

std::optional<std::int32_t> fit_i32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// The first `count` numbers as 32-bit coordinates, when there are that many
// and all fit.
std::optional<std::vector<std::int32_t>> coordinates(const std::vector<std::int64_t>& nums, std::size_t count) {
    // Numbers beyond the count are ignored here: with a count of 2, "1 2 3" gives 1 and 2.
    if (nums.size() < count) return std::nullopt;
    std::vector<std::int32_t> out;
    for (std::size_t k = 0; k < count; ++k) {
        auto v = fit_i32(nums[k]);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::optional<std::uint64_t> wait_ms(std::int64_t v) {
    // The sign is tested before the cast, which would turn -1 into a huge positive number.
    if (v < 0 || static_cast<std::uint64_t>(v) > MAX_WAIT_MS) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

// The names are case-sensitive. Any other name must be exactly one character: "a" gives 97, while
// "Tab" gives nothing.
std::optional<std::int32_t> key_code(std::string_view name) {
    if (name == "Return" || name == "Enter") return 13;
    if (name == "Escape") return 27;
    // The space needs a name because the argument is trimmed before it gets here.
    if (name == "space") return 32;
    if (name == "BackSpace") return 8;
    if (name == "ctrl+v") return 22;
    std::vector<std::int32_t> codes = code_points(name);
    if (codes.size() != 1) return std::nullopt;
    return codes.front();
}

// Removes all quotes at both ends, paired or not.
std::string_view strip_quotes(std::string_view s) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

// The command of a trimmed, comment-free, non-empty line.
std::optional<ScriptCommand> command_of(std::string_view word, std::string_view argument) {
    const std::string_view trimmed = vale_base::trim(argument);
    if (word == "move") {
        auto c = coordinates(numbers(argument), 2);
        if (!c) return std::nullopt;
        return cmd::Move{(*c)[0], (*c)[1]};
    }
    if (word == "click") {
        const auto nums = numbers(argument);
        auto c = coordinates(nums, 2);
        if (!c) return std::nullopt;
        std::uint64_t hold = DEFAULT_HOLD_MS;
        // The third number is optional, but when present it must be a valid wait; a bad one makes
        // the whole line unreadable instead of falling back to the default.
        if (nums.size() > 2) {
            auto h = wait_ms(nums[2]);
            if (!h) return std::nullopt;
            hold = *h;
        }
        return cmd::Click{(*c)[0], (*c)[1], hold};
    }
    if (word == "drag") {
        auto c = coordinates(numbers(argument), 4);
        if (!c) return std::nullopt;
        return cmd::Drag{(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
    }
    // Uses the untrimmed argument, so blanks can be typed. Quotes protect them at the end of the
    // line, where read_line would trim them: the argument "a " in quotes gives two characters.
    if (word == "type") return cmd::Type{code_points(strip_quotes(argument))};
    if (word == "key") {
        auto code = key_code(trimmed);
        if (!code) return std::nullopt;
        return cmd::Key{*code};
    }
    if (word == "sleep") {
        const auto nums = numbers(argument);
        if (nums.empty()) return std::nullopt;
        auto ms = wait_ms(nums[0]);
        if (!ms) return std::nullopt;
        return cmd::Sleep{*ms};
    }
    if (word == "shot") return cmd::Shot{std::string(trimmed)};
    if (word == "trace") return cmd::Trace{std::string(trimmed)};
    if (word == "focus") {
        if (trimmed == "in") return cmd::Focus{true};
        if (trimmed == "out") return cmd::Focus{false};
        return std::nullopt;
    }
    // The name is not checked against known screens; a misspelt one shows up as a mismatch when
    // the command runs.
    if (word == "expect") return cmd::Expect{std::string(trimmed)};
    return std::nullopt;
}

}  // namespace

std::string ScriptError::message() const {
    return std::visit(
        Overloaded{
            [](const Unreadable& e) { return fmt::format("line {}: can't read {}", e.line, e.text); },
            [](const UnexpectedScreen& e) {
                return fmt::format("line {}: expected screen {}, got {}", e.line, e.expected, e.actual);
            },
            [](const ShotFailed& e) { return fmt::format("{}: {}", e.path, e.reason); },
        },
        kind);
}

// Blank lines are kept so that counting matches the file: "a\n\nb\n" gives "a", an empty line and
// "b". The final newline adds no further line.
std::vector<std::string_view> script_lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

std::expected<std::optional<ScriptCommand>, ScriptError> read_line(std::string_view line, std::size_t number) {
    // A "#" starts a comment wherever it stands, even between quotes, so "type" cannot enter one.
    // Without a "#", find gives npos and the whole line is kept.
    std::string_view body = line.substr(0, line.find('#'));
    body = vale_base::trim(body);
    if (body.empty()) return std::nullopt;
    // Only the first space ends the word. Further spaces stay in the argument, which matters to
    // "type".
    const std::size_t space = body.find(' ');
    const std::string_view word = body.substr(0, space);
    const std::string_view argument = space == std::string_view::npos ? std::string_view() : body.substr(space + 1);
    auto command = command_of(word, argument);
    // The error copies the full line, comment included, so it does not depend on the script's
    // text.
    if (!command) return std::unexpected(ScriptError{Unreadable{number, std::string(line)}});
    return command;
}

std::uint64_t command_time_ms(const ScriptCommand& command) {
    // Commands without a case of their own count as taking no time. A new command that waits needs
    // its own case, or it would silently be counted as 0.
    return std::visit(Overloaded{
                          [](const cmd::Move&) { return INPUT_WAIT_MS; },
                          [](const cmd::Click& c) { return 2 * INPUT_WAIT_MS + c.hold_ms; },
                          [](const cmd::Drag& d) {
                              const std::int64_t dx = std::abs(std::int64_t{d.x2} - d.x1);
                              const std::int64_t dy = std::abs(std::int64_t{d.y2} - d.y1);
                              // The same stride count as in the runner's drag: distances of 40 and
                              // 16 give 5 strides and 8 waits in all.
                              const std::uint64_t n = std::max<std::int64_t>(1, std::max(dx, dy) / 8);
                              return (n + 3) * INPUT_WAIT_MS;
                          },
                          [](const cmd::Type& t) { return t.codes.size() * INPUT_WAIT_MS; },
                          [](const cmd::Key&) { return INPUT_WAIT_MS; },
                          [](const cmd::Sleep& s) { return s.ms; },
                          [](const auto&) { return std::uint64_t{0}; },
                      },
                      command);
}

}  // namespace vale_game::headless
