// The engine rendered with no device: exact integer samples and the events
// that come back for every voice.

#include <gtest/gtest.h>

#include "mixer_rig.hpp"

namespace vale_audio::test {
namespace {

using Events = std::vector<std::pair<VoiceHandle, EventKind>>;

TEST(EngineMix, VoicesAddAndTheSumClampsTo16Bits) {
    struct Case {
        std::int16_t a, b;
        std::uint32_t gain;
        std::int16_t expected;
    } cases[] = {
        {1000, 2000, UNITY_GAIN, 3000},
        {1000, 2000, 0x8000, 1500},
        {20000, 20000, UNITY_GAIN, 32767},
        {-20000, -20000, UNITY_GAIN, -32768},
        {-32768, 0, UNITY_GAIN, -32768},
        {30001, -1, 0x10000 * 2, 32767},
    };
    for (const Case& c : cases) {
        Rig rig(Rig::small_config(8000));
        PlayParams p = looped();
        p.gain = c.gain;
        rig.mixer.play(constant_sound(c.a, 8, 8000), p);
        rig.mixer.play(constant_sound(c.b, 8, 8000), p);
        const auto out = rig.render(16);
        EXPECT_EQ(out, std::vector<std::int16_t>(16, c.expected)) << c.a << " + " << c.b;
    }
}

TEST(EngineMix, AOnceVoicePlaysEverySampleThenFinishes) {
    Rig rig(Rig::small_config(8000));
    const VoiceHandle h = rig.mixer.play(make_sound({100, -200, 300, 400}, 8000), PlayParams{});
    EXPECT_EQ(rig.render(6), (std::vector<std::int16_t>{100, -200, 300, 400, 0, 0}));
    EXPECT_EQ(rig.mixer.poll(), (Events{{h, EventKind::Finished}}));
    EXPECT_TRUE(rig.mixer.playing().empty());
    EXPECT_TRUE(rig.mixer.poll().empty());
}

TEST(EngineMix, ASoundAtHalfTheRateIsInterpolatedAndLeansToZeroAtItsEnd) {
    Rig rig(Rig::small_config(16000));
    rig.mixer.play(make_sound({0, 1000}, 8000), PlayParams{});
    EXPECT_EQ(rig.render(6), (std::vector<std::int16_t>{0, 500, 1000, 500, 0, 0}));
    EXPECT_EQ(rig.mixer.poll().size(), 1u);

    AudioConfig held = Rig::small_config(16000);
    held.no_interpolation = true;
    Rig rig2(held);
    rig2.mixer.play(make_sound({0, 1000}, 8000), PlayParams{});
    EXPECT_EQ(rig2.render(5), (std::vector<std::int16_t>{0, 0, 1000, 1000, 0}));
}

TEST(EngineMix, LoopModes) {
    Rig rig(Rig::small_config(8000));
    PlayParams region;
    region.mode = {PlayModeCode::LoopRegion, 1, 3};
    rig.mixer.play(make_sound({1, 2, 3, 4}, 8000), region);
    EXPECT_EQ(rig.render(7), (std::vector<std::int16_t>{1, 2, 3, 2, 3, 2, 3}));

    // An empty region and an empty looped sound play once.
    Rig once(Rig::small_config(8000));
    region.mode = {PlayModeCode::LoopRegion, 3, 3};
    const VoiceHandle a = once.mixer.play(make_sound({1, 2, 3, 4}, 8000), region);
    const VoiceHandle b = once.mixer.play(make_sound({}, 8000), looped());
    EXPECT_EQ(once.render(5), (std::vector<std::int16_t>{1, 2, 3, 4, 0}));
    // Within one chunk the events come in slot order.
    EXPECT_EQ(once.mixer.poll(), (Events{{a, EventKind::Finished}, {b, EventKind::Finished}}));
}

TEST(EngineMix, VoicesWithSteadyGainsMixExactlyAsRampingOnes) {
    // A group ramp towards the gain it already has keeps every voice on the
    // frame-by-frame path; without it steady voices take the shorter loop.
    // Both must give the same samples.
    for (bool no_interpolation : {false, true}) {
        AudioConfig c = Rig::small_config(48000);
        c.no_interpolation = no_interpolation;
        Rig steady(c), ramping(c);
        ramping.mixer.set_group_gain(GROUP_EFFECTS, UNITY_GAIN, 1000);
        std::vector<std::int16_t> tone(333);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>((i * 7919) % 60000 - 30000);
        const std::uint32_t rates[] = {7, 11025, 22050, 44100, 48000, 96000, 250000};
        for (std::size_t k = 0; k < std::size(rates); ++k) {
            for (auto mode : {PlayModeCode::Once, PlayModeCode::Looped, PlayModeCode::LoopRegion}) {
                PlayParams p;
                p.mode = {mode, 10, 200};
                p.gain = 0x3000 + static_cast<std::uint32_t>(k) * 0x1000;
                for (Rig* rig : {&steady, &ramping}) rig->mixer.play(make_sound(tone, rates[k]), p);
            }
        }
        // More plays than voices: the later ones steal, the same in both.
        for (int chunk = 0; chunk < 12; ++chunk)
            ASSERT_EQ(steady.render(250), ramping.render(250)) << chunk << " " << no_interpolation;
        EXPECT_GT(ramping.engine.group_gain(GROUP_EFFECTS).remaining, 0u);
        EXPECT_EQ(steady.mixer.poll(), ramping.mixer.poll());
    }
}

TEST(EngineRamps, TheGroupGainStepsLinearlyAndLandsOnItsTarget) {
    // 1 ms at 4000 Hz is 4 frames.
    Rig rig(Rig::small_config(4000));
    rig.mixer.play(constant_sound(10000, 4, 4000), looped());
    rig.mixer.set_group_gain(GROUP_EFFECTS, 0, 1);
    EXPECT_EQ(rig.render(6), (std::vector<std::int16_t>{7500, 5000, 2500, 0, 0, 0}));
    // 0 ms takes effect in the first frame of the next callback.
    rig.mixer.set_group_gain(GROUP_EFFECTS, 0x8000, 0);
    EXPECT_EQ(rig.render(2), (std::vector<std::int16_t>{5000, 5000}));
    // The music group does not touch effects.
    rig.mixer.set_group_gain(GROUP_BACKGROUND, 0, 0);
    EXPECT_EQ(rig.render(1), (std::vector<std::int16_t>{5000}));
}

TEST(EngineRamps, OneMillisecondAt48kHzIs48FramesOfRamp) {
    Rig rig;
    rig.mixer.play(constant_sound(30000, 48, 48000), looped());
    rig.mixer.set_group_gain(GROUP_EFFECTS, 0, 1);
    const auto out = rig.render(50);
    for (std::size_t i = 1; i < 47; ++i) EXPECT_LT(out[i], out[i - 1]) << i;
    EXPECT_GT(out[46], 0);
    EXPECT_EQ(out[47], 0);
    EXPECT_EQ(rig.engine.group_gain(GROUP_EFFECTS).current, 0u);
}

TEST(EngineFades, AStopWithoutFadeEndsAtOnceAndA300MsFadeEndsOnItsLastFrame) {
    Rig rig;
    const VoiceHandle quick = rig.mixer.play(constant_sound(1000, 100, 48000), looped());
    const VoiceHandle slow = rig.mixer.play(constant_sound(1000, 100, 48000), looped());
    rig.mixer.stop_voice(quick, 0);
    rig.mixer.stop_voice(slow, 300);
    const auto out = rig.render(14399);
    EXPECT_EQ(rig.mixer.poll(), (Events{{quick, EventKind::Stopped}}));
    EXPECT_EQ(out[0], 999);  // one step of 14400 already taken
    EXPECT_GT(out[14000], 0);
    EXPECT_EQ(rig.render(1), std::vector<std::int16_t>{0});
    EXPECT_EQ(rig.mixer.poll(), (Events{{slow, EventKind::Stopped}}));
    // A stop for a handle no voice carries does nothing.
    rig.mixer.stop_voice(slow, 0);
    rig.render(1);
    EXPECT_TRUE(rig.mixer.poll().empty());
}

TEST(EngineFades, AFadeInRisesFromSilence) {
    Rig rig(Rig::small_config(4000));
    PlayParams p = looped();
    p.fade_in_ms = 1;
    rig.mixer.play(constant_sound(10000, 8, 4000), p);
    EXPECT_EQ(rig.render(6), (std::vector<std::int16_t>{2500, 5000, 7500, 10000, 10000, 10000}));
}

TEST(EngineFades, StopGroupSelectsItsGroupOrAll) {
    Rig rig;
    PlayParams music = looped();
    music.group = GROUP_BACKGROUND;
    const VoiceHandle e = rig.mixer.play(constant_sound(1, 8, 48000), looped());
    const VoiceHandle m = rig.mixer.play(constant_sound(1, 8, 48000), music);
    rig.mixer.stop_group(GROUP_BACKGROUND, 0);
    rig.render(1);
    EXPECT_EQ(rig.mixer.poll(), (Events{{m, EventKind::Stopped}}));
    rig.mixer.stop_group(ALL_GROUPS, 0);
    rig.render(1);
    EXPECT_EQ(rig.mixer.poll(), (Events{{e, EventKind::Stopped}}));
}

class EngineStealing : public ::testing::Test {
protected:
    std::vector<VoiceHandle> fill(std::uint8_t priority) {
        std::vector<VoiceHandle> handles;
        for (int i = 0; i < 16; ++i) handles.push_back(rig.mixer.play(constant_sound(1, 8, 48000), looped(priority)));
        rig.render(1);
        return handles;
    }
    Rig rig;
};

TEST_F(EngineStealing, TheOldestVoiceOfTheLowestPriorityGoesFirst) {
    auto handles = fill(128);
    rig.mixer.play(constant_sound(1, 8, 48000), looped(192));  // takes a free slot? none: steals
    rig.render(1);
    EXPECT_EQ(rig.mixer.poll(), (Events{{handles[0], EventKind::Stolen}}));
    // The 192 voice now sits in slot 0; the next 128 request steals the oldest 128 voice.
    const VoiceHandle next = rig.mixer.play(constant_sound(1, 8, 48000), looped(128));
    rig.render(1);
    EXPECT_EQ(rig.mixer.poll(), (Events{{handles[1], EventKind::Stolen}}));
    EXPECT_EQ(rig.engine.voice_slots()[1]->handle, next);
    EXPECT_EQ(rig.engine.stats().stolen.load(), 2u);
}

TEST_F(EngineStealing, ARequestBelowEveryVoiceIsDroppedWithItsOwnHandle) {
    fill(192);
    const VoiceHandle h = rig.mixer.play(constant_sound(1, 8, 48000), looped(128));
    rig.render(1);
    EXPECT_EQ(rig.mixer.poll(), (Events{{h, EventKind::Dropped}}));
    EXPECT_EQ(rig.engine.stats().dropped.load(), 1u);
    EXPECT_FALSE(rig.mixer.playing().contains(h));
}

TEST_F(EngineStealing, AStoppingVoiceIsStolenBeforeAnyOther) {
    auto handles = fill(192);
    rig.mixer.stop_voice(handles[5], 1000);
    rig.mixer.play(constant_sound(1, 8, 48000), looped(0));
    rig.render(1);
    EXPECT_EQ(rig.mixer.poll(), (Events{{handles[5], EventKind::Stolen}}));
}

TEST(EngineStreams, ACrossFadeMovesBothGainsOverTheSameFrames) {
    Rig rig;
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(1000, 48000), 0));
    EXPECT_EQ(rig.render(4), std::vector<std::int16_t>(4, 1000));
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(3000, 48000), 300));
    rig.render(7200);
    const auto& fading = rig.engine.fading_stream();
    const auto& current = rig.engine.current_stream();
    ASSERT_TRUE(fading && current);
    EXPECT_EQ(fading->gain.remaining, 7200u);
    EXPECT_EQ(current->gain.remaining, 7200u);
    // Each step divides the rest of the way by the frames left, so the two
    // ramps mirror each other exactly.
    EXPECT_EQ(fading->gain.current + current->gain.current, UNITY_GAIN);
    EXPECT_GT(fading->gain.current, 0x7000u);
    EXPECT_LT(fading->gain.current, 0x9000u);
    const auto out = rig.render(7200);
    EXPECT_EQ(out.back(), 3000);
    EXPECT_FALSE(rig.engine.fading_stream());
    EXPECT_EQ(rig.engine.current_stream()->gain.current, UNITY_GAIN);
}

TEST(EngineStreams, ASecondStartDuringACrossFadeReleasesTheFadingStream) {
    Rig rig;
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(1000, 48000), 0));
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(2000, 48000), 300));
    rig.render(10);
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(3000, 48000), 300));
    rig.render(10);
    // The first stream went away; the second fades out from where it was.
    ASSERT_TRUE(rig.engine.fading_stream());
    EXPECT_LT(rig.engine.fading_stream()->gain.current, 0x200u);
    EXPECT_EQ(rig.engine.fading_stream()->gain.target, 0u);
}

TEST(EngineStreams, AStarvedRingPlaysSilenceAndResumesWhenFed) {
    AudioConfig c = Rig::small_config(8000);
    c.stream_buffer_ms = 10;  // 80 samples at 8000 Hz
    Rig rig(c);
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(500, 8000, 90), 0));
    auto out = rig.render(100);
    EXPECT_EQ(out[79], 500);
    EXPECT_EQ(out[80], 0);
    // The reader holds two samples ahead: 102 taken, 80 of them real.
    EXPECT_EQ(rig.engine.stats().underruns.load(), 22u);
    EXPECT_TRUE(rig.engine.current_stream());
    // Topped up with the source's last 10 samples; the source then ends, the
    // feed goes, and the stream ends when its ring runs dry.
    rig.mixer.pump();
    EXPECT_FALSE(rig.mixer.feeding());
    std::vector<std::int16_t> expected{0, 0};
    expected.insert(expected.end(), 10, 500);
    expected.insert(expected.end(), 8, 0);
    EXPECT_EQ(rig.render(20), expected);
    EXPECT_FALSE(rig.engine.current_stream());
    EXPECT_EQ(rig.engine.stats().underruns.load(), 22u);
}

TEST(EngineStreams, AStreamWithoutItsFeedEndsWhenItsRingRunsDry) {
    AudioConfig c = Rig::small_config(8000);
    c.stream_buffer_ms = 10;
    Rig rig(c);
    // Shorter than the ring: the source ends in the pre-fill and no feed remains.
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(700, 8000, 50), 0));
    EXPECT_FALSE(rig.mixer.feeding());
    const auto out = rig.render(60);
    EXPECT_EQ(out[49], 700);
    EXPECT_EQ(out[50], 0);
    EXPECT_FALSE(rig.engine.current_stream());
    EXPECT_EQ(rig.engine.stats().underruns.load(), 0u);
}

TEST(MixerQueue, RequestsThatDoNotFitWaitAndReachTheEngineInOrder) {
    Rig rig;
    std::vector<VoiceHandle> handles;
    for (int i = 0; i < 300; ++i) handles.push_back(rig.mixer.play(constant_sound(1, 8, 48000), looped()));
    EXPECT_EQ(handles.front(), 0u);
    EXPECT_EQ(handles.back(), 299u);
    EXPECT_EQ(rig.mixer.pending_commands(), 44u);
    rig.render(1);
    rig.mixer.pump();
    EXPECT_EQ(rig.mixer.pending_commands(), 0u);
    rig.render(1);
    // Every request past the 16th stole the oldest voice: 284 steals, in request order.
    const auto events = rig.mixer.poll();
    ASSERT_EQ(events.size(), 284u);
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], std::pair(handles[i], EventKind::Stolen));
    EXPECT_EQ(rig.mixer.playing().size(), 16u);
    EXPECT_EQ(rig.engine.stats().events_lost.load(), 0u);
}

TEST(MixerQueue, AStopRightAfterAPlayInTheQueueStopsThatVoice) {
    AudioConfig c = Rig::small_config(8000);
    c.command_capacity = 1;
    Rig rig(c);
    rig.mixer.stop_group(ALL_GROUPS, 0);  // fills the ring
    const VoiceHandle h = rig.mixer.play(constant_sound(1, 8, 8000), looped());
    rig.mixer.stop_voice(h, 0);
    EXPECT_EQ(rig.mixer.pending_commands(), 2u);
    for (int i = 0; i < 3; ++i) {
        rig.render(1);
        rig.mixer.pump();
    }
    EXPECT_EQ(rig.mixer.poll(), (Events{{h, EventKind::Stopped}}));
}

TEST(MixerStreams, AFailingSourceLeavesTheCurrentMusicPlaying) {
    Rig rig;
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(1000, 48000), 0));
    const auto failed = rig.mixer.start_stream(std::make_unique<FailingSource>(), 300);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "disk gone");
    EXPECT_TRUE(rig.mixer.feeding());
    EXPECT_EQ(rig.render(2), std::vector<std::int16_t>(2, 1000));
    EXPECT_FALSE(rig.engine.fading_stream());
}

TEST(EngineCommands, VoiceAndMasterGainsThatOnlyTheEngineTakes) {
    // The control half sends no voice or master gains, so the commands go
    // straight into the engine's ring here.
    auto [commands, command_end] = make_ring<MixerCommand>(16);
    auto [event_end, events] = make_ring<MixerEvent>(16);
    MixerEngine engine(4000, 4, false, std::move(command_end), std::move(event_end), std::make_shared<MixerStats>());
    auto render = [&engine = engine](std::size_t n) {
        engine.apply_commands();
        engine.mix(n);
        return std::vector<std::int16_t>(engine.out().begin(), engine.out().begin() + static_cast<std::ptrdiff_t>(n));
    };
    commands.try_push(MixerCommand{command::Play{looped(), constant_sound(10000, 4, 4000), 7}});
    commands.try_push(MixerCommand{command::Play{looped(), constant_sound(1000, 4, 4000), 8}});
    commands.try_push(MixerCommand{command::SetVoiceGain{7, 0, 1}});  // 4 frames at 4000 Hz
    commands.try_push(MixerCommand{command::SetMasterGain{0x20000, 0}});
    EXPECT_EQ(render(5), (std::vector<std::int16_t>{17000, 12000, 7000, 2000, 2000}));
    // A fading voice keeps its fade; an unknown handle changes nothing.
    commands.try_push(MixerCommand{command::StopVoice{8, 1}});
    commands.try_push(MixerCommand{command::SetVoiceGain{8, UNITY_GAIN, 0}});
    commands.try_push(MixerCommand{command::SetVoiceGain{99, 0, 0}});
    commands.try_push(MixerCommand{command::SetMasterGain{UNITY_GAIN, 0}});
    EXPECT_EQ(render(4), (std::vector<std::int16_t>{750, 500, 250, 0}));
    std::vector<std::pair<VoiceHandle, EventKind>> got;
    while (auto e = events.try_pop()) got.emplace_back(e->handle, e->kind);
    EXPECT_EQ(got, (std::vector<std::pair<VoiceHandle, EventKind>>{{8, EventKind::Stopped}}));
    EXPECT_EQ(MixerCommand{command::SetMasterGain{}}.code(), 7u);
    EXPECT_EQ((MixerCommand{command::Play{looped(), {}, 0}}.code()), 1u);
    EXPECT_EQ(MixerCommand{command::StopStream{}}.code(), 9u);
}

TEST(EngineEvents, AFullRingKeepsEventsInOrderUpToTheBacklogThenCountsTheRestLost) {
    // An event ring of 2 and 4 voices (a backlog of 12): stopping 4 voices 4
    // times over gives 16 events, of which 2 fit the ring, 12 wait and 2 are
    // lost. The ring drains in order, and the backlog follows it, oldest first.
    auto [commands, command_end] = make_ring<MixerCommand>(64);
    auto [event_end, events] = make_ring<MixerEvent>(2);
    auto stats = std::make_shared<MixerStats>();
    MixerEngine engine(4000, 4, false, std::move(command_end), std::move(event_end), stats);
    VoiceHandle next = 0;
    for (int round = 0; round < 4; ++round) {
        for (int v = 0; v < 4; ++v)
            commands.try_push(MixerCommand{command::Play{looped(), constant_sound(1, 4, 4000), next++}});
        commands.try_push(MixerCommand{command::StopGroup{0, ALL_GROUPS}});
    }
    engine.apply_commands();
    EXPECT_EQ(stats->events_lost.load(), 2u);
    std::vector<VoiceHandle> got;
    for (int pass = 0; pass < 8; ++pass) {
        while (auto e = events.try_pop()) {
            EXPECT_EQ(e->kind, EventKind::Stopped);
            got.push_back(e->handle);
        }
        engine.flush_backlog();
    }
    std::vector<VoiceHandle> expected(14);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(got, expected);
    // With the backlog empty again, a new event goes straight into the ring.
    commands.try_push(MixerCommand{command::Play{looped(), constant_sound(1, 4, 4000), 99}});
    commands.try_push(MixerCommand{command::StopVoice{99, 0}});
    engine.apply_commands();
    const auto last = events.try_pop();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->handle, 99u);
    EXPECT_EQ(stats->events_lost.load(), 2u);
}

}  // namespace
}  // namespace vale_audio::test
