// Reading the headless script: lines, comments, the command word, the
// numbers and every command's limits, as a table of lines and what they give.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vale_game/headless/script.hpp"

using namespace vale_game::headless;

namespace {

struct Case {
    std::string line;
    // Nothing: an empty or comment line. Absent `command` with `unreadable`
    // set: the line fails.
    std::optional<ScriptCommand> command;
    bool unreadable = false;
};

Case gives(std::string line, ScriptCommand c) { return {std::move(line), std::move(c), false}; }
Case nothing(std::string line) { return {std::move(line), std::nullopt, false}; }
Case fails(std::string line) { return {std::move(line), std::nullopt, true}; }

cmd::Type typed(std::u32string_view text) {
    cmd::Type t;
    for (char32_t c : text) t.codes.push_back(static_cast<std::int32_t>(c));
    return t;
}

}  // namespace

TEST(HeadlessScript, LinesGiveTheirCommandsOrFail) {
    const std::vector<Case> cases = {
        nothing(""),
        nothing("   \t "),
        nothing("# a comment"),
        nothing("   # indented comment"),
        gives("move 10 20", cmd::Move{10, 20}),
        gives("  move   +10   -20   7  # extra numbers are ignored", cmd::Move{10, -20}),
        gives("move 1\u3000 2", cmd::Move{1, 2}),  // an ideographic space is white space too
        fails("move 10"),
        fails("move 10 x 20"),  // one word is no number: the line has none
        fails("move 1 2 x"),
        fails("move 2147483648 0"),
        gives("move -2147483648 2147483647", cmd::Move{-2147483648, 2147483647}),
        fails("move +-1 2"),
        fails("move + 2"),
        fails("move 1.5 2"),
        fails("move 99999999999999999999 1"),  // beyond 64 bits
        fails("Move 1 2"),                      // command words keep their case
        fails("move\t1 2"),                     // the word ends at a space only
        fails("jump 1 2"),
        gives("click 5 6", cmd::Click{5, 6, 40}),
        gives("click 5 6 500", cmd::Click{5, 6, 500}),
        gives("click 5 6 hold 500", cmd::Click{5, 6, 500}),
        gives("click 5 6 --hold 0", cmd::Click{5, 6, 0}),
        gives("click 5 6 2147483647", cmd::Click{5, 6, 2147483647}),
        fails("click 5 6 2147483648"),
        fails("click 5 6 -1"),
        fails("click 5"),
        fails("click hold 5 6 x"),
        gives("drag 0 0 3 0", cmd::Drag{0, 0, 3, 0}),
        fails("drag 0 0 3"),
        gives("type hello", typed(U"hello")),
        gives("type \"two  words\"", typed(U"two  words")),
        gives("type \"\"quoted\"\"", typed(U"quoted")),
        gives("type a#b", typed(U"a")),
        gives("type  lead", typed(U" lead")),  // only the one space after the word goes
        gives("type épée", typed(U"épée")),
        gives("type", cmd::Type{}),
        gives("key a", cmd::Key{97}),
        gives("key Return", cmd::Key{13}),
        gives("key Enter", cmd::Key{13}),
        gives("key Escape", cmd::Key{27}),
        gives("key space", cmd::Key{32}),
        gives("key BackSpace", cmd::Key{8}),
        gives("key ctrl+v", cmd::Key{22}),
        gives("key   é  ", cmd::Key{0xE9}),
        fails("key ctrl+V"),
        fails("key ab"),
        fails("key"),
        fails("key #"),
        gives("sleep 0", cmd::Sleep{0}),
        gives("sleep 2147483647", cmd::Sleep{2147483647}),
        fails("sleep 2147483648"),
        fails("sleep -1"),
        fails("sleep"),
        fails("sleep soon"),
        gives("shot  pictures/a.png  ", cmd::Shot{"pictures/a.png"}),
        gives("trace", cmd::Trace{""}),
        gives("trace  after the walk  ", cmd::Trace{"after the walk"}),
        gives("focus in", cmd::Focus{true}),
        gives("focus  out ", cmd::Focus{false}),
        fails("focus In"),
        fails("focus"),
        gives("expect main-menu", cmd::Expect{"main-menu"}),
        gives("expect", cmd::Expect{""}),
    };
    for (const Case& c : cases) {
        auto read = read_line(c.line, 7);
        if (c.unreadable) {
            ASSERT_FALSE(read.has_value()) << c.line;
            EXPECT_EQ(read.error(), (ScriptError{Unreadable{7, c.line}})) << c.line;
            continue;
        }
        ASSERT_TRUE(read.has_value()) << c.line << ": " << read.error().message();
        EXPECT_EQ(*read, c.command) << c.line;
    }
}

TEST(HeadlessScript, SplitsLinesAndNamesThemInErrors) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(script_lines(""), V{});
    EXPECT_EQ(script_lines("a"), V{"a"});
    EXPECT_EQ(script_lines("a\r\nb\n"), (V{"a", "b"}));
    EXPECT_EQ(script_lines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(script_lines("a\rb\n"), V{"a\rb"});  // a lone carriage return stays

    // The whole line as read, comment and spaces included.
    auto bad = read_line("  click 1 2 -5  # too short", 3);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(), "line 3: can't read   click 1 2 -5  # too short");
    EXPECT_EQ((ScriptError{UnexpectedScreen{4, "park", "main-menu"}}).message(),
              "line 4: expected screen park, got main-menu");
    EXPECT_EQ((ScriptError{ShotFailed{"out/a.png", "No such file or directory"}}).message(),
              "out/a.png: No such file or directory");
}

TEST(HeadlessScript, BytesThatAreNotTextStillReadSafely) {
    // The runner takes any text; a stray byte is one unknown character.
    auto typed_bytes = read_line("type a\xff\xc3", 1);
    ASSERT_TRUE(typed_bytes.has_value());
    EXPECT_EQ(**typed_bytes, ScriptCommand(cmd::Type{{97, 0xFFFD, 0xFFFD}}));
    EXPECT_FALSE(read_line("key \xff\xff", 1).has_value());
    EXPECT_EQ(**read_line("key \xff", 1), ScriptCommand(cmd::Key{0xFFFD}));
}

TEST(HeadlessScript, CommandTimesBoundARun) {
    EXPECT_EQ(command_time_ms(cmd::Sleep{2147483647}), 2147483647u);
    EXPECT_EQ(command_time_ms(cmd::Click{0, 0, 1000}), 1080u);
    // Move and press, n = 100 moves, release: each followed by 40 ms.
    EXPECT_EQ(command_time_ms(cmd::Drag{0, 0, 800, 3}), 103u * 40u);
    EXPECT_EQ(command_time_ms(cmd::Type{{1, 2, 3}}), 120u);
    EXPECT_EQ(command_time_ms(cmd::Shot{"a.png"}), 0u);
}
