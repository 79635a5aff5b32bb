// The game's screens decide alike whether their steps run between the
// player's inputs or only after a burst of them, as after a stall: the runs
// written by hand reach what they aim at, and every run the fuzz harness kept
// plays alike at both paces.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/screen_paces.hpp"
#include "vale_base/fs.hpp"

using namespace vale_test_paces;

namespace {

const vale_test_paces::Run& hand_written(std::string_view what) {
    static const auto runs = hand_written_runs();
    for (const auto& [name, run] : runs) {
        if (name == what) return run;
    }
    ADD_FAILURE() << "no run " << what;
    static const vale_test_paces::Run none;
    return none;
}

// Every run kept below the folder, by file name.
std::vector<std::pair<std::string, vale_test_paces::Run>> kept_runs(const std::filesystem::path& dir) {
    std::vector<std::pair<std::string, vale_test_paces::Run>> runs;
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
        auto bytes = vale_base::fs::read_file(file.path());
        EXPECT_TRUE(bytes.has_value()) << file.path();
        if (bytes) runs.emplace_back(file.path().filename().string(), run_of(bytes->data(), bytes->size()));
    }
    return runs;
}

// Each written by hand aims only at controls its screen shows, so that its
// bytes, the fuzzer's seed, name each among them.
void expect_alike(const std::vector<std::pair<std::string, vale_test_paces::Run>>& runs, bool aimed_at_shown) {
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        const Verdict verdict = play_both(run);
        EXPECT_TRUE(verdict.differences.empty()) << verdict.report;
        if (aimed_at_shown) {
            EXPECT_EQ(verdict.aimed_off, std::vector<std::string>{});
        }
    }
}

// Two outcomes that differ, or not, as each case says.
struct Compared {
    const char* what;
    Outcome slow, after_stall;
    bool differs;
};
void expect_compared(const std::vector<Compared>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(!differences(c.slow, c.after_stall).empty(), c.differs);
    }
}

}  // namespace

// The acts land on the controls they name: each run reaches its screen and
// decides there what it means to, slowly.
TEST(ScreenPaces, HandWrittenRunsReachWhatTheyAimAt) {
    {
        SCOPED_TRACE("the title menu's second row opens the second newest park");
        const Outcome o = play(hand_written("a saved park chosen on the title menu"), Pace::Slowly);
        EXPECT_EQ(o.screen, "park");
        EXPECT_EQ(o.park_ranger, "Bea");
    }
    {
        SCOPED_TRACE("a double click in the park's Open dialog loads that park");
        const Outcome o = play(hand_written("a park opened by a double click in the park's Open dialog"), Pace::Slowly);
        EXPECT_EQ(o.screen, "park");
        EXPECT_FALSE(o.dialog_open);
        EXPECT_EQ(o.park_ranger, "Cy");
    }
    {
        SCOPED_TRACE("a row clicked, then Cancel a second later");
        const Outcome o = play(hand_written("a row chosen in the park's Open dialog, then cancelled"), Pace::Slowly);
        EXPECT_FALSE(o.dialog_open);
        EXPECT_EQ(o.park_ranger, "Dee");
    }
    {
        SCOPED_TRACE("a new park through the name, location and map choice");
        const Outcome o = play(hand_written("a new park named and started"), Pace::Slowly);
        EXPECT_EQ(o.screen, "park");
        EXPECT_EQ(o.park_ranger, "Ranger a");
        EXPECT_EQ(o.difficulty, 2);
        EXPECT_EQ(o.tool, 0);
    }
    {
        SCOPED_TRACE("saved under a typed name, then over the first row after a Yes");
        const Outcome o = play(hand_written("the park saved under a typed name, and again over it"), Pace::Slowly);
        EXPECT_FALSE(o.dialog_open);
        EXPECT_EQ(o.map.files.size(), 4u);
        EXPECT_EQ(o.message, "Your park was saved as ada.vpk.");
    }
    {
        SCOPED_TRACE("a tool and cards placed on the map");
        const Outcome o = play(hand_written("cards of a category placed"), Pace::Slowly);
        ASSERT_TRUE(o.tray.has_value());
        const Outcome before = play({Start::Park, {}}, Pace::Slowly);
        EXPECT_GT(o.map.objects.size(), before.map.objects.size());
        EXPECT_LT(o.map.money, before.map.money);
    }
    {
        SCOPED_TRACE("the computer's pages");
        const Outcome o = play(hand_written("the computer's pages"), Pace::Slowly);
        EXPECT_EQ(o.popup, 0);
    }
    // The overlay's windows answer as in the game's window loop.
    {
        SCOPED_TRACE("the touch game menu's switches and the settings");
        const Outcome o = play(hand_written("the touch game menu, the settings and the picker"), Pace::Slowly);
        EXPECT_TRUE(o.fit);
        EXPECT_EQ(o.switches, "sound off, background off, advisor off, disasters on");
        EXPECT_FALSE(o.touch_menu_open);
        EXPECT_FALSE(o.settings_open);
    }
    {
        SCOPED_TRACE("the touch name editor");
        const Outcome o = play(hand_written("the touch name editor typed in and closed"), Pace::Slowly);
        EXPECT_EQ(o.ranger_name, "y");
        EXPECT_FALSE(o.name_editor_open);
    }
    {
        SCOPED_TRACE("the touch picker's delete refused");
        const Outcome o = play(hand_written("the touch picker's delete asked and refused"), Pace::Slowly);
        EXPECT_EQ(o.map.files.size(), 3u);
        EXPECT_EQ(o.picker, "");
    }
    // Captions put up to go by the player's times.
    {
        SCOPED_TRACE("a long press's caption after a stall that outlasts it");
        const Outcome o =
            play(hand_written("a long press's caption in a stall that outlasts it, then Escape"), Pace::AfterStall);
        EXPECT_EQ(o.captions, std::vector<std::string>{"Birds"});
    }
    {
        SCOPED_TRACE("captions up as the window is minimised");
        const Outcome o =
            play(hand_written("a long press's caption and a card's, each with the window minimised and restored"),
                 Pace::Slowly);
        EXPECT_EQ(o.captions.size(), 2u);
    }
    {
        SCOPED_TRACE("a drag after a flood of moves in a stall plants along its path");
        const Outcome before = play({Start::TouchPark, {}}, Pace::Slowly);
        const Outcome o =
            play(hand_written("trees dragged over the map after a flood of moves in a stall"), Pace::AfterStall);
        EXPECT_GE(o.map.objects.size(), before.map.objects.size() + 3);
    }
    {
        SCOPED_TRACE("a finger held through a stall that outlasts its caption shows none after it");
        const auto& run = hand_written("a tool held through a stall with no input, then a tap");
        EXPECT_EQ(play(run, Pace::AfterStall).captions, std::vector<std::string>{});
        EXPECT_EQ(play(run, Pace::Slowly).captions, (std::vector<std::string>{"Net", "Birds"}));
    }
    // Each question is asked, takes no answer within its half second, and
    // is refused once seen: asked again, it is still there to refuse.
    const struct {
        const char* run;
        std::size_t asked;
    } questions[]{
        {"the park's questions answered at once, then refused", 3},
        {"the save dialog's overwrite question answered at once, then refused", 2},
        {"the touch picker's overwrite question answered at once, then refused", 2},
        {"the touch picker's delete question answered at once, then refused", 2},
        {"the touch confirmation answered at once, then refused", 2},
        {"the window's close request under the save dialog and the settings, then Escape and N at once", 2},
        {"the window's close request under the touch settings and picker, then Escape and No at once", 2},
        // Drawn again after a restore, or alone, or in its touch form: the
        // half second starts again, and the answer once seen refuses.
        {"the exit question restored and drawn again, then Y twice within its half second and N once seen", 1},
        {"the touch exit restored and drawn again, then No twice within its half second and once seen", 1},
        {"a new park's question drawn again by the window system, then Escape at once and N once seen", 1},
        {"the exit question asked on the desktop, a swipe that turns the game to touch mode, then No", 1},
        // No, Escape and the way out lose nothing.
        {"the exit, new park and overwrite questions refused by N, Escape and No once seen", 4},
        {"the touch new park refused by Escape and the touch exit by No once seen", 2},
    };
    std::optional<std::vector<std::pair<std::string, std::uint64_t>>> saved;
    for (const auto& q : questions) {
        SCOPED_TRACE(q.run);
        const Outcome o = play(hand_written(q.run), Pace::Slowly);
        EXPECT_EQ(o.questions.size(), q.asked);
        // Nothing saved over or deleted: the three saved parks as they were.
        EXPECT_EQ(o.map.files.size(), 3u);
        if (!saved) saved = o.map.files;
        EXPECT_EQ(o.map.files, *saved);
        EXPECT_FALSE(o.quit);
        EXPECT_TRUE(o.broken.empty());
    }
    {
        SCOPED_TRACE("Return held saves over nothing and gives up nothing; pressed afresh, it saves over the park");
        const auto run = hand_written(
            "Return held on the save dialog's overwrite question, then pressed afresh, and held on a new park's "
            "question");
        const Outcome o = play(run, Pace::Slowly);
        EXPECT_EQ(o.questions.size(), 2u);
        EXPECT_EQ(o.park_ranger, "Dee");
        EXPECT_EQ(o.map.files.size(), 3u);
        // The first row's park saved over.
        EXPECT_NE(o.map.files, *saved);
        EXPECT_TRUE(o.broken.empty());
    }
}

// The runs written by hand, the fuzzer's seeds, and each run the fuzzer
// kept: slowly and after a stall alike.
TEST(ScreenPaces, RunsWrittenByHandPlayAlikeAtBothPaces) { expect_alike(hand_written_runs(), true); }
TEST(ScreenPaces, KeptRunsPlayAlikeAtBothPaces) {
    expect_alike(kept_runs(VALE_GAME_FUZZ_DIR "/regressions/screen_paces"), false);
}

// A run's bytes name the same acts once read back: the start, where the
// clock wraps, each act and its controls, one named by its index after its
// mark; bytes past the last whole act and acts past the most a run plays
// are dropped.
TEST(ScreenPaces, RunsReadBackFromTheirBytes) {
    const auto read = [](const std::vector<std::uint8_t>& bytes) { return run_of(bytes.data(), bytes.size()); };
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        const vale_test_paces::Run run = random_run(seed, 20);
        EXPECT_EQ(read(bytes_of(run)), run);
    }
    const auto act = [](Act a) { return static_cast<std::uint8_t>(a); };
    const vale_test_paces::Run indexed{Start::Park, {{Act::Drag, 3, 200, false, true}}, 1234, true};
    EXPECT_EQ(bytes_of(indexed), (std::vector<std::uint8_t>{1, 12, 34, act(Act::Drag), 3, INDEX_BYTE, 200}));
    EXPECT_EQ(read(bytes_of(indexed)), indexed);
    EXPECT_EQ(read({1, 0, 0, act(Act::Escape), act(Act::Drag), 3}),
              (vale_test_paces::Run{Start::Park, {{Act::Escape, 0, 0}}, 0, true}));
    EXPECT_EQ(read({2, 1, 1, act(Act::Click), INDEX_BYTE}), (vale_test_paces::Run{Start::TouchTitleMenu, {}, 101, true}));
    std::vector<std::uint8_t> long_run(3 + 2 * MAX_STEPS + 10, act(Act::Wait));
    EXPECT_EQ(read(long_run).steps.size(), MAX_STEPS);
}

// A byte chooses among the controls shown on top, then the points anywhere,
// then the controls of the screen under the windows on top; where nothing
// is on top, its first bytes choose points anywhere.
TEST(ScreenPaces, AByteChoosesAmongTheControlsShown) {
    const Shown shown{{5, 9}, {1, 2, 3}, {7}};
    const struct {
        std::uint8_t byte, target;
    } chosen[]{{0, 5}, {3, 9}, {ANYWHERE_BYTE, 1}, {ANYWHERE_BYTE + 4, 2}, {UNDER_BYTE, 7}, {UNDER_BYTE + 5, 7}};
    for (const auto& c : chosen) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(target_of(shown, c.byte), c.target);
    }
    EXPECT_EQ(byte_of(shown, 9), std::optional<std::uint8_t>(1));
    EXPECT_EQ(byte_of(shown, 3), std::optional<std::uint8_t>(ANYWHERE_BYTE + 2));
    EXPECT_EQ(byte_of(shown, 7), std::optional<std::uint8_t>(UNDER_BYTE));
    EXPECT_EQ(byte_of(shown, 42), std::nullopt);
    EXPECT_EQ(target_of(Shown{{}, {1, 2, 3}, {}}, 1), 2);
}

// Two clicks a second apart only select the row, however the steps ran
// between them; a real double click opens it.
TEST(ScreenPaces, TwoClicksASecondApartOnASavedParkOnlySelectIt) {
    const auto row = target_named("open:row1");
    const vale_test_paces::Run run{
        Start::Park,
        {{Act::Click, target_named("menu:Open..."), 0}, {Act::Click, row, 0}, {Act::Wait, 0, 0}, {Act::Click, row, 0}}};
    for (const Pace pace : {Pace::Slowly, Pace::AfterStall}) {
        SCOPED_TRACE(pace == Pace::Slowly ? "slowly" : "after a stall");
        const Outcome o = play(run, pace);
        EXPECT_TRUE(o.dialog_open);
        EXPECT_EQ(o.dialog_row, std::optional<std::size_t>(1));
        EXPECT_EQ(o.park_ranger, "Dee");
    }
    // A real double click opens it at either pace.
    const vale_test_paces::Run twice{Start::Park,
                                     {{Act::Click, target_named("menu:Open..."), 0}, {Act::DoubleClick, row, 0}}};
    EXPECT_EQ(play(twice, Pace::AfterStall).park_ranger, "Bea");
    EXPECT_EQ(play(twice, Pace::Slowly).park_ranger, "Bea");
}

// What the map gave is compared at each input of the player's both paces
// heard, passing over one only one heard, up to the first where the view
// stood elsewhere, and at the end only where it never did.
TEST(ScreenPaces, WhatTheMapGaveIsComparedUpToTheFirstInputWhereTheViewStoodElsewhere) {
    const MapGiven before{10000, {}, {{"ada.vpk", 1}}};
    const MapGiven placed{9900, {{7, 3, 12, 40}}, {{"ada.vpk", 1}}};
    const MapGiven saved{9900, {{7, 3, 12, 40}}, {{"ada.vpk", 2}}};
    const std::pair<std::int32_t, std::int32_t> here{0, 0}, elsewhere{0, 16};
    const auto outcome = [](std::vector<Outcome::Heard> heard, MapGiven end) {
        Outcome o;
        o.heard = std::move(heard);
        o.map = std::move(end);
        return o;
    };
    expect_compared({
        {"placed otherwise before the view moved",
         outcome({{100, here, before}, {200, here, placed}, {300, here, saved}}, saved),
         outcome({{100, here, before}, {200, here, before}, {300, elsewhere, saved}}, saved), true},
        {"placed otherwise once the view stood elsewhere",
         outcome({{100, here, before}, {200, here, placed}, {300, here, placed}}, saved),
         outcome({{100, here, before}, {200, elsewhere, before}, {300, elsewhere, before}}, before), false},
        {"saved otherwise after the last input, the view never elsewhere",
         outcome({{100, here, before}, {200, here, placed}}, saved),
         outcome({{100, here, before}, {200, here, placed}}, placed), true},
        {"an input one pace heard alone, then placed otherwise",
         outcome({{100, here, before}, {150, here, before}, {200, here, placed}}, placed),
         outcome({{100, here, before}, {200, here, saved}}, saved), true},
        {"an input one pace heard alone, then alike to the end",
         outcome({{100, here, before}, {150, here, before}, {200, here, placed}}, placed),
         outcome({{100, here, before}, {200, here, placed}}, placed), false},
    });
}

// A caption one pace put up and took down within one input showed in no
// picture: the other pace may rightly show it for a while, and that is left
// out of the comparison, as is one whose time the other's stall outlasted;
// one that showed at one pace only is not.
TEST(ScreenPaces, ACaptionShownOnlyWithinOneInputIsLeftOutOfTheComparison) {
    const auto outcome = [](std::vector<std::string> shown, std::vector<std::string> fleeting) {
        Outcome o;
        o.captions = std::move(shown);
        o.fleeting_captions = std::move(fleeting);
        return o;
    };
    expect_compared({
        {"shown by the steps, and within one input after a stall", outcome({"Shrubs", "Elm"}, {}),
         outcome({"Shrubs"}, {"Elm"}), false},
        {"shown by the steps, and not at all after a stall", outcome({"Shrubs", "Elm"}, {}), outcome({"Shrubs"}, {}),
         true},
        {"the same put up again between two others", outcome({"Elm", "Oak", "Elm"}, {}),
         outcome({"Elm", "Elm"}, {"Oak"}), false},
    });
    // One whose whole time by the player's fell in a stall of the other's
    // with no input: gone before that one drew again.
    Outcome slow;
    slow.captions = {"Net", "Trees"};
    slow.caption_times = {std::pair<std::uint64_t, std::uint64_t>{600, 3100}, std::nullopt};
    Outcome stalled;
    stalled.captions = {"Trees"};
    stalled.quiet_stalls = {{350, 3350}};
    Outcome short_stall = stalled;
    short_stall.quiet_stalls = {{350, 3000}};
    expect_compared({
        {"within the stall", slow, stalled, false},
        {"past its end", slow, short_stall, true},
    });
}
