// The advisor's step scripts as tables: script text and starting frame in,
// mouth and body frames per 125 ms step out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vale_formats/text.hpp"
#include "vale_game/mallo/scripts.hpp"
#include "vale_test/sample_game_store.hpp"

namespace vale_game::mallo {
namespace {

using vale_formats::ScriptKind;

Track mouth(std::string_view text, std::uint8_t from = 0) {
    return expand_step_track(load_step_script(text, ScriptKind::Mouth), from);
}

Track gesture(std::string_view text, std::size_t length, std::uint8_t from = 0) {
    return build_gesture_track(load_step_script(text, ScriptKind::Gesture), from, length);
}

Track repeated(std::uint8_t frame, std::size_t n) { return Track(n, frame); }

TEST(MalloScripts, MouthTracks) {
    struct Case {
        std::string_view text;
        std::uint8_t from;
        Track expected;
    };
    const Case cases[] = {
        {"R3,W2,E", 0, {3, 3, 3}},
        // Only the first line counts, with or without a carriage return.
        {"R3,W2,E\r\nR9,E", 0, {3, 3, 3}},
        {"R3,W2,E\nR9,E", 0, {3, 3, 3}},
        {"R20,E", 0, {5}},
        // A wait before any "R" holds the frame the line started from.
        {"W2,R4,W1,E", 7, {7, 7, 4, 4}},
        {" R1 , W1 ,E ", 0, {1, 1}},
        {"E", 9, {}},
        // Scripts that do not read become "R1,W99,E": 100 steps of frame 1.
        {"R1,S2,E", 0, repeated(1, 100)},
        {"R1,W2", 0, repeated(1, 100)},
        {"R1,E,R2", 0, repeated(1, 100)},
        {"R70000,E", 0, repeated(1, 100)},
        {"", 0, repeated(1, 100)},
    };
    for (const auto& c : cases) EXPECT_EQ(mouth(c.text, c.from), c.expected) << c.text;
}

TEST(MalloScripts, GestureTracksFollowTheMouthTracksLength) {
    struct Case {
        std::string_view text;
        std::size_t length;
        std::uint8_t from;
        Track expected;
    };
    const Case cases[] = {
        {"S4,E", 8, 3, {14, 15, 0, 1, 1, 1, 1, 1}},
        {"S2,W3,E", 3, 0, {4, 5, 5}},
        {"S0,E", 6, 0, {0, 1, 2, 3, 3, 3}},
        {"S1,S3,E", 9, 0, {6, 7, 7, 10, 11, 12, 13, 13, 13}},
        // "R" of any value goes to frame 0; a wait repeats the current frame.
        {"S5,R7,W2,E", 6, 0, {14, 15, 15, 0, 0, 0}},
        // A run past the table shows frame 0 once and keeps the frame it had.
        {"S5,S9,W2,E", 7, 0, {14, 15, 15, 0, 15, 15, 15}},
        // Nothing written: the body stays where it was.
        {"E", 3, 11, {11, 11, 11}},
        {"S3,E", 0, 2, {}},
        {"R1,W99,R1,W99,R1,W99,R1,W99,E", 5, 9, {0, 0, 0, 0, 0}},
        // A mouth-only error does not apply: "S" reads in gesture scripts.
        {"S2,E", 2, 0, {4, 5}},
        {"X1,E", 3, 4, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(gesture(c.text, c.length, c.from), c.expected) << c.text;
}

TEST(MalloScripts, BuiltInLines) {
    const TalkLine greeting = builtin_mallo_script(1100);
    EXPECT_EQ(greeting.line_id, 1100u);
    const Track track = expand_step_track(greeting.mouth, 0);
    ASSERT_EQ(track.size(), 18u);
    EXPECT_EQ((Track{track.begin(), track.begin() + 6}), (Track{10, 14, 14, 14, 4, 4}));
    EXPECT_EQ(build_gesture_track(greeting.gesture, 6, track.size()), repeated(0, 18));

    const TalkLine unknown = builtin_mallo_script(42);
    EXPECT_EQ(unknown.line_id, 42u);
    EXPECT_EQ(expand_step_track(unknown.mouth, 0), repeated(1, 100));
    for (const auto& entry : BUILTIN_MOUTH_SCRIPTS) {
        const auto script = vale_formats::MalloScript::parse(entry.script, ScriptKind::Mouth);
        ASSERT_TRUE(script) << entry.line_id;
        EXPECT_EQ(builtin_mallo_script(entry.line_id).mouth, script->steps);
    }
}

TEST(MalloScripts, ATrackLongerThanTheLimitIsReplacedByTheStillScript) {
    EXPECT_EQ(mouth("W10000,E", 4), repeated(4, 10000));
    EXPECT_EQ(mouth("W9999,R2,E", 4).size(), 10000u);
    EXPECT_EQ(mouth("W9999,R2,R3,E", 4), repeated(1, 100));
    EXPECT_EQ(mouth("W65535,W65535,W65535,E"), repeated(1, 100));
}

TEST(MalloScripts, AdviceLinesReadTheirScriptsFromTheStore) {
    const auto& store = *vale_test::shared_sample_game().store;
    // A line of the sample game: both scripts are its own.
    const TalkLine line = advice_talk_line(store, 1400);
    EXPECT_EQ(line.line_id, 1400u);
    EXPECT_EQ(line.mouth, load_step_script(vale_formats::decode_windows1252(
                                               *store.resource(vale_formats::ResourceType::MalloMouth, 1400)),
                                           ScriptKind::Mouth));
    EXPECT_NE(expand_step_track(line.mouth, 0), repeated(1, 100));
    EXPECT_FALSE(line.gesture.empty());
    // A line the store lacks stands still.
    const TalkLine absent = advice_talk_line(store, 999);
    EXPECT_EQ(absent.mouth, load_step_script(FALLBACK_SCRIPT, ScriptKind::Mouth));
    EXPECT_EQ(absent.gesture, load_step_script(FALLBACK_SCRIPT, ScriptKind::Gesture));
}

}  // namespace
}  // namespace vale_game::mallo
