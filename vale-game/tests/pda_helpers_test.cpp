// The computer's rules that need no game: the scrolling list's presses, drags,
// thumb and held-arrow repeat; the census order and markers; the checklist's
// order; the graph scale, labels and line; the draws of the identification
// target and the song cards; which letters ask a question; where an
// identification link leads; and the climate chart's bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "vale_game/pda/graphs.hpp"
#include "vale_game/pda/identify.hpp"
#include "vale_game/pda/list.hpp"
#include "vale_game/pda/list_pages.hpp"
#include "vale_game/pda/song.hpp"
#include "vale_game/common/services.hpp"

using namespace vale_game::pda;

namespace {

// A list of the Email inbox's size: 282 high with 13-pixel rows shows 21.
ScrollList inbox(std::uint64_t rows) {
    ScrollList l = ScrollList::make({83, 90, 475, 282}, 335, 336, 334, 197, 198, 243, true, 0, 13);
    l.reset(rows);
    return l;
}

SpeciesEntry entry(std::string name, std::uint8_t category, std::uint32_t history = 1, bool identified = false) {
    SpeciesEntry e;
    e.name = std::move(name);
    e.category = category;
    e.history = history;
    e.available = true;
    e.identified = identified;
    return e;
}

std::vector<std::string> names(const std::vector<SpeciesEntry>& v) {
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back(e.name);
    return out;
}

}  // namespace

TEST(PdaList, GeometryOfAnOverflowingList) {
    ScrollList l = inbox(30);
    EXPECT_EQ(l.visible(), 21u);
    EXPECT_EQ(l.max_first(), 9u);
    EXPECT_EQ(l.thumb_y(), 90 + 18);
    l.first = 9;
    EXPECT_EQ(l.thumb_y(), 90 + 246);
    // A first row beyond the signed range counts as 0.
    l.first = std::uint64_t{1} << 31;
    EXPECT_EQ(l.thumb_y(), 90 + 18);
}

TEST(PdaList, AListThatFitsDoesNotScroll) {
    ScrollList l = ScrollList::make({0, 0, 100, 130}, 1, 2, 3, 0, 0, 0, false, 0, 13);
    l.reset(10);
    EXPECT_EQ(l.press_at(95, 60, 0, false, false).code, ListPressCode::Consumed);
    EXPECT_FALSE(l.thumb_drag);
    EXPECT_EQ(l.first, 0u);
    l.scroll(3);
    EXPECT_EQ(l.first, 0u);
    // Rows answer at once when all fit, whoever asks; past the last row nothing.
    EXPECT_EQ(l.press_at(10, 27, 0, false, false).code, ListPressCode::Row);
    EXPECT_EQ(l.press_at(10, 27, 0, false, false).row, 2u);
    EXPECT_EQ(l.press_at(81, 27, 0, false, false).code, ListPressCode::Missed);  // the column x + width − 19
    l.reset(3);
    EXPECT_EQ(l.press_at(10, 60, 0, false, true).code, ListPressCode::Missed);
    EXPECT_EQ(l.press_at(100, 60, 0, false, true).code, ListPressCode::Missed);
}

TEST(PdaList, TrackAndThumbPresses) {
    ScrollList l = inbox(30);
    const std::int32_t column = 83 + 475 - 5;
    // Below the thumb: one row down; on it: a thumb drag; above it: one row up.
    EXPECT_EQ(l.press_at(column, 300, 0, false, true).code, ListPressCode::Consumed);
    EXPECT_EQ(l.first, 1u);
    const std::int32_t t = l.thumb_y();
    l.press_at(column, t + 4, 0, false, true);
    ASSERT_TRUE(l.thumb_drag);
    EXPECT_EQ(l.thumb_grab, 4);
    l.drag(90 + 246 + 4);
    EXPECT_EQ(l.first, 9u);
    l.drag(-500);
    EXPECT_EQ(l.first, 0u);
    l.end_press();
    l.first = 5;
    l.press_at(column, l.thumb_y() - 1, 0, false, true);
    EXPECT_EQ(l.first, 4u);
    // A list too low for a thumb drag goes back to the top.
    ScrollList low = ScrollList::make({0, 0, 100, 54}, 1, 2, 3, 0, 0, 0, false, 0, 13);
    low.reset(10);
    low.first = 3;
    low.thumb_drag = true;
    low.drag(20);
    EXPECT_EQ(low.first, 0u);
}

TEST(PdaList, HeldArrowRepeats) {
    struct Case {
        std::uint64_t press_at;
        // The time of every step from the press on, and the first row after it.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    };
    const Case cases[] = {
        // One row at once; boundaries 1125..1625 count 1 to 5; 1750 and 1875 move.
        {1000, {{1025, 1}, {1125, 1}, {1625, 1}, {1725, 1}, {1750, 2}, {1875, 3}, {1900, 3}}},
        // 1125 is 25 ms after the press and is skipped: counting starts at 1250.
        {1100, {{1125, 1}, {1750, 1}, {1875, 2}}},
        // A step of many boundaries at once counts each of them.
        {1000, {{2000, 4}}},
    };
    for (const auto& c : cases) {
        ScrollList l = inbox(30);
        l.press_at(83 + 475 - 5, 90 + 282 - 5, c.press_at, false, true);
        EXPECT_EQ(l.first, 1u);
        for (const auto& [now, first] : c.steps) {
            l.repeat(now);
            EXPECT_EQ(l.first, first) << "press " << c.press_at << " at " << now;
        }
        l.end_press();
        l.repeat(5000);
        EXPECT_EQ(l.first, c.steps.back().second);
    }
    // The up arrow at the top stays at 0.
    ScrollList l = inbox(30);
    l.press_at(83 + 475 - 5, 95, 0, false, true);
    l.repeat(2000);
    EXPECT_EQ(l.first, 0u);
}

TEST(PdaList, PressesOnRowsAndDragScrolling) {
    // Desktop with rows chosen on press: the row answers at once.
    ScrollList l = inbox(30);
    l.first = 2;
    EXPECT_EQ(l.press_at(100, 90 + 13 * 3 + 1, 0, false, true).row, 5u);
    // Without choosing, the press is only recorded and may become a drag.
    ListPress p = l.press_at(100, 200, 0, false, false);
    EXPECT_EQ(p.code, ListPressCode::Consumed);
    EXPECT_EQ(l.press, PRESS_NO_ROW);
    l.drag(193);  // 7 pixels never scroll
    EXPECT_EQ(l.first, 2u);
    EXPECT_FALSE(l.dragging);
    l.drag(192);  // 8 pixels: no whole row yet, but the drag has started
    EXPECT_TRUE(l.dragging);
    EXPECT_EQ(l.drag_rest, 8);
    l.drag(180);  // 8 + 12 = 20: one row, 7 left
    EXPECT_EQ(l.first, 3u);
    EXPECT_EQ(l.drag_rest, 7);
    l.drag(220);  // 7 − 40 = −33: two rows back, −7 left
    EXPECT_EQ(l.first, 1u);
    EXPECT_EQ(l.drag_rest, -7);
    l.end_press();
    EXPECT_EQ(l.press, PRESS_NONE);
    l.drag(0);
    EXPECT_EQ(l.first, 1u);
    // A finger on an overflowing list: the row is kept for the release.
    ScrollList touch = inbox(30);
    touch.press_at(100, 90 + 13 * 4 + 2, 0, true, true);
    EXPECT_EQ(touch.press, PRESS_ROW);
    EXPECT_EQ(touch.press_row, 4u);
    // In touch mode the column is widened by 10 and a track press grabs the thumb's middle.
    touch.end_press();
    touch.press_at(83 + 475 - 25, 250, 0, true, true);
    EXPECT_TRUE(touch.thumb_drag);
    EXPECT_EQ(touch.thumb_grab, 9);
}

TEST(PdaList, WheelKeepsTheFirstRowInRange) {
    ScrollList l = inbox(30);
    l.scroll(4);
    EXPECT_EQ(l.first, 4u);
    l.scroll(100);
    EXPECT_EQ(l.first, 9u);
    l.scroll(-3);
    EXPECT_EQ(l.first, 6u);
    l.scroll(-100);
    EXPECT_EQ(l.first, 0u);
    l.scroll(INT64_MAX);
    EXPECT_EQ(l.first, 9u);
}

TEST(PdaCensus, OrderFollowsItsPassesLiterally) {
    std::vector<SpeciesEntry> v = {entry("A", 0, 5), entry("B", 0, 9), entry("C", 0, 9), entry("D", 0, 2)};
    census_order(v);
    EXPECT_EQ(names(v), (std::vector<std::string>{"B", "C", "A", "D"}));
    // Equal histories: not a stable sort. 3, 1, 3 → the first 3 stays, the 1
    // moves behind the second 3.
    std::vector<SpeciesEntry> w = {entry("P", 0, 1), entry("Q", 0, 3), entry("R", 0, 3), entry("S", 0, 1)};
    census_order(w);
    EXPECT_EQ(names(w), (std::vector<std::string>{"Q", "R", "S", "P"}));
    // Any list ends ordered, largest first, with the same entries.
    std::mt19937 gen(3);
    for (int round = 0; round < 200; ++round) {
        std::vector<SpeciesEntry> r;
        const int n = static_cast<int>(gen() % 12);
        for (int i = 0; i < n; ++i) r.push_back(entry(std::to_string(i), 0, gen() % 5));
        auto before = names(r);
        census_order(r);
        EXPECT_TRUE(std::is_sorted(r.begin(), r.end(), [](auto& a, auto& b) { return a.history > b.history; }));
        auto after = names(r);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
    }
}

TEST(PdaCensus, RowsAndMarkers) {
    struct Case {
        std::uint32_t population;
        std::uint8_t max_health;
        float total, bitten, starved;
        CensusRow row;
    };
    const Case cases[] = {
        // 100 > (30 / 3) × 9; 20 / 100 is 0.2: overeaten; 19 / 100 is not starving.
        {9, 30, 100, 20, 19, {"Elk (4)", true, true, false}},
        {9, 30, 100, 0, 20, {"Elk (4)", true, false, true}},
        // Exactly the limit, (30 / 3) × 10, is not above it; nor is a species with no one left.
        {10, 30, 100, 50, 50, {"Elk (4)", false, false, false}},
        {10, 32, 101, 50, 50, {"Elk (4)", true, true, true}},
        {0, 30, 1000, 500, 500, {"Elk (4)", false, false, false}},
    };
    for (const auto& c : cases) {
        SpeciesEntry e = entry("Elk", 4, 4);
        e.population = c.population;
        e.max_health = c.max_health;
        e.tally_total = c.total;
        e.tally_bitten = c.bitten;
        e.tally_starved = c.starved;
        EXPECT_EQ(census_row(e), c.row) << c.population << " " << c.total;
    }
    // Plants and animals apart; people stuff, unavailable and absent species left out.
    std::vector<SpeciesEntry> all = {entry("Oak", 0, 3), entry("Bench", 3, 9), entry("Fox", 4, 8), entry("Fern", 1, 0),
                                     entry("Wren", 5, 9)};
    all.push_back(entry("Ghost", 6, 5));
    all.back().available = false;
    const auto rows = census_rows(all);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0][0].text, "Oak (3)");
    ASSERT_EQ(rows[1].size(), 2u);
    EXPECT_EQ(rows[1][0].text, "Wren (9)");
    EXPECT_EQ(rows[1][1].text, "Fox (8)");
}

TEST(PdaChecklist, IdentifiedFirstThenByName) {
    std::vector<SpeciesEntry> all = {
        entry("Willow (weeping)", 0, 1),  entry("Aspen", 0, 1),       entry("Zinnia", 2, 0, true),
        entry("Birch", 0, 0),             entry("Wolf", 4, 1),        entry("Badger (old)", 4, 1, true),
        entry("Bench", 3, 1, true),
    };
    const auto rows = checklist_rows(all);
    // The plant note in parentheses is cut, the space before it stays; Birch
    // was never seen; the identified Zinnia leads.
    EXPECT_EQ(rows[0], (std::vector<ChecklistRow>{{"Zinnia", true}, {"Aspen", false}, {"Willow ", false}}));
    EXPECT_EQ(rows[1], (std::vector<ChecklistRow>{{"Badger (old)", true}, {"Wolf", false}}));
}

TEST(PdaGraphs, ScaleLabelsAndPoints) {
    struct Case {
        std::uint64_t largest;
        std::uint64_t top;
    };
    const Case cases[] = {{0, 10}, {10, 10}, {37, 40}, {100, 100}, {101, 200}, {250, 300},
                          {1000, 1000}, {1001, 2000}, {5000, 5000}, {4294967295u, 4294968000u}};
    for (const auto& c : cases) {
        EXPECT_EQ(graph_scale(c.largest).top, c.top) << c.largest;
        EXPECT_EQ(graph_scale(c.largest).step, c.top / 5) << c.largest;
    }
    EXPECT_EQ(value_labels(graph_scale(0)), (std::array<std::string, 6>{"0", "2", "4", "6", "8", "10"}));
    EXPECT_EQ(value_labels(graph_scale(101)), (std::array<std::string, 6>{"0", "40", "80", "120", "160", "200"}));
    EXPECT_EQ(value_labels(graph_scale(4294967295u)),
              (std::array<std::string, 6>{"0", "858993600", "1717987200", "2576980800", "3435974400", "4294968000"}));
    EXPECT_EQ(time_labels(0), (std::array<std::string, 6>{"12 Mo.|ago", "9", "7", "5", "3", "Now"}));
    EXPECT_EQ(time_labels(3), (std::array<std::string, 6>{"50 Yrs.|ago", "40", "30", "20", "10", "Now"}));
    EXPECT_EQ(time_labels(1), (std::array<std::string, 6>{"5 Yrs.|ago", "4", "3", "2", "1", "Now"}));
    EXPECT_EQ(graph_point_x(0), 523);
    EXPECT_EQ(graph_point_x(1), 518);
    EXPECT_EQ(graph_point_x(49), 270);
    EXPECT_EQ(graph_point_y(0, 10), 327);
    EXPECT_EQ(graph_point_y(10, 10), 133);
    EXPECT_EQ(graph_point_y(5, 10), 230);
    EXPECT_EQ(graph_point_y(4294967295u, 4294968000u), 134);
    // A top of 0 counts as 1; a value far above it is drawn at the top edge.
    EXPECT_EQ(graph_point_y(4294967295u, 0), 133);
}

TEST(PdaGraphs, LinePixels) {
    using P = std::array<std::int32_t, 2>;
    EXPECT_EQ(line_pixels(3, 3, 3, 3), (std::vector<P>{{3, 3}}));
    EXPECT_EQ(line_pixels(0, 0, 3, 1), (std::vector<P>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(line_pixels(5, 0, 4, 3), (std::vector<P>{{5, 0}, {5, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(line_pixels(2, 2, 0, 0), (std::vector<P>{{2, 2}, {1, 1}, {0, 0}}));
    EXPECT_EQ(line_pixels(0, 5, 4, 5).size(), 5u);
}

TEST(PdaIdentify, TargetIsDrawnWithoutReplacement) {
    // Entries 1..4 are types 1..4; only type 3 suits category 4 (birds).
    std::vector<SpeciesEntry> species = {entry("a", 5, 1, true), entry("b", 4, 1), entry("c", 5, 2), entry("d", 5, 0)};
    std::uint32_t rng = 0x1234;
    std::uint32_t copy = rng;
    EXPECT_EQ(pick_identify_target(rng, species, 4), std::optional<ObjectType>(3));
    // The draws taken: one first draw and one after every number taken out
    // while any is left, up to and including the number accepted.
    std::vector<std::uint32_t> left = {1, 2, 3, 4};
    std::size_t d = vale_game::common::next_ui_random(copy) % 4;
    while (true) {
        const auto t = left[d];
        left[d] = left.back();
        left.pop_back();
        if (!left.empty()) d = vale_game::common::next_ui_random(copy) % left.size();
        if (t == 3) break;
    }
    EXPECT_EQ(rng, copy);
    // None of the category: every number is drawn and nothing found.
    std::uint32_t none = 7;
    EXPECT_EQ(pick_identify_target(none, species, 0), std::nullopt);
    std::uint32_t counted = 7;
    for (int i = 0; i < 4; ++i) (void)vale_game::common::next_ui_random(counted);
    EXPECT_EQ(none, counted);
    std::uint32_t empty = 7;
    EXPECT_EQ(pick_identify_target(empty, {}, 0), std::nullopt);
    EXPECT_EQ(empty, 7u);
}

TEST(PdaIdentify, LinksLeadBackAlongThePath) {
    struct Case {
        std::int64_t level;
        const char* path;
        const char* target;
    };
    const Case cases[] = {
        {1, "0110", ""},    {2, "0110", "0"},   {4, "0110", "011"}, {5, "0110", "0110"},
        // Beyond the path: held to its length, never padded.
        {9, "0110", "0110"}, {2147483647, "01", "01"},
        // Negative after conversion: the root.
        {-5, "0110", ""}, {static_cast<std::int32_t>(0x80000001u), "0110", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(link_target_path(c.path, c.level), c.target) << c.level;
}

TEST(PdaSong, CandidatesAreBirdsWithSongsNotYetUsed) {
    std::vector<SpeciesEntry> species;
    for (int i = 0; i < 6; ++i) {
        species.push_back(entry("x", i < 5 ? 5 : 4));
        species.back().has_song = i != 1;
    }
    // Type 2 has no song; type 6 is a mammal; 3 was an answer; 4 is on a card.
    const std::vector<SongCandidate> cards = {{true, 4}, {false, 5}};
    const std::vector<ObjectType> used = {3};
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        std::uint32_t rng = seed;
        const auto t = pick_song_candidate(rng, species, cards, used);
        ASSERT_TRUE(t.has_value());
        EXPECT_TRUE(*t == 1 || *t == 5) << *t;
    }
    std::uint32_t rng = 1;
    EXPECT_EQ(pick_song_candidate(rng, species, {{true, 1}, {true, 4}, {true, 5}}, used), std::nullopt);
}

TEST(PdaSong, ScoringOfATurn) {
    std::vector<SpeciesEntry> species;
    for (int i = 0; i < 8; ++i) {
        species.push_back(entry("bird", 5));
        species.back().has_song = true;
    }
    NameThatSong game = NameThatSong::open();
    std::uint32_t rng = 99;
    game.start_round(1, 0, rng, species);
    EXPECT_EQ(game.candidates.size(), 3u);
    EXPECT_EQ(game.max_score, 6u);
    std::vector<ObjectType> types;
    for (const auto& c : game.candidates) {
        EXPECT_TRUE(c.valid);
        types.push_back(c.object_type);
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(std::unique(types.begin(), types.end()), types.end());
    game.difficulty = 1;
    game.start_round(2, 1, rng, species);
    EXPECT_EQ(game.candidates.size(), 5u);
    EXPECT_EQ(game.max_score, 10u);
    EXPECT_EQ(game.round, 2u);
    EXPECT_EQ(game.player, 1);
    EXPECT_EQ(game.winner_text(), "You tied!");
    game.scores = {3, 7};
    EXPECT_EQ(game.winner_text(), "Congratulations Player 2--|you won!");
    game.scores = {8, 7};
    EXPECT_EQ(game.winner_text(), "Congratulations Player 1--|you won!");
}

TEST(PdaEmail, WhichLettersAskAQuestion) {
    for (std::uint16_t kind = 0; kind < 120; ++kind) {
        const bool asks = kind <= 8 || kind == 36 || kind == 38 || kind == 39 || kind == 41 || kind == 42 ||
                          kind == 44 || kind == 63 || kind == 72;
        EXPECT_EQ(mail_asks_question(kind), asks) << kind;
    }
    EXPECT_FALSE(mail_asks_question(37));
    EXPECT_FALSE(mail_asks_question(65535));
}

TEST(PdaText, NamesAreCutByCharacters) {
    EXPECT_EQ(first_characters("Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e de luxe", 20), "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e de");
    EXPECT_EQ(first_characters("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
    EXPECT_EQ(first_characters("short", 20), "short");
    EXPECT_EQ(first_characters("", 3), "");
    EXPECT_EQ(with_line_breaks("one\n\ntwo"), "one||two");
}
