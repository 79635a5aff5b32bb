/*
 * Checks how a GameContext is built from Settings and an opened game store, and what its
 * operations then do to the simulation, the event trace, the video lookup and the configuration
 * file. The contexts come from two small helpers over one shared sample game, except where the
 * video test needs a folder whose files it can change. Results are read from the context's public
 * fields or straight from the simulation's world. The random number helpers and the key scrolling
 * at the end are plain functions, tested without a context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vale_test/sim/sim_access.hpp"
#include "vale_base/fs.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/park/dispatch.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::common;

namespace {

Settings seeded(std::uint32_t seed, bool headless = false) {
    Settings s;
    s.seed = seed;
    s.headless = headless;
    return s;
}

// Each call builds a new context, but the store behind it is the one shared sample game, so a test
// that changes game files has to open a store of its own.
GameContext sample_context(Settings settings) {
    return GameContext(vale_test::shared_sample_game().store, std::move(settings));
}

}  // namespace

TEST(GameContext, StartsFromTheSettingsAndTheStore) {
    GameContext ctx = sample_context(seeded(7));
    EXPECT_EQ(ctx.ranger_name, "Ranger ");
    EXPECT_EQ(ctx.climate, 5);
    // The 16-bit halves of the seed are swapped to start this generator: 0x00000007 becomes
    // 0x00070000.
    EXPECT_EQ(ctx.ui_rng, 0x00070000u);
    EXPECT_EQ(ctx.palette, vale_test::shared_sample_game().store->palette.rgb);
    EXPECT_EQ(ctx.pointer, (std::array<std::int32_t, 2>{-1, -1}));
    EXPECT_EQ(ctx.logical_size, (std::array<std::uint32_t, 2>{640, 480}));
    EXPECT_TRUE(ctx.focused);
    EXPECT_FALSE(ctx.traced_events.has_value());
    EXPECT_TRUE(ctx.game_ini.has_value());
    EXPECT_TRUE(vale_sim::world_of(ctx.simulation).advisor_on);
    EXPECT_EQ(ctx.save_dir_or_current(), Path("."));

    // One seed, one simulation: the same map comes out of both.
    GameContext again = sample_context(seeded(7));
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    (void)again.send_command(vale_sim::cmd::GenerateMap{});
    EXPECT_EQ(ctx.simulation.save(), again.simulation.save());
}

TEST(GameContext, SoundSwitchesVolumesFontsAndRenderer) {
    Settings s = seeded(7);
    s.sound_off = true;
    s.music_off = true;
    // 150 is above the limit and comes out as 100 below, while 40 passes through unchanged.
    s.config.effects_volume = 150;
    s.config.music_volume = 40;
    GameContext ctx = sample_context(std::move(s));
    const auto& sp = ctx.sound_player;
    EXPECT_FALSE(sp.audio.has_value());
    EXPECT_FALSE(sp.effects_on);
    EXPECT_FALSE(sp.background_on);
    EXPECT_TRUE(sp.active);
    EXPECT_FALSE(sp.in_park);
    EXPECT_EQ(sp.effects_volume, 100);
    EXPECT_EQ(sp.music_volume, 40);
    EXPECT_TRUE(sp.music_path.has_value());
    for (std::uint8_t id = 0; id < 12; ++id) EXPECT_NE(ctx.fonts.get(id), nullptr) << int(id);

    GameContext plain = sample_context(seeded(7));
    EXPECT_TRUE(plain.sound_player.effects_on);
    EXPECT_TRUE(plain.sound_player.background_on);
}

TEST(GameContext, HeadlessRunTracesEventsButNotTheAdvisorSwitchOfTheSettings) {
    Settings s = seeded(1, true);
    s.mallo_off = true;
    s.touch = true;
    GameContext ctx = sample_context(s);
    EXPECT_FALSE(vale_sim::world_of(ctx.simulation).advisor_on);
    EXPECT_TRUE(ctx.touch);
    ASSERT_TRUE(ctx.traced_events.has_value());
    EXPECT_TRUE(ctx.traced_events->empty());

    // Set before the command is sent, because the traced event is stamped with the context's time
    // at that moment.
    ctx.time_ms = 250;
    auto events = ctx.send_command(vale_sim::cmd::SetPaused{true});
    // Both sizes are asserted rather than expected, since the checks after them read element 0.
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(ctx.traced_events->size(), 1u);
    EXPECT_EQ((*ctx.traced_events)[0].time_ms, 250u);
    EXPECT_EQ((*ctx.traced_events)[0].event, events[0]);
    // A stopped park ticks without events and traces nothing.
    EXPECT_TRUE(ctx.tick_sim().empty());
    EXPECT_EQ(ctx.traced_events->size(), 1u);
}

TEST(GameContext, UiRandomNumbers) {
    // The state is passed by reference and moves on with each call, so the three checks depend on
    // their order. The values are those the Microsoft C runtime's rand() gives after srand(1).
    std::uint32_t state = 1;
    EXPECT_EQ(next_ui_random(state), 41u);
    EXPECT_EQ(next_ui_random(state), 18467u);
    EXPECT_EQ(next_ui_random(state), 6334u);
    EXPECT_EQ(ui_rng_from_seed(0x12345678), 0x56781234u);
    // A negative clock gives 0 instead of wrapping to 4294967291; a clock beyond 32 bits keeps its
    // low half, so 0x1'0000'0007 gives 7.
    EXPECT_EQ(seed_from_clock(-5), 0u);
    EXPECT_EQ(seed_from_clock(0x1'0000'0007), 7u);
    EXPECT_EQ(run_seed(seeded(9)), 9u);
}

TEST(GameContext, FindsVideosInTheIniFolderThenInData) {
    vale_test::TempDir t;
    ASSERT_TRUE(vale_test::write_sample_game(t.path()).has_value());
    t.write("SMK/INTRO.SMK", "in the ini folder");
    t.write("DATA/Logo.smk", "only in data");
    auto store = game_data::GameData::open(t.path());
    ASSERT_TRUE(store.has_value());
    GameContext ctx(*store, seeded(1));
    ASSERT_TRUE(ctx.game_ini.has_value());
    // The lookup ignores case, yet the path returned carries the spelling on disk, not the one
    // asked for.
    EXPECT_EQ(ctx.find_video_file("intro.smk"), t.path() / "SMK/INTRO.SMK");
    // The INI's folder does not hold it: DATA still does.
    EXPECT_EQ(ctx.find_video_file("LOGO.SMK"), t.path() / "DATA/Logo.smk");
    EXPECT_EQ(ctx.find_video_file("NONE.SMK"), std::nullopt);

    // Without the INI only DATA is searched.
    std::filesystem::remove(t.path() / "VERDALE.INI");
    // A second context is built because the first has already found its INI. SMK/INTRO.SMK is
    // still on disk, but without the INI nothing leads to it.
    GameContext no_ini(*store, seeded(1));
    EXPECT_FALSE(no_ini.game_ini.has_value());
    EXPECT_EQ(no_ini.find_video_file("INTRO.SMK"), std::nullopt);
    EXPECT_EQ(no_ini.find_video_file("logo.SMK"), t.path() / "DATA/Logo.smk");
}

TEST(GameContext, SavesTheConfigurationOnlyWhenAFileIsInUse) {
    vale_test::TempDir t;
    Settings s = seeded(1);
    s.config.scale = 4;
    GameContext ctx = sample_context(s);
    ctx.save_config();  // no file in use: nothing anywhere
    EXPECT_TRUE(std::filesystem::is_empty(t.path()));

    // The Verdale folder does not exist yet, as the check above found the directory empty, so
    // saving has to create the parent folder too.
    ctx.settings.config_path = t.path() / "Verdale" / "config.ini";
    ctx.save_config();
    EXPECT_EQ(config::Config::load(*ctx.settings.config_path).scale, 4u);

    // A file that cannot be written is only logged.
    ctx.settings.config_path = t.mkdir("blocked");
    ctx.save_config();
    EXPECT_TRUE(std::filesystem::is_directory(t.path() / "blocked"));
}

TEST(GameContext, ReportsTheViewRectangleOnlyWhenItChanges) {
    GameContext ctx = sample_context(seeded(1));
    // Remembers the last rectangle sent, so the same object has to be passed to every call in this
    // test.
    SentViewRect sent;
    ctx.report_view_rect(sent, -3, 5, 640, 400);
    ASSERT_TRUE(vale_sim::world_of(ctx.simulation).viewport.has_value());
    // The viewport holds unsigned coordinates: -3 wraps to 4294967293 and is not clamped, unlike a
    // negative width.
    EXPECT_EQ(*vale_sim::world_of(ctx.simulation).viewport, (vale_sim::Viewport{static_cast<std::uint32_t>(-3), 5, 640, 400}));

    // Emptied by hand so that a repeated send would show up as a viewport set again.
    vale_sim::world_of(ctx.simulation).viewport.reset();
    ctx.report_view_rect(sent, -3, 5, 640, 400);
    EXPECT_FALSE(vale_sim::world_of(ctx.simulation).viewport.has_value());

    // A width gone negative is sent once as 0.
    ctx.report_view_rect(sent, -3, 5, -20, 400);
    ASSERT_TRUE(vale_sim::world_of(ctx.simulation).viewport.has_value());
    EXPECT_EQ(vale_sim::world_of(ctx.simulation).viewport->width, 0u);
    vale_sim::world_of(ctx.simulation).viewport.reset();
    // -1 is clamped to 0 just as -20 was, so the rectangle equals the last one sent. The
    // comparison is therefore made after clamping.
    ctx.report_view_rect(sent, -3, 5, -1, 400);
    EXPECT_FALSE(vale_sim::world_of(ctx.simulation).viewport.has_value());
}

TEST(GameContext, TogglesParkMapCategoriesInTabOrder) {
    GameContext ctx = sample_context(seeded(1));
    // A reference into the live world, so each check below sees the latest toggle.
    auto& mask = vale_sim::world_of(ctx.simulation).park.map_categories;
    ASSERT_EQ(mask, 127);
    // Tab numbers are not bit numbers: tab 3 flips 0x10 and tab 6 flips 0x08, taking the mask from
    // 127 to 111 and then to 103.
    vale_game::park::toggle_map_category(ctx, 3);  // the mammals' tab
    EXPECT_EQ(mask, 127 ^ 0x10);
    vale_game::park::toggle_map_category(ctx, 6);  // people stuff, and with it the visitors
    EXPECT_EQ(mask, 127 ^ 0x10 ^ 0x08);
    vale_game::park::toggle_map_category(ctx, 3);
    // Tab 7 changes nothing: the mask stays at 119, where switching tab 3 back on left it.
    vale_game::park::toggle_map_category(ctx, 7);
    EXPECT_EQ(mask, 127 ^ 0x08);
}

TEST(ScrollByKeys, StepsAndLimits) {
    struct Case {
        std::uint8_t held;
        bool wasd;
        std::int32_t x, y;
        std::int32_t want_x, want_y;
    };
    // Each key is a diagonal step in map cells, Right being (+1, -1) and Down (+1, +1). Keys held
    // together are summed and each axis is cut to one cell, so Right with Down gives (2, 0) and
    // moves (1, 0), while opposites cancel. The letter keys count only with wasd set, and the
    // arrows still work beside them. On this 128 × 128 map x stays within -12..119 and y within
    // -2..129.
    const std::vector<Case> cases = {
        {KEY_RIGHT, false, 10, 10, 11, 9},
        {KEY_LEFT, false, 10, 10, 9, 11},
        {KEY_DOWN, false, 10, 10, 11, 11},
        {KEY_UP, false, 10, 10, 9, 9},
        {KEY_RIGHT | KEY_DOWN, false, 10, 10, 11, 10},
        {KEY_LEFT | KEY_UP, false, 10, 10, 9, 10},
        {KEY_RIGHT | KEY_UP, false, 10, 10, 10, 9},
        {KEY_LEFT | KEY_DOWN, false, 10, 10, 10, 11},
        {KEY_UP | KEY_DOWN, false, 10, 10, 10, 10},
        {KEY_UP | KEY_DOWN | KEY_LEFT | KEY_RIGHT, false, 10, 10, 10, 10},
        {KEY_D, true, 10, 10, 11, 9},
        {KEY_D, false, 10, 10, 10, 10},
        {KEY_W | KEY_A | KEY_S | KEY_D, false, 10, 10, 10, 10},
        {KEY_S | KEY_UP, true, 10, 10, 10, 10},
        // At the left edge a step with dx = -1 is refused whole.
        {KEY_LEFT, false, -12, 0, -12, 0},
        {KEY_UP | KEY_LEFT, false, -11, 0, -12, 0},
        {KEY_RIGHT, false, 119, 5, 119, 5},
        {KEY_RIGHT, false, 118, 5, 119, 4},
        {KEY_UP, false, 5, -2, 5, -2},
        {KEY_DOWN, false, 5, 129, 5, 129},
        {KEY_DOWN, false, 5, 128, 6, 129},
    };
    for (const auto& c : cases) {
        std::int32_t x = c.x, y = c.y;
        scroll_by_keys(c.held, x, y, 128, 128, c.wasd);
        // The cast makes the key mask print as a number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(x, c.want_x) << int(c.held) << " at " << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << int(c.held) << " at " << c.x << "," << c.y;
    }
}
