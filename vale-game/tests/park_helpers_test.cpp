// The park screen's pure helpers and layouts: panning by pixels, the compass,
// typed words, where the panels, the card tray and the Park Map stand, the
// export file names and the sounds that events call for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vale_game/common/context.hpp"
#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/export.hpp"
#include "vale_game/park/layout.hpp"
#include "vale_game/park/pan.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace vale_game::park;

namespace {

// Checks the park screen's free functions by value: each test passes in numbers, text or events
// and compares the result with figures worked out by hand. Functions that work across calls keep
// their state in an argument owned by the caller, such as the pixel rest of a drag or the buffer
// of typed letters, so the tests pass the same variable again to follow a sequence. Rectangles are
// compared through this exact, field by field helper. Only the sound test needs a game context,
// whose catalog tells plants, animals and facilities apart.
bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// The map is drawn slanted, so a drag along one screen axis moves both cell axes. A drag of 80
// right is one cell down in x and one up in y, while 40 right and 21 down is one cell in x alone.
TEST(ParkPan, DragsBecomeWholeCellStepsWithTheRestKept) {
    struct Case {
        float dx, dy;
        std::int32_t x, y;
        std::int32_t want_x, want_y;
        PanRest want_rest;
        bool moved;
    };
    // In the last two cases 400 pixels right ask for five cells on each axis. With x held at -12,
    // y still goes from 60 to 65, and the refused part is cut to 80 by 42, so that a long push
    // against the limit does not have to be undone in full before the map moves back.
    const Case cases[] = {
        // 40 right and 21 down is one cell: the map follows the pointer.
        {40, 21, 60, 60, 59, 60, {0, 0}, true},
        // 39 pixels are not yet half a cell along either axis.
        {39, 0, 60, 60, 60, 60, {39, 0}, false},
        // Up and to the left moves the other way.
        {-40, -21, 60, 60, 61, 60, {0, 0}, true},
        // In the corner of the limits the drag is refused and at most a cell's worth is kept.
        {400, 0, -12, 129, -12, 129, {80, 0}, false},
        // At one limit only the other axis moves.
        {400, 0, -12, 60, -12, 65, {80, 42}, true},
    };
    for (const Case& c : cases) {
        // A fresh rest starts at zero, so no case inherits pixels from the one before.
        PanRest rest;
        std::int32_t x = c.x, y = c.y;
        EXPECT_EQ(pan_view(rest, c.dx, c.dy, x, y, 128, 128), c.moved) << c.dx << "," << c.dy;
        EXPECT_EQ(x, c.want_x);
        EXPECT_EQ(y, c.want_y);
        EXPECT_FLOAT_EQ(rest.x, c.want_rest.x);
        EXPECT_FLOAT_EQ(rest.y, c.want_rest.y);
    }
    // A long drag in small steps adds up to the same cells as one step.
    PanRest rest;
    std::int32_t x = 60, y = 60;
    // Ten pixels are too few to move a cell, so the steps only count because rest carries them
    // over. Together they make 80 pixels: one cell down in x and one up in y.
    for (int i = 0; i < 8; ++i) pan_view(rest, 10, 0, x, y, 128, 128);
    EXPECT_EQ(x, 59);
    EXPECT_EQ(y, 61);
}

// Screen y grows downwards, so directions count in eighths anticlockwise from the right: 0 right,
// 2 up, 4 left, 6 down. Too near the centre and too far out both give no direction; compass_zone
// tells these two apart.
TEST(ParkPan, CompassDirectionsAndZones) {
    EXPECT_EQ(compass_direction(30, 0), 0);
    EXPECT_EQ(compass_direction(0, -30), 2);
    EXPECT_EQ(compass_direction(20, -20), 1);
    EXPECT_EQ(compass_direction(-30, 0), 4);
    EXPECT_EQ(compass_direction(-20, 20), 5);
    EXPECT_EQ(compass_direction(20, 20), 7);
    EXPECT_EQ(compass_direction(5, 5), COMPASS_NONE);
    EXPECT_EQ(compass_direction(90, 0), COMPASS_NONE);
    EXPECT_EQ(compass_zone(5, 5), COMPASS_CENTRE);
    EXPECT_EQ(compass_zone(90, 0), COMPASS_OUTSIDE);
    EXPECT_EQ(compass_zone(0, 30), 6);
}

TEST(ParkPan, TypedWordsAreFoundAsTheirLastLetterIsTyped) {
    std::u32string typed;
    std::vector<std::string> found;
    // The word is matched against the end of the buffer, so the leading "ab" does not get in the
    // way of KZU.
    for (const char c : std::string("abkz")) EXPECT_FALSE(match_cheat_word(typed, static_cast<char32_t>(c)));
    EXPECT_EQ(match_cheat_word(typed, U'u'), "KZU");
    // Eleven more characters keep only the last ten.
    for (const char c : std::string("xxxxxxxxxxx")) (void)match_cheat_word(typed, static_cast<char32_t>(c));
    EXPECT_EQ(typed, U"XXXXXXXXXX");
    std::optional<std::string> last;
    // Ten letters fill the buffer exactly and push out every X. Since last is overwritten by each
    // letter, it holds the word only if the final letter completes it.
    for (const char c : std::string("DingoDingo")) last = match_cheat_word(typed, static_cast<char32_t>(c));
    EXPECT_EQ(last, "DINGODINGO");
    EXPECT_EQ(version_text(), "Verdale port, version 0.2.1");
}

// The buffer holds each character's upper-case form, which can be several
// characters or a plain capital from a letter outside a to z.
TEST(ParkPan, TypedCharactersAreKeptInTheirUpperCaseForm) {
    struct Row {
        std::u32string keys;
        std::u32string typed;
        std::optional<std::string> word;
    };
    const Row rows[] = {
        {U"ab\u00e9\u00ff", U"AB\u00c9\u0178", std::nullopt},
        {U"stra\u00dfe", U"STRASSE", std::nullopt},
        {U"qu\u0131ntaro", U"QUINTARO", "QUINTARO"},
        {U"fern\u017fwamp", U"FERNSWAMP", "FERNSWAMP"},
        {U"po\ufb06y", U"POSTY", "POSTY"},
        {U"xx\ufb00", U"XXFF", std::nullopt},
    };
    for (const Row& row : rows) {
        std::u32string typed;
        std::optional<std::string> last;
        for (const char32_t c : row.keys) last = match_cheat_word(typed, c);
        EXPECT_EQ(typed, row.typed);
        EXPECT_EQ(last, row.word);
    }
}

TEST(ParkLayout, PanelsKeepTheirOffsetsFromTheViewEdges) {
    // The right bar is 228 high and centred, so it starts at (1200 - 228) / 2 = 486 here and at
    // 126 in the small view. Its left edge stays 53 from the right side: 1867 and 587.
    const PanelLayout big = panel_layout({0, 0, 1920, 1200});
    EXPECT_EQ(big.right_buttons[0].x, 1867);
    EXPECT_EQ(big.right_buttons[0].y, 486);
    EXPECT_EQ(big.right_buttons[4].y, 486 + 4 * 46);
    EXPECT_EQ(big.category_buttons[0].y, 440);
    EXPECT_TRUE(same(big.compass, {1827, 8, 85, 85}));
    EXPECT_EQ(big.compass_centre_x, 1869);
    const PanelLayout small = panel_layout({0, 0, 640, 480});
    EXPECT_TRUE(same(small.date_panel, {8, 8, 99, 35}));
    EXPECT_TRUE(same(small.right_bar, {587, 126, 43, 228}));
    EXPECT_TRUE(same(small.strip_targets[1], {0, 80 + 46 + 14, 11, 15}));
    // The touch target reaches 6 further up and down than the plain one, 27 high instead of 15,
    // around the same middle.
    EXPECT_TRUE(same(small.touch_strip_targets[1], {0, 80 + 46 + 8, 11, 27}));
    EXPECT_TRUE(same(small.mail_icon, {10, 450, 20, 13}));
}

TEST(ParkLayout, CardTrayPagesAndSlots) {
    // Slots start at 63 and are 54 wide. A width of 640 leaves 577, room for ten whole cards, and
    // 1920 leaves 1857, room for 34. A view too narrow for one card still gets a page of one, so
    // the count does not reach zero.
    EXPECT_EQ(cards_per_page(640), 10u);
    EXPECT_EQ(cards_per_page(108), 1u);
    EXPECT_EQ(cards_per_page(50), 1u);
    EXPECT_EQ(cards_per_page(1920), 34u);
    const Rect view{0, 0, 640, 480};
    // Slots count from 0, so the third starts two card widths after 63; its top is 480 - 68 = 412.
    EXPECT_TRUE(same(tray_slot(view, 2), {63 + 108, 412, 54, 68}));
    EXPECT_TRUE(same(tray_left_arrow(view), {30, 416, 25, 30}));
    EXPECT_TRUE(same(tray_right_arrow(view), {30, 446, 25, 30}));
}

TEST(ParkLayout, ParkMapPopup) {
    // The map is centred across the view, (640 - 320) / 2 = 160, with the panel 5 outside it on
    // the left, top and right. The tabs start 5 below the map's end at 375 and stand 45 apart.
    const ParkMapLayout p = park_map_layout({0, 0, 640, 480});
    EXPECT_EQ(p.size, 320);
    EXPECT_EQ(p.map_x, 160);
    EXPECT_EQ(p.map_y, 55);
    EXPECT_TRUE(same(p.panel, {155, 50, 330, 381}));
    EXPECT_EQ(p.tabs[0].x, 162);
    EXPECT_EQ(p.tabs[0].y, 380);
    EXPECT_EQ(p.tabs[6].x, 162 + 270);
}

// Letters, digits, spaces, hyphens and underscores stay, and blanks at the ends are trimmed. In
// the second name the apostrophe and both UTF-8 bytes of the accented letter go, which leaves
// nothing, so "Ranger" stands in.
TEST(ParkExport, FileNamesKeepOnlyPlainCharactersOfTheRangersName) {
    EXPECT_EQ(export_file_name("Ann-Marie O'Neil", "Park View"), "Ann-Marie ONeil - Park View.png");
    EXPECT_EQ(export_file_name("'\xc3\xa9", "Park View"), "Ranger - Park View.png");
    EXPECT_EQ(export_file_name("  Jo_2  ", "Census"), "Jo_2 - Census.png");
}

TEST(ParkDispatch, SoundsForEventsEachOnceInOrder) {
    using namespace vale_sim;
    namespace sample = vale_test::sample;
    vale_game::common::GameContext ctx(vale_test::shared_sample_game().store, vale_game::Settings{});
    const Catalog& catalog = ctx.simulation.catalog();
    struct Case {
        const char* what;
        std::vector<GameEvent> events;
        std::vector<std::uint32_t> sounds;
    };
    // Sounds come in the order of the events that first call for them, not by number: Aliens
    // before GarbageDump gives 4002, then 4001. Repeats add nothing, and events without a sound,
    // such as a type the catalog does not know or a refusal without a type, are passed over.
    const Case cases[] = {
        {"two plants", {ev::Placed{1, sample::TREE_GROWN}, ev::Placed{2, sample::FIRST_FLOWER}}, {20023}},
        {"animal then facility", {ev::Placed{1, sample::FIRST_BIRD}, ev::Placed{2, sample::PATH}}, {20024, 20025}},
        {"removals", {ev::Removed{1, 1, RemovalCause::Net}, ev::Removed{1, 1, RemovalCause::Bulldozer},
                      ev::TerrainChanged{}, ev::Removed{1, 1, RemovalCause::Eaten}}, {20026, 20027}},
        {"refusals", {ev::Refused{sample::TREE_GROWN, RefusalReason::CantAfford},
                      ev::Refused{sample::TREE_GROWN, RefusalReason::Terrain}}, {20065}},
        {"refused facility and other reasons", {ev::Refused{sample::PATH, RefusalReason::CantAfford},
                      ev::Refused{sample::TREE_GROWN, RefusalReason::Occupied}, ev::Refused{std::nullopt, RefusalReason::Terrain}}, {}},
        {"unknown type", {ev::Placed{1, 60000}, ev::Refused{60000, RefusalReason::CantAfford}}, {}},
        {"words", {ev::Cheat{"FERNSWAMP"}, ev::Cheat{"DINGODINGO"}, ev::Cheat{"KZU"}}, {4003, 20061}},
        {"disasters", {ev::DisasterStarted{DisasterKind::Aliens}, ev::DisasterStarted{DisasterKind::GarbageDump},
                       ev::DisasterStarted{DisasterKind::Aliens}}, {4002, 4001}},
    };
    for (const Case& c : cases) EXPECT_EQ(sounds_for_events(c.events, catalog), c.sounds) << c.what;
    // This function picks out disasters alone: the Placed event adds no sound, and the second Fire
    // does not repeat 4000.
    EXPECT_EQ(disaster_sounds({ev::DisasterStarted{DisasterKind::Fire}, ev::Placed{1, 1},
                               ev::DisasterStarted{DisasterKind::Kudzu}, ev::DisasterStarted{DisasterKind::Fire}}),
              (std::vector<std::uint32_t>{4000, 4003}));
}
