/*
 * Tests the animation definition parser on short texts written in the test bodies. Each text is
 * turned into bytes and parsed, then the result is compared with an expected definition or with
 * the exact error reason. The cases cover the field syntax, loose keyword matching, the text
 * encoding, error messages and number limits. The last test sends a definition through the test
 * writer and back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vale_formats/animation.hpp"
#include "vale_test/animation_writer.hpp"

using namespace vale_formats;

namespace {

Result<AnimationDef> parse(std::string_view text) {
    // Goes through the byte entry point, so the tests also cover the decoding of the text.
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return AnimationDef::parse_bytes(bytes);
}

// Returns the reason of an Invalid error. The bracketed texts stand for the other outcomes, so a
// comparison fails with a readable message instead of reading an error that is not there.
std::string reason_of(std::string_view text) {
    auto def = parse(text);
    if (def) return "<parsed>";
    const auto* invalid = def.error().get<FormatError::Invalid>();
    if (!invalid) return "<not Invalid: " + def.error().message() + ">";
    EXPECT_STREQ(invalid->what, "animation definition");
    return invalid->reason;
}

}  // namespace

// Mixes in what the format tolerates: a comment line, a comment after a value, a blank line, tabs,
// indentation, and spaces around commas and range dots.
TEST(AnimationDef, ReadsEveryFieldOfAHandWrittenBuilding) {
    auto def = parse(
        "; a visitor centre\r\n"
        "Building ; the kind\r\n"
        "\r\n"
        "BaseID 1200\r\n"
        "  AltBase\t1300  \r\n"
        "Simple 0\r\n"
        "Speed 4\r\n"
        "LLinger 12\r\n"
        "Toward 0..3\r\n"
        "Away 4..7, 9\r\n"
        "Loop 1..3, 7 , 9..9\r\n"
        "Turn 10 .. 11\r\n"
        "EntryTile -1, 2\r\n"
        "ExitTile 3 ,-4\r\n");
    ASSERT_TRUE(def) << def.error().message();
    AnimationDef want;
    want.building = true;
    want.base_id = 1200;
    want.alt_base = 1300;
    want.simple = 0;
    want.speed = 4;
    want.llinger = 12;
    want.toward_frames = FrameList{{0, 3}};
    // A single frame is stored as a range with equal ends, so 9 becomes {9, 9}.
    want.away_frames = FrameList{{4, 7}, {9, 9}};
    want.loop_frames = FrameList{{1, 3}, {7, 7}, {9, 9}};
    want.turn_frames = FrameList{{10, 11}};
    want.entry_tile = XyPair{-1, 2};
    want.exit_tile = XyPair{3, -4};
    EXPECT_EQ(*def, want);
    // Ranges include both ends: 1..3 gives three frames, and 7 and 9..9 one each.
    EXPECT_EQ(frame_count(*def->loop_frames), 5u);
}

TEST(AnimationDef, AbsentFieldsStayAbsent) {
    // The final line has no line feed and must still be read.
    auto def = parse("Animal\nBaseID 7");
    ASSERT_TRUE(def) << def.error().message();
    AnimationDef want;
    want.base_id = 7;
    EXPECT_EQ(*def, want);
}

// The numbers beside the lines are the ones expected in the records below. A differing spelling
// that is still recognised sets its field and is recorded as a variant, while an unrecognised key
// is kept with its value and line.
TEST(AnimationDef, KeywordsAreRecognisedByTheirBeginningIgnoringCase) {
    auto def = parse(
        "Animal\n"
        "baseid 12\n"      // 2
        "Spee 5\n"         // 3
        "Tur 1\n"          // 4
        "EntryTil 1,2\n"   // 5
        "Colour 3 4\n"     // 6
        "LOOPING 2\n"      // 7
        "ExitTileX 5,6\n"  // 8
        "Simple\t 3\n"     // 9
        "Key\n");          // 10
    ASSERT_TRUE(def) << def.error().message();
    EXPECT_EQ(def->base_id, 12u);
    EXPECT_EQ(def->entry_tile, (XyPair{1, 2}));
    EXPECT_EQ(def->exit_tile, (XyPair{5, 6}));
    EXPECT_EQ(def->loop_frames, (FrameList{{2, 2}}));
    EXPECT_EQ(def->simple, 3u);
    // "Spee" and "Tur" are too short to count as Speed and Turn, so both fields stay unset and the
    // lines land among the unknown keys.
    EXPECT_EQ(def->speed, std::nullopt);
    EXPECT_EQ(def->turn_frames, std::nullopt);
    EXPECT_EQ(def->unknown_keys, (std::vector<UnknownKey>{
                                     {"Spee", "5", 3},
                                     {"Tur", "1", 4},
                                     {"Colour", "3 4", 6},
                                     {"Key", "", 10},
                                 }));
    // Simple is missing from this list because it was spelled exactly; the tab after it is only a
    // separator.
    EXPECT_EQ(def->keyword_variants, (std::vector<KeywordVariant>{
                                         {"baseid", "BaseID", 2},
                                         {"EntryTil", "EntryTile", 5},
                                         {"LOOPING", "Loop", 7},
                                         {"ExitTileX", "ExitTile", 8},
                                     }));
}

TEST(AnimationDef, EachWrittenFormOfAKeywordIsRecordedAsWritten) {
    const char* const forms[] = {"baseid", "BaseIDs", "BASEID"};
    for (const char* form : forms) {
        auto def = parse(std::string("Animal\n\n") + form + " 12\n");
        ASSERT_TRUE(def) << form;
        EXPECT_EQ(def->base_id, 12u);
        EXPECT_EQ(def->keyword_variants, (std::vector<KeywordVariant>{{form, "BaseID", 3}}));
    }
}

// The literals in the input are split after some escapes because a hex escape takes in every hex
// digit that follows: \xA0 directly before the A of Animal or before the 5 would be read as one
// longer number.
TEST(AnimationDef, TextIsWindows1252AndAnyUnicodeBlankSeparates) {
    // 0xA0 is a no-break space, 0xE9 an e with an acute accent.
    auto def = parse("\xA0" "Animal\xA0\r\nBaseID\xA0" "5\nCouleur\xE9 bleu\xA0\n");
    ASSERT_TRUE(def) << def.error().message();
    EXPECT_EQ(def->base_id, 5u);
    // The key comes back as UTF-8, so the single byte 0xE9 is now C3 A9, and the no-break space
    // after the value is gone.
    EXPECT_EQ(def->unknown_keys, (std::vector<UnknownKey>{{"Couleur\xC3\xA9", "bleu", 3}}));
}

TEST(AnimationDef, ErrorsNameTheLineAndTheOffendingText) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // Some cases fix the order of the checks. A second BaseID with the value x reports the bad
    // number and one with 2 the repetition, so the value is judged first. For Speed, "-1" passes
    // as a number and fails on conversion, while "+1" is not taken as a number at all. Ranges
    // split at the first pair of dots, so "1...3" leaves ".3", and tiles at the first comma, so
    // "1,2,3" leaves "2,3". Unlike the keywords, the opening Animal or Building must match in
    // case.
    const Case cases[] = {
        {"", "no content"},
        {"; only a comment\r\n\r\n   \n", "no content"},
        {"animal\nBaseID 1", "line 1: expected Animal or Building, found \"animal\""},
        {"\n; x\nAnimals\n", "line 3: expected Animal or Building, found \"Animals\""},
        {"Animal\n", "no BaseID"},
        {"Animal\nSpeed 3\nBaseI 1\n", "no BaseID"},
        {"Animal\nBaseID 1\nBaseID 2\n", "line 3: BaseID: given twice"},
        {"Animal\nBaseID 1\nbaseID 1\n", "line 3: baseID: given twice"},
        {"Animal\nBaseID 1\nBaseID x\n", "line 3: BaseID: expected a number, found \"x\""},
        {"Animal\nLoop 1\nLoop 2\n", "line 3: Loop: given twice"},
        {"Animal\nSpeed\n", "line 2: Speed: expected a number, found \"\""},
        {"Animal\nSpeed -1\n", "line 2: Speed: \"-1\": invalid digit found in string"},
        {"Animal\nSpeed +1\n", "line 2: Speed: expected a number, found \"+1\""},
        {"Animal\nSpeed 1 2\n", "line 2: Speed: expected a number, found \"1 2\""},
        {"Animal\nSpeed 4294967296\n", "line 2: Speed: \"4294967296\": number too large to fit in target type"},
        {"Animal\nLoop 1..3, 7 , 9..9,\n", "line 2: Loop: expected a number, found \"\""},
        {"Animal\nLoop\n", "line 2: Loop: expected a number, found \"\""},
        {"Animal\nTurn 5..3\n", "line 2: Turn: descending frame range \"5..3\""},
        {"Animal\nAway 1..\n", "line 2: Away: expected a number, found \"\""},
        {"Animal\nAway x..1\n", "line 2: Away: expected a number, found \"x\""},
        {"Animal\nToward 1...3\n", "line 2: Toward: expected a number, found \".3\""},
        {"Animal\nEntryTile 3\n", "line 2: EntryTile: expected x,y, found \"3\""},
        {"Animal\nExitTile 1,2,3\n", "line 2: ExitTile: expected a number, found \"2,3\""},
        {"Animal\nExitTile -,1\n", "line 2: ExitTile: expected a number, found \"-\""},
        {"Animal\nExitTile +1,1\n", "line 2: ExitTile: expected a number, found \"+1\""},
        {"Animal\nEntryTile 2147483648,0\n", "line 2: EntryTile: \"2147483648\": number too large to fit in target type"},
        {"Animal\nEntryTile 0,-2147483649\n", "line 2: EntryTile: \"-2147483649\": number too small to fit in target type"},
        {"Animal\n\n; c\nBaseID 1\nSpeed q\n", "line 5: Speed: expected a number, found \"q\""},
        {"Animal\nSimple \"a\\b\"\t\n", "line 2: Simple: expected a number, found \"\\\"a\\\\b\\\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reason_of(c.text), c.reason) << c.text;
    }
}

// Uses the largest unsigned 32-bit value and both ends of the signed range; leading zeros as in
// 007 do not change a number.
TEST(AnimationDef, NumbersReachTheEdgesOfTheirRanges) {
    auto def = parse("Animal\nBaseID 4294967295\nSpeed 007\nEntryTile -2147483648, 2147483647\nLoop 0..4294967295\n");
    ASSERT_TRUE(def) << def.error().message();
    EXPECT_EQ(def->base_id, 4294967295u);
    EXPECT_EQ(def->speed, 7u);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
    // have a wider type.
    EXPECT_EQ(def->entry_tile, (XyPair{-2147483647 - 1, 2147483647}));
    // The range includes both 0 and 4294967295, one frame more than 32 bits can count, so the sum
    // has to be made in a wider type.
    EXPECT_EQ(frame_count(*def->loop_frames), std::size_t{4294967296});
}

TEST(AnimationDef, FrameCount) {
    struct Case {
        FrameList frames;
        std::size_t count;
    };
    const Case cases[] = {
        {{}, 0},
        {{{9, 9}}, 1},
        {{{1, 3}, {7, 7}, {9, 9}}, 5},
        {{{0, 4294967295u}, {0, 4294967295u}}, std::size_t{8589934592}},
    };
    for (const auto& c : cases) EXPECT_EQ(frame_count(c.frames), c.count);
}

TEST(AnimationDef, WrittenDefinitionsReadBackUnchanged) {
    AnimationDef def;
    def.building = true;
    def.base_id = 31000;
    def.alt_base = 31010;
    def.speed = 2;
    // A zero that was set must come back as zero and not as an absent field.
    def.llinger = 0;
    def.toward_frames = FrameList{{0, 3}, {5, 5}};
    def.turn_frames = FrameList{{8, 9}};
    def.entry_tile = XyPair{-1, 0};
    def.exit_tile = XyPair{2, -3};
    def.unknown_keys = {{"Colour", "3 4", 10}, {"Shade", "", 11}};
    auto back = AnimationDef::parse_bytes(vale_test::write_animation_def(def));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, def);
}
