// The advisor's player over a context of the sample game: peeks, appearances
// with made-up clips and the sample's voices and scripts on a clock the test
// moves in the park view's 25 ms steps, reports, remarks, presses, missing
// clips and voices, and one visit asked for from the simulation in process.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vale_test/sim/sim_access.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/mallo/player.hpp"
#include "vale_test/sample_game_store.hpp"

namespace vale_game::mallo {
namespace {

using vale_sim::Command;
using vale_sim::GameEvent;
using vale_sim::Side;
namespace ev = vale_sim::ev;
namespace cmd = vale_sim::cmd;

constexpr std::uint64_t STEP = 25;
using Voices = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// n frames of w × h, frame k filled with base + k.
SharedClip clip_of(std::size_t n, std::uint64_t frame_ms, std::uint8_t base, std::uint64_t w, std::uint64_t h) {
    auto clip = std::make_shared<MalloClip>();
    clip->width = w;
    clip->height = h;
    clip->frame_ms = frame_ms;
    for (std::size_t k = 0; k < n; ++k) clip->frames.emplace_back(w * h, static_cast<std::uint8_t>(base + k));
    return clip;
}

// Made-up clips for every index: fill values tell them apart on screen.
namespace fill {
constexpr std::uint8_t PEEK_LEFT = 10, PEEK_BOTTOM = 20, HEAD = 30, PEEK_HEAD = 40, ENTER_BOTTOM = 50, EXIT_BOTTOM = 60,
                       ENTER_LEFT = 70, EXIT_LEFT = 80, BODY = 90, PICTEE = 100, CATCH_FLY = 110;
}

std::uint64_t ceil_step(std::uint64_t t) { return (t + STEP - 1) / STEP * STEP; }

struct Moment {
    std::uint64_t at;
    std::string what;
    bool operator==(const Moment&) const = default;
};

class MalloPlayerTest : public ::testing::Test {
protected:
    MalloPlayerTest() { ctx.time_ms = 1000; }

    void inject_clips() {
        using namespace clip_index;
        player.clip_cache = {
            {PEEK_LEFT, clip_of(10, 100, fill::PEEK_LEFT, 20, 10)},
            {PEEK_BOTTOM, clip_of(4, 100, fill::PEEK_BOTTOM, 40, 30)},
            {HEAD, clip_of(7, 100, fill::HEAD, 72, 88)},
            {PEEK_HEAD, clip_of(4, 100, fill::PEEK_HEAD, 30, 20)},
            {ENTER_BOTTOM, clip_of(5, 100, fill::ENTER_BOTTOM, BODY_WIDTH, BODY_HEIGHT)},
            {EXIT_BOTTOM, clip_of(4, 50, fill::EXIT_BOTTOM, 100, 200)},
            {ENTER_LEFT, clip_of(5, 100, fill::ENTER_LEFT, BODY_WIDTH, BODY_HEIGHT)},
            {EXIT_LEFT, clip_of(4, 50, fill::EXIT_LEFT, BODY_WIDTH, BODY_HEIGHT)},
            {BODY, clip_of(6, 100, fill::BODY, BODY_WIDTH, BODY_HEIGHT)},
            {SNACK_PICTEE, clip_of(6, 100, fill::PICTEE, 176, 152)},
            {SNACK_CATCH_FLY, clip_of(6, 100, fill::CATCH_FLY, 216, 204)},
        };
    }

    std::uint64_t voice_ms(std::uint32_t id) {
        const auto sound = ctx.sound_player.voice_sound(0, id);
        return sound ? sound->length_ms() : 0;
    }

    // Hands the events over at the current time, as the park view does after
    // its update.
    void events(std::vector<GameEvent> list) { player.play_events(list, ctx); }

    // One park-view step: the clock moves on and the player updates.
    std::vector<Command> step() {
        ctx.time_ms += STEP;
        return player.update(ctx);
    }

    // Steps until the condition holds, for at most a minute.
    template <class F>
    bool step_until(F done) {
        for (int k = 0; k < 2400; ++k) {
            if (done()) return true;
            (void)step();
        }
        return done();
    }

    // The colour of a pixel after a draw over an empty frame.
    std::uint8_t drawn_at(std::int32_t x, std::int32_t y) {
        vale_render::FrameBuffer frame(640, 480);
        player.draw(frame, ctx);
        return frame.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
    }

    // Steps until the appearance ends (at most a minute), noting when each
    // voice starts, each change of what is shown and each command.
    std::vector<Moment> run_scene() {
        std::vector<Moment> out;
        std::size_t voices = ctx.sound_player.played_voices.size();
        std::string last_shown;
        for (int k = 0; k < 2400; ++k) {
            const auto commands = step();
            const auto& played = ctx.sound_player.played_voices;
            for (; voices < played.size(); ++voices)
                out.push_back({ctx.time_ms, "voice " + std::to_string(played[voices].second)});
            const std::string now = shown();
            if (now != last_shown) out.push_back({ctx.time_ms, now});
            last_shown = now;
            for (const auto& c : commands)
                out.push_back({ctx.time_ms, std::holds_alternative<cmd::AdvisorDone>(c) ? "done" : "flag"});
            if (!player.scene) break;
        }
        return out;
    }

    // What the scene shows: the clip by its fill, or "talk".
    std::string shown() const {
        if (!player.scene) return "gone";
        if (const auto* c = std::get_if<ClipFrame>(&player.scene->display))
            return "clip " + std::to_string(c->clip->frames[0][0]);
        if (std::holds_alternative<Talking>(player.scene->display)) return "talk";
        return "none";
    }

    common::GameContext ctx{vale_test::shared_sample_game().store, Settings{}};
    MalloPlayer player;
};

std::uint64_t time_of(const std::vector<Moment>& log, const std::string& what) {
    for (const auto& m : log)
        if (m.what == what) return m.at;
    ADD_FAILURE() << "never: " << what;
    return 0;
}

std::vector<std::string> whats(const std::vector<Moment>& log, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& m : log)
        if (m.what.starts_with(prefix)) out.push_back(m.what);
    return out;
}

TEST_F(MalloPlayerTest, APeekRunsToItsLastShownFrameAndIsAnswered) {
    inject_clips();
    (void)player.update(ctx);
    events({ev::MalloPeek{0, 1000}});
    EXPECT_EQ(ctx.sound_player.played_voices, (Voices{{0, 1000}}));
    // Left edge, middle.
    EXPECT_EQ(player.peek_x, 0);
    EXPECT_EQ(player.peek_y, 235);
    std::vector<std::uint8_t> frames{drawn_at(0, 235)};
    std::vector<Command> answer;
    while (answer.empty() && ctx.time_ms < 5000) {
        answer = step();
        if (answer.empty()) frames.push_back(drawn_at(0, 235));
    }
    // Ten frames of 100 ms: the peek ends 800 ms on, as it reaches frame 8,
    // so the redraws after the updates show frames 0 to 7.
    EXPECT_EQ(ctx.time_ms, 1800u);
    EXPECT_EQ(answer, (std::vector<Command>{cmd::AdvisorFlag{0}}));
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    EXPECT_EQ(frames, (std::vector<std::uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_FALSE(player.peek_active);
    EXPECT_EQ(drawn_at(0, 235), 0);
}

TEST_F(MalloPlayerTest, APeekAtTheBottomIsHitOnItsEdgesAndAnsweredWhenClicked) {
    inject_clips();
    events({ev::MalloPeek{1, 1001}});
    EXPECT_EQ(player.peek_x, 300);
    EXPECT_EQ(player.peek_y, 450);
    EXPECT_EQ(drawn_at(300, 450), fill::PEEK_BOTTOM);
    EXPECT_TRUE(player.peek_hit(300, 450));
    EXPECT_TRUE(player.peek_hit(340, 480));
    EXPECT_FALSE(player.peek_hit(341, 460));
    EXPECT_FALSE(player.peek_hit(299, 460));
    EXPECT_FALSE(player.peek_hit(310, 449));
    player.peek_clicked = true;
    EXPECT_EQ(step(), (std::vector<Command>{cmd::AdvisorFlag{1}}));
    EXPECT_FALSE(player.peek_hit(300, 450));
    EXPECT_TRUE(step().empty());

    // Video 2 shows the head alone, at the left.
    events({ev::MalloPeek{2, 1002}});
    EXPECT_EQ(player.peek_clip, player.clip_cache[clip_index::PEEK_HEAD]);
    EXPECT_EQ(player.peek_y, 230);
}

TEST_F(MalloPlayerTest, APeekWithoutItsClipEndsAtTheNextUpdate) {
    player.clip_cache[clip_index::PEEK_LEFT] = nullptr;
    events({ev::MalloPeek{0, 1003}});
    EXPECT_TRUE(player.peek_active);
    EXPECT_EQ(player.peek_y, 240);
    EXPECT_FALSE(player.peek_hit(0, 240));
    EXPECT_EQ(ctx.sound_player.played_voices, (Voices{{0, 1003}}));
    EXPECT_EQ(step(), (std::vector<Command>{cmd::AdvisorFlag{0}}));
    EXPECT_FALSE(player.peek_active);
}

vale_sim::Appearance left_visit() {
    return {.side = Side::Left,
            .greeting = 1100,
            .lines = {1400, 1401},
            .farewell = 2200,
            .exit_sound = 1800,
            .snack = std::nullopt,
            .fillers = {6000, std::nullopt}};
}

TEST_F(MalloPlayerTest, AnAppearanceEntersGreetsSpeaksItsLinesAndLeaves) {
    inject_clips();
    const std::uint64_t t0 = ctx.time_ms;
    events({ev::MalloAppearance{left_visit()}});
    const auto log = run_scene();
    EXPECT_EQ(whats(log, "voice"),
              (std::vector<std::string>{"voice 1100", "voice 6000", "voice 1400", "voice 1401", "voice 1800"}));
    const std::vector<std::string> shows = whats(log, "");
    std::vector<std::string> pictures;
    for (const auto& w : shows)
        if (!w.starts_with("voice") && w != "done") pictures.push_back(w);
    EXPECT_EQ(pictures, (std::vector<std::string>{"clip 70", "talk", "clip 80", "gone"}));

    // The entrance of 300 ms and a pause; then each line for the longer of
    // its steps and its voice.
    const auto talk_ms = [&](const TalkLine& line) {
        return std::max(expand_step_track(line.mouth, 0).size() * STEP_MS, voice_ms(line.line_id));
    };
    const std::uint64_t greet = time_of(log, "voice 1100");
    // The scene starts with the first update after the event.
    EXPECT_EQ(greet, t0 + STEP + 300 + PAUSE_MS);
    const std::uint64_t filler = time_of(log, "voice 6000");
    EXPECT_EQ(filler, ceil_step(greet + talk_ms(builtin_mallo_script(1100))) + PAUSE_MS);
    const std::uint64_t first = time_of(log, "voice 1400");
    EXPECT_GE(first, filler + voice_ms(6000));
    const std::uint64_t second = time_of(log, "voice 1401");
    EXPECT_EQ(second, ceil_step(first + talk_ms(advice_talk_line(*ctx.data, 1400))));
    // The exit plays with its sound, 100 ms, and then the park view hears of it.
    const std::uint64_t exit = time_of(log, "voice 1800");
    EXPECT_EQ(time_of(log, "clip 80"), exit);
    EXPECT_EQ(time_of(log, "done"), exit + 100);
    EXPECT_EQ(log.back().what, "done");
}

TEST_F(MalloPlayerTest, AtTheBottomTheSnackComesFirstAndTheFigureTalksInTheMiddle) {
    inject_clips();
    vale_sim::Appearance visit = left_visit();
    visit.side = Side::Bottom;
    visit.snack = vale_sim::Snack::CatchFly;
    visit.fillers = {};
    events({ev::MalloAppearance{visit}});
    ASSERT_TRUE(player.scene);
    EXPECT_EQ(player.scene->body_rect().x, 222);
    EXPECT_EQ(player.scene->body_rect().y, 168);
    (void)step();
    EXPECT_EQ(drawn_at(222, 168), fill::ENTER_BOTTOM);
    // Entrance and pause, then the snack at its place beside the figure.
    ASSERT_TRUE(step_until([&] { return shown() == "clip " + std::to_string(fill::CATCH_FLY); }));
    const auto* snack = std::get_if<ClipFrame>(&player.scene->display);
    EXPECT_EQ(snack->x, 212);
    EXPECT_EQ(snack->y, 276);
    // Then the snack's line: body and head in the middle, the snack's last
    // frame kept beside the body.
    ASSERT_TRUE(step_until([&] { return shown() == "talk"; }));
    const std::uint8_t body = drawn_at(300, 400), head = drawn_at(222 + 62, 168 + 42);
    EXPECT_EQ(body, fill::BODY + player.scene->body_frame % 6);
    EXPECT_EQ(head, fill::HEAD + player.scene->mouth_frame % 7);
    EXPECT_EQ(drawn_at(212, 300), fill::CATCH_FLY + 4);
    EXPECT_EQ(drawn_at(221, 300), fill::CATCH_FLY + 4);
    const auto log = run_scene();
    EXPECT_EQ(whats(log, "voice"), (std::vector<std::string>{"voice 1100", "voice 1400", "voice 1401", "voice 1800"}));
    EXPECT_EQ(ctx.sound_player.played_voices.front(), (std::pair<std::uint32_t, std::uint32_t>{0, SNACK_LINE}));
    EXPECT_EQ(log.back().what, "done");
}

TEST_F(MalloPlayerTest, APressSaysGoodbyeAndLeavesWithoutTheExit) {
    inject_clips();
    events({ev::MalloAppearance{left_visit()}});
    ASSERT_TRUE(step_until([&] { return !ctx.sound_player.played_voices.empty(); }));
    // Pressing twice changes nothing more.
    player.request_end();
    player.request_end();
    EXPECT_EQ(player.scene->ending, ENDING_ASKED);
    const auto log = run_scene();
    EXPECT_EQ(whats(log, "voice"), (std::vector<std::string>{"voice 2200"}));
    EXPECT_EQ(log.front(), (Moment{time_of(log, "voice 2200"), "voice 2200"}));
    EXPECT_EQ(log.back().what, "done");
    EXPECT_EQ(log.back().at, ceil_step(log.front().at +
                                       std::max(expand_step_track(builtin_mallo_script(2200).mouth, 0).size() * STEP_MS,
                                                voice_ms(2200))));
    EXPECT_EQ(whats(log, "clip " + std::to_string(fill::EXIT_LEFT)), std::vector<std::string>{});
}

TEST_F(MalloPlayerTest, APressDuringTheExitIsIgnored) {
    inject_clips();
    events({ev::MalloAppearance{left_visit()}});
    ASSERT_TRUE(step_until([&] { return shown() == "clip " + std::to_string(fill::EXIT_LEFT); }));
    player.request_end();
    EXPECT_EQ(player.scene->ending, ENDING_UNDER_WAY);
    const std::size_t before = ctx.sound_player.played_voices.size();
    const auto log = run_scene();
    EXPECT_EQ(ctx.sound_player.played_voices.size(), before);
    EXPECT_EQ(log.back(), (Moment{ctx.time_ms, "done"}));
}

TEST_F(MalloPlayerTest, AReportTakesTheVoiceSlotFromTheScene) {
    inject_clips();
    events({ev::MalloAppearance{left_visit()}});
    ASSERT_TRUE(step_until([&] { return !ctx.sound_player.played_voices.empty(); }));
    const std::uint64_t greeting_ends = player.voice_end_ms;
    // A long report: every one of its voices plays, one after the other.
    std::vector<std::uint32_t> report;
    for (std::uint32_t id = 3000; id <= 3012; ++id)
        if (id != 3008) report.push_back(id);
    events({ev::MicReport{report}});
    EXPECT_TRUE(player.sound_queue_active);
    const auto log = run_scene();
    std::vector<std::uint32_t> ids;
    for (const auto& [kind, id] : ctx.sound_player.played_voices) ids.push_back(id);
    // The greeting, then the report; the filler started meanwhile is not
    // heard, and the scene did not wait for the report.
    ASSERT_GE(ids.size(), 1 + report.size());
    EXPECT_EQ(ids[0], 1100u);
    EXPECT_EQ(
        (std::vector<std::uint32_t>{ids.begin() + 1, ids.begin() + 1 + static_cast<std::ptrdiff_t>(report.size())}),
        report);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 6000u), 0);
    // Each starts at the first look at the slot (every 50 ms) after the one
    // before has ended.
    std::uint64_t free_at = greeting_ends;
    for (const std::uint32_t id : report) {
        const std::uint64_t at = time_of(log, "voice " + std::to_string(id));
        EXPECT_GE(at, free_at) << id;
        EXPECT_LT(at, free_at + VOICE_CHECK_MS + STEP) << id;
        free_at = at + voice_ms(id);
    }
    EXPECT_EQ(log.back().what, "done");
}

TEST_F(MalloPlayerTest, RemarksAndTheKudzuRemark) {
    events({ev::Remark{20003}, ev::MicKudzu{}});
    EXPECT_EQ(ctx.sound_player.played_voices, (Voices{{sound::VOICE_FROM_SOUNDS, 20003}}));
    EXPECT_EQ(player.voice_kind, VOICE_SOUND);
    EXPECT_EQ(player.voice_end_ms, ctx.time_ms + ctx.sound_player.voice_sound(1, 20003)->length_ms());
    EXPECT_EQ(ctx.sound_player.played_sounds, (std::vector<std::uint32_t>{4003}));
    // While a report plays, remarks and peek calls keep quiet.
    events({ev::MicReport{{3000, 3001}}});
    events({ev::Remark{20004}, ev::MalloPeek{0, 1000}});
    EXPECT_EQ(ctx.sound_player.played_voices.size(), 1u);
    ASSERT_TRUE(step_until([&] { return !player.sound_queue_active; }));
    EXPECT_EQ(ctx.sound_player.played_voices, (Voices{{sound::VOICE_FROM_SOUNDS, 20003}, {0, 3000}, {0, 3001}}));
}

TEST_F(MalloPlayerTest, WithoutClipsOrVoicesTheSceneStillRunsItsCourse) {
    for (std::uint8_t i = 0; i < CLIP_NAMES.size(); ++i) player.clip_cache[i] = nullptr;
    // No voice: greeting 1104, line 999 and exit 1899 are not in the sample.
    const vale_sim::Appearance visit{.side = Side::Left,
                                     .greeting = 1104,
                                     .lines = {999},
                                     .farewell = 2200,
                                     .exit_sound = 1899,
                                     .snack = std::nullopt,
                                     .fillers = {}};
    const std::uint64_t t0 = ctx.time_ms;
    events({ev::MalloAppearance{visit}});
    const auto log = run_scene();
    // The clips take no time; each line is its 100 still steps long.
    EXPECT_EQ(whats(log, "voice"), (std::vector<std::string>{"voice 1104", "voice 999", "voice 1899"}));
    EXPECT_EQ(time_of(log, "voice 1104"), t0 + STEP + PAUSE_MS);
    EXPECT_EQ(time_of(log, "voice 999"), time_of(log, "voice 1104") + 100 * STEP_MS + PAUSE_MS);
    EXPECT_EQ(time_of(log, "done"), time_of(log, "voice 999") + 100 * STEP_MS + PAUSE_MS);
    // The talking figure has no pictures to draw.
    events({ev::MalloAppearance{visit}});
    for (int k = 0; k < 20; ++k) (void)step();
    EXPECT_EQ(shown(), "talk");
    vale_render::FrameBuffer frame(640, 480);
    player.draw(frame, ctx);
    EXPECT_EQ(frame, vale_render::FrameBuffer(640, 480));
}

TEST_F(MalloPlayerTest, APeekWaitsOutAnAppearance) {
    inject_clips();
    (void)player.update(ctx);
    events({ev::MalloPeek{0, 1000}});
    for (int k = 0; k < 8; ++k) (void)step();
    EXPECT_EQ(player.peek_elapsed_ms, 200u);
    events({ev::MalloAppearance{left_visit()}});
    EXPECT_FALSE(player.peek_hit(0, 240));
    const auto log = run_scene();
    EXPECT_EQ(log.back().what, "done");
    EXPECT_EQ(player.peek_elapsed_ms, 200u);
    EXPECT_TRUE(player.peek_active);
    EXPECT_EQ(drawn_at(0, 235), fill::PEEK_LEFT + 2);
    (void)step();
    EXPECT_EQ(player.peek_elapsed_ms, 225u);
}

// The park view's share, as small as it can be: the advisor's update first,
// its commands sent and their events handed back; a simulation tick every
// 125 ms while the advisor is idle, its events handed over.
class MalloInParkTest : public MalloPlayerTest {
protected:
    MalloInParkTest() {
        (void)ctx.send_command(cmd::GenerateMap{});
        (void)ctx.send_command(cmd::StartPark{"Ada", 1, 2});
    }

    void park_step() {
        ctx.time_ms += STEP;
        const bool holding = player.peek_active || player.scene.has_value();
        for (const auto& command : player.update(ctx)) {
            sent.push_back(command);
            const auto answer = ctx.send_command(command);
            player.play_events(answer, ctx);
        }
        if (holding || ctx.time_ms % 125 != 0) return;
        const auto ticked = ctx.tick_sim();
        for (const auto& e : ticked)
            if (std::holds_alternative<ev::MalloPeek>(e) || std::holds_alternative<ev::MalloAppearance>(e))
                seen.push_back(e);
        player.play_events(ticked, ctx);
    }

    std::vector<Command> sent;
    std::vector<GameEvent> seen;
};

TEST_F(MalloInParkTest, AVisitAskedForByTheReportWordIsPlayedAndAnswered) {
    // The word's own events bring him.
    const auto answer = ctx.send_command(cmd::TypedWord{"QOPHA"});
    const auto found =
        std::ranges::find_if(answer, [](const GameEvent& e) { return std::holds_alternative<ev::MalloAppearance>(e); });
    ASSERT_NE(found, answer.end());
    const auto visit = std::get<ev::MalloAppearance>(*found).appearance;
    player.play_events(answer, ctx);
    ASSERT_TRUE(player.scene);
    const std::uint64_t clock = vale_sim::world_of(ctx.simulation).clock_ms;
    for (int k = 0; k < 2400 && player.scene; ++k) park_step();
    EXPECT_FALSE(player.scene);
    EXPECT_EQ(sent, (std::vector<Command>{cmd::AdvisorDone{}}));
    // The park's clock stood still while he spoke.
    EXPECT_EQ(vale_sim::world_of(ctx.simulation).clock_ms, clock);
    // He was heard: greeting, every line, the exit call.
    std::vector<std::uint32_t> heard;
    for (const auto& [kind, id] : ctx.sound_player.played_voices) heard.push_back(id);
    std::vector<std::uint32_t> expected{visit.greeting};
    for (std::size_t j = 0; j < visit.lines.size(); ++j) {
        if (j < visit.fillers.size() && visit.fillers[j]) expected.push_back(*visit.fillers[j]);
        expected.push_back(visit.lines[j]);
    }
    expected.push_back(visit.exit_sound);
    if (visit.snack) expected.insert(expected.begin(), SNACK_LINE);
    EXPECT_EQ(heard, expected);
    // Every clip he needed came from the sample game's video folder.
    for (const auto& [index, clip] : player.clip_cache) EXPECT_TRUE(clip) << CLIP_NAMES[index];
}

TEST_F(MalloInParkTest, AClickedPeekBringsHimOn) {
    for (int k = 0; k < 5 * 8 * 60 * 10 && seen.empty(); ++k) park_step();
    ASSERT_EQ(seen.size(), 1u);
    const auto peek = std::get<ev::MalloPeek>(seen[0]);
    ASSERT_TRUE(player.peek_active && player.peek_clip);
    EXPECT_EQ(ctx.sound_player.played_voices.back(), (std::pair<std::uint32_t, std::uint32_t>{0, peek.call}));
    ASSERT_TRUE(player.peek_hit(player.peek_x + 1, player.peek_y + 1));
    player.peek_clicked = true;
    for (int k = 0; k < 10 && seen.size() < 2; ++k) park_step();
    EXPECT_EQ(sent, (std::vector<Command>{cmd::AdvisorFlag{1}}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ev::MalloAppearance>(seen[1]));
    EXPECT_TRUE(player.scene);
}

TEST_F(MalloInParkTest, SwitchedOffHeNeverPeeks) {
    (void)ctx.send_command(cmd::SetAdvisorOn{false});
    for (int k = 0; k < 5 * 8 * 60 * 10; ++k) park_step();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(player.peek_active || player.scene);
    EXPECT_TRUE(ctx.sound_player.played_voices.empty());
    vale_render::FrameBuffer frame(640, 480);
    player.draw(frame, ctx);
    EXPECT_EQ(frame, vale_render::FrameBuffer(640, 480));
}

}  // namespace
}  // namespace vale_game::mallo
