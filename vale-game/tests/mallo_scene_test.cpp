// The advisor's scene machine on its own: queued items with made-up clips,
// a clock the test moves and a voice the test says is still sounding.

#include <gtest/gtest.h>

#include <string>

#include "vale_game/mallo/scene.hpp"

namespace vale_game::mallo {
namespace {

using vale_formats::ScriptKind;

// n frames of 2 × 2, frame k filled with base + k.
SharedClip clip_of(std::size_t n, std::uint64_t frame_ms, std::uint8_t base) {
    // Each frame is four equal bytes, so its first pixel alone tells which frame it is: with base
    // 20, frame 3 reads as 23. The cast wraps above 255, so base + n has to stay within a byte for
    // the values to remain distinct.
    auto clip = std::make_shared<MalloClip>();
    clip->width = clip->height = 2;
    clip->frame_ms = frame_ms;
    for (std::size_t k = 0; k < n; ++k) clip->frames.emplace_back(4, static_cast<std::uint8_t>(base + k));
    return clip;
}

// The default gesture "E" writes no steps, so the body keeps the frame it had. That is why most
// talk lines below read "talk <mouth> 0".
TalkLine line(std::string_view mouth, std::uint32_t id, std::string_view gesture = "E") {
    return {load_step_script(mouth, ScriptKind::Mouth), load_step_script(gesture, ScriptKind::Gesture), id};
}

// What the scene shows, in words: "none", "clip <first pixel> @x,y", "talk <mouth> <body>".
std::string shown(const MalloScene& s) {
    if (const auto* c = std::get_if<ClipFrame>(&s.display))
        return "clip " + std::to_string(c->clip->frames[c->frame][0]) + " @" + std::to_string(c->x) + "," +
               std::to_string(c->y);
    // The mouth and body frames are read from the scene itself; the Talking alternative only says
    // that they are on display.
    if (std::holds_alternative<Talking>(s.display))
        return "talk " + std::to_string(s.mouth_frame) + " " + std::to_string(s.body_frame);
    return "none";
}

// A scene that has not been advanced yet has no current item, so that is tested before the item is
// read.
bool current_is_pause(const MalloScene& s) { return s.current && std::holds_alternative<item::Pause>(s.current->item); }

TEST(MalloScene, ATalkLineStepsEvery125MsAndLastsAsLongAsItsVoice) {
    MalloScene s;
    // Four mouth steps of 125 ms make a track of 500 ms, from 1000 to 1500.
    s.queue = {line("R1,R2,R3,R4,E", 77, "S0,E"), item::Pause{}};
    EXPECT_EQ(advance_talk_animation(s, 1000, false).voice, 77u);
    // A talk line shows nothing when it starts; its first step appears 125 ms later.
    EXPECT_EQ(shown(s), "none");
    struct Step {
        std::uint64_t at;
        std::string expected;
    };
    // From 1500 on the track has run out, but the voice still sounds, so the last mouth and body
    // frames are held.
    for (const Step& step : {Step{1100, "none"}, Step{1125, "talk 1 0"}, Step{1250, "talk 2 1"}, Step{1500, "talk 4 3"},
                             Step{1625, "talk 4 3"}, Step{2975, "talk 4 3"}}) {
        const SceneProgress p = advance_talk_animation(s, step.at, true);
        // The voice is reported only by the call that starts the line; later calls must not ask
        // for it again.
        EXPECT_FALSE(p.voice || p.finished) << step.at;
        EXPECT_EQ(shown(s), step.expected) << step.at;
        EXPECT_FALSE(current_is_pause(s)) << step.at;
    }
    // The voice of 2 s has ended: the pause starts then, not at the track's end.
    EXPECT_FALSE(advance_talk_animation(s, 3000, false).finished);
    EXPECT_TRUE(current_is_pause(s));
    EXPECT_EQ(s.current_start_ms, 3000u);
    // A pause lasts 250 ms, here from 3000 to 3250, and the end time itself counts as over.
    EXPECT_FALSE(advance_talk_animation(s, 3249, false).finished);
    EXPECT_TRUE(advance_talk_animation(s, 3250, false).finished);
    // Advancing a finished scene again is allowed and still reports it finished.
    EXPECT_TRUE(advance_talk_animation(s, 9999, false).finished);
}

TEST(MalloScene, AVoiceShorterThanTheTrackDoesNotCutTheLine) {
    MalloScene s;
    s.queue = {line("R1,R2,R3,R4,E", 77), item::Pause{}};
    (void)advance_talk_animation(s, 0, false);
    (void)advance_talk_animation(s, 300, false);
    // The voice is already silent at 300, but the track runs to 500, and both must be over before
    // the line ends.
    EXPECT_FALSE(current_is_pause(s));
    (void)advance_talk_animation(s, 520, false);
    EXPECT_TRUE(current_is_pause(s));
    // A talk line ends at the time of the call that notices it, so the pause starts at 520 and not
    // at 500.
    EXPECT_EQ(s.current_start_ms, 520u);
}

TEST(MalloScene, LinesWithoutMouthStepsEndAtOnceAndOnlyTheLastVoiceIsAskedFor) {
    MalloScene s;
    s.queue = {line("E", 5), line("E", 6), line("R9,E", 7)};
    const SceneProgress p = advance_talk_animation(s, 100, true);
    // The first two lines start and end inside this one call, even with a voice reported as
    // sounding. One call returns a single voice, so 7 replaces 5 and 6.
    EXPECT_EQ(p.voice, 7u);
    EXPECT_FALSE(p.finished);
    ASSERT_TRUE(s.current);
    EXPECT_EQ(std::get<TalkLine>(s.current->item).line_id, 7u);
}

TEST(MalloScene, ClipsShowTheirFramesUpToTheLastShownAndMissingClipsTakeNoTime) {
    MalloScene s;
    const SharedClip enter = clip_of(5, 100, 10);  // frames 0..3 shown, 300 ms
    s.queue = {item::Clip{enter, ClipMode::Entrance, 0, 1800, 4, 5},
               item::Clip{nullptr, ClipMode::Entrance, 0, {}, 0, 0}, item::Pause{}};
    EXPECT_EQ(advance_talk_animation(s, 0, false).voice, 1800u);
    // Unlike a talk line, a clip shows its first frame in the call that starts it.
    EXPECT_EQ(shown(s), "clip 10 @4,5");
    (void)advance_talk_animation(s, 150, true);
    EXPECT_EQ(shown(s), "clip 11 @4,5");
    (void)advance_talk_animation(s, 299, true);
    EXPECT_EQ(shown(s), "clip 12 @4,5");
    // The missing clip passes in no time; the pause starts where the entrance ended.
    (void)advance_talk_animation(s, 310, true);
    EXPECT_EQ(shown(s), "clip 13 @4,5");
    // The entrance has ended although its voice is still reported as sounding: this clip runs by
    // its frames alone. Its last frame stays on display during the pause.
    EXPECT_TRUE(current_is_pause(s));
    // A clip's end is worked out from its frames, 3 × 100 ms, so the late call at 310 does not
    // delay what follows: the pause ends at 300 + 250 = 550.
    EXPECT_EQ(s.current_start_ms, 300u);
    EXPECT_TRUE(advance_talk_animation(s, 550, false).finished);
}

TEST(MalloScene, APressDuringTheSnackSaysGoodbyeThenFinishesTheSnack) {
    MalloScene s;
    const SharedClip snack = clip_of(6, 100, 20);  // frames 0..4 shown, 400 ms
    const SharedClip exit = clip_of(3, 100, 40);
    s.queue = {item::Clip{snack, ClipMode::Snack, 0, {}, 7, 8}, builtin_mallo_script(SNACK_LINE), item::Pause{},
               item::Clip{exit, ClipMode::Exit, 0, 1801, 0, 0}};
    s.farewell = line("R2,R3,E", 2200);
    (void)advance_talk_animation(s, 0, false);
    (void)advance_talk_animation(s, 150, false);
    EXPECT_EQ(shown(s), "clip 21 @7,8");

    // The press is only a flag; the next advance acts on it and moves the ending on to under way.
    s.ending = ENDING_ASKED;
    EXPECT_EQ(advance_talk_animation(s, 175, false).voice, 2200u);
    EXPECT_EQ(s.ending, ENDING_UNDER_WAY);
    ASSERT_TRUE(s.kept_clip);
    // The snack is set aside with the frame it was showing, 150 / 100 = 1, so that it can be
    // resumed from there.
    EXPECT_EQ(s.kept_clip->frame, 1u);
    (void)advance_talk_animation(s, 300, true);
    EXPECT_EQ(shown(s), "talk 2 0");
    // The farewell over, the snack goes on from the next frame, in place.
    EXPECT_FALSE(advance_talk_animation(s, 425, false).voice);
    // The farewell's two steps end at 175 + 250 = 425. Frame 2 starts at that moment, which puts
    // frame 3 at 525 and frame 4 at 625.
    EXPECT_EQ(shown(s), "clip 22 @7,8");
    EXPECT_FALSE(s.kept_clip);
    (void)advance_talk_animation(s, 525, true);
    EXPECT_EQ(shown(s), "clip 23 @7,8");
    // Its last frame stays, and the snack's line is played and waited for.
    EXPECT_EQ(advance_talk_animation(s, 625, true).voice, SNACK_LINE);
    EXPECT_EQ(shown(s), "clip 24 @7,8");
    ASSERT_TRUE(s.kept_clip);
    // The snack's last frame is kept again while its line plays, which is why the scene still
    // shows it at the end.
    EXPECT_EQ(s.kept_clip->frame, 4u);
    EXPECT_FALSE(advance_talk_animation(s, 900, true).finished);
    EXPECT_FALSE(current_is_pause(s));
    EXPECT_FALSE(advance_talk_animation(s, 925, false).finished);
    EXPECT_TRUE(current_is_pause(s));
    // The pause began at 925, when the voice fell silent, and so runs to 1175.
    EXPECT_FALSE(advance_talk_animation(s, 1174, false).finished);
    // Then the scene ends without its exit.
    const SceneProgress end = advance_talk_animation(s, 1175, false);
    EXPECT_TRUE(end.finished);
    // The exit's voice 1801 is not asked for, although its clip was queued after the pause.
    EXPECT_FALSE(end.voice);
    EXPECT_EQ(shown(s), "clip 24 @7,8");
}

TEST(MalloScene, APressDuringAPauseLetsItEndFirst) {
    MalloScene s;
    s.queue = {item::Pause{}, line("R1,E", 1400), item::Clip{clip_of(3, 100, 40), ClipMode::Exit, 0, 1801, 0, 0}};
    s.farewell = line("R5,W1,E", 2201);
    (void)advance_talk_animation(s, 0, false);
    s.ending = ENDING_ASKED;
    EXPECT_FALSE(advance_talk_animation(s, 100, false).voice);
    EXPECT_TRUE(current_is_pause(s));
    EXPECT_EQ(advance_talk_animation(s, 300, false).voice, 2201u);
    // The farewell is timed from the pause's end at 250, not from the call at 300, so its first
    // step shows at 375 and its two steps are over at 500. The queued line and exit are skipped.
    EXPECT_EQ(s.current_start_ms, 250u);
    EXPECT_FALSE(advance_talk_animation(s, 375, false).finished);
    EXPECT_EQ(shown(s), "talk 5 0");
    EXPECT_TRUE(advance_talk_animation(s, 500, false).finished);
}

TEST(MalloScene, APressWhileTalkingCutsTheLineAndTheExitNeverPlays) {
    MalloScene s;
    const SharedClip exit = clip_of(3, 100, 40);
    // The mouth track has 21 steps, or 2625 ms, so the press at 525 falls well inside it.
    s.queue = {line("R1,W20,E", 1400), item::Pause{}, item::Clip{exit, ClipMode::Exit, 0, 1801, 0, 0}};
    s.farewell = line("R9,E", 2202);
    (void)advance_talk_animation(s, 0, false);
    (void)advance_talk_animation(s, 500, true);
    EXPECT_EQ(shown(s), "talk 1 0");
    s.ending = ENDING_ASKED;
    // The line's voice may still sound; the farewell replaces it at once.
    EXPECT_EQ(advance_talk_animation(s, 525, true).voice, 2202u);
    // A line that is cut has no end of its own to count from, so the farewell starts at the time
    // of the call.
    EXPECT_EQ(s.current_start_ms, 525u);
    // The farewell's single step is over at 650, but like other lines it waits for its voice.
    EXPECT_FALSE(advance_talk_animation(s, 650, true).finished);
    EXPECT_EQ(shown(s), "talk 9 0");
    EXPECT_TRUE(advance_talk_animation(s, 675, false).finished);
    EXPECT_EQ(shown(s), "talk 9 0");
}

TEST(MalloScene, TheExitCannotBeCut) {
    MalloScene s;
    // Frames 0 to 2 are shown, so this exit lasts 2 × 50 = 100 ms.
    s.queue = {item::Clip{clip_of(4, 50, 40), ClipMode::Exit, 0, 1802, 0, 0}};
    s.farewell = line("R9,E", 2202);
    EXPECT_EQ(advance_talk_animation(s, 0, false).voice, 1802u);
    // Starting the exit marks the ending as under way without a press, and the farewell's voice
    // 2202 is not asked for.
    EXPECT_EQ(s.ending, ENDING_UNDER_WAY);
    (void)advance_talk_animation(s, 50, false);
    EXPECT_EQ(shown(s), "clip 41 @0,0");
    EXPECT_TRUE(advance_talk_animation(s, 100, false).finished);
}

}  // namespace
}  // namespace vale_game::mallo
