// The engine's render call allocates nothing: every allocation of this test
// program is counted while a flag is up, around one busy callback.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "mixer_rig.hpp"
#include "vale_audio/output.hpp"

namespace {
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vale_audio::test {
namespace {

TEST(EngineAllocation, ABusyCallbackAllocatesNothing) {
    Rig rig;
    std::vector<VoiceHandle> handles;
    for (int i = 0; i < 20; ++i)
        handles.push_back(rig.mixer.play(constant_sound(static_cast<std::int16_t>(100 * i), 300, 22050), looped()));
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(1000, 44100), 0));
    ASSERT_TRUE(rig.mixer.start_stream(std::make_unique<ConstantSource>(-1000, 44100), 300));
    rig.mixer.stop_voice(handles[17], 0);
    rig.mixer.stop_voice(handles[18], 100);
    rig.mixer.set_group_gain(GROUP_BACKGROUND, 0x8000, 50);
    rig.mixer.stop_stream(200);

    std::vector<float> buffer(2 * 1024 + 1);
    counting = true;
    output_callback<float>(rig.engine, buffer, 2);
    output_callback<float>(rig.engine, buffer, 2);
    counting = false;
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(rig.engine.stats().frames.load(), 2048u);
    // Four steals, one stop: the events came back.
    EXPECT_EQ(rig.mixer.poll().size(), 5u);
}

}  // namespace
}  // namespace vale_audio::test
