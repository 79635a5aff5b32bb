// The single-producer, single-consumer ring: capacity, order, move-only
// elements, the producer's departure, and two threads hammering it.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "vale_audio/ring.hpp"

namespace vale_audio {
namespace {

TEST(Ring, HoldsExactlyItsCapacityEvenWhenThatIsNoPowerOfTwo) {
    // Sizes on and off a power of two: a ring that rounded its capacity up would take a fourth
    // value at 3.
    for (std::size_t capacity : {1u, 3u, 256u, 280u}) {
        auto [p, c] = make_ring<int>(capacity);
        std::size_t pushed = 0;
        while (p.try_push(static_cast<int>(pushed))) ++pushed;
        EXPECT_EQ(pushed, capacity);
        EXPECT_EQ(p.free_slots(), 0u);
        // Values come out in the order they went in; an empty optional would compare unequal, so a
        // missing value fails too.
        for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(c.try_pop(), static_cast<int>(i));
        EXPECT_FALSE(c.try_pop());
        EXPECT_EQ(p.free_slots(), capacity);
    }
    // A request for 0 still gives a ring with one slot.
    auto [p, c] = make_ring<int>(0);
    EXPECT_EQ(p.capacity(), 1u);
}

TEST(Ring, MovesElementsAndKeepsAFailedPushUntouched) {
    auto [p, c] = make_ring<std::unique_ptr<int>>(1);
    auto a = std::make_unique<int>(7);
    auto b = std::make_unique<int>(8);
    // try_push takes its argument by reference and moves from it only on success. So `a` is null
    // afterwards, while `b`, refused by the full ring, still owns its 8 and could be offered
    // again.
    EXPECT_TRUE(p.try_push(a));
    EXPECT_FALSE(a);
    EXPECT_FALSE(p.try_push(b));
    ASSERT_TRUE(b);
    EXPECT_EQ(**c.try_pop(), 7);
}

TEST(Ring, TheConsumerSeesTheProducerLeaveAfterItsLastValues) {
    auto [p, c] = make_ring<std::int16_t>(8);
    const std::int16_t values[] = {1, 2, 3};
    EXPECT_EQ(p.push_slice(values), 3u);
    EXPECT_TRUE(c.producer_alive());
    { auto gone = std::move(p); }
    // The producer counts as gone while three values are still queued, so this alone doesn't mean
    // the ring is drained; a consumer must also check that it is empty.
    EXPECT_FALSE(c.producer_alive());
    EXPECT_EQ(c.try_pop(), 1);
    EXPECT_EQ(c.try_pop(), 2);
    EXPECT_EQ(c.try_pop(), 3);
    EXPECT_TRUE(c.empty());
}

// Also run under ThreadSanitizer (the tsan preset).
TEST(RingStress, TwoThreadsPassAMillionValuesInOrder) {
    constexpr std::uint64_t COUNT = 1'000'000;
    auto [p, c] = make_ring<std::unique_ptr<std::uint64_t>>(64);
    std::thread producer([&p = p] {
        for (std::uint64_t i = 0; i < COUNT; ++i) {
            // Made outside the retry loop: a refused push leaves `v` intact, so the same value is
            // offered until it fits.
            auto v = std::make_unique<std::uint64_t>(i);
            while (!p.try_push(v)) std::this_thread::yield();
        }
    });
    std::uint64_t expected = 0;
    bool in_order = true;
    while (expected < COUNT) {
        if (auto v = c.try_pop()) {
            // Collected in a flag and checked once after the join, instead of asserting a million
            // times.
            in_order = in_order && **v == expected;
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_TRUE(c.empty());

    // Bulk samples, the way music is fed.
    auto [sp, sc] = make_ring<std::int16_t>(1000);
    std::thread feeder([&sp = sp] {
        std::int16_t chunk[300];
        std::uint32_t next = 0;
        while (next < COUNT) {
            const std::size_t n = std::min<std::size_t>(300, COUNT - next);
            // The numbers wrap at 16 bits (32768 is stored as -32768); the consumer casts its own
            // count the same way before comparing.
            for (std::size_t i = 0; i < n; ++i) chunk[i] = static_cast<std::int16_t>(next + i);
            // Moves on only by the number accepted. If 120 of 300 fit, the next chunk starts at
            // the 121st value, so nothing is skipped or sent twice.
            next += static_cast<std::uint32_t>(sp.push_slice(std::span<const std::int16_t>(chunk, n)));
        }
        // Ends the producer's life with this thread. Otherwise `sp` would live until the end of
        // the test and the loop below would never see it leave.
        auto gone = std::move(sp);
    });
    std::uint32_t got = 0;
    bool samples_in_order = true;
    // The end isn't known from a count here. A failed pop alone may only mean the feeder is
    // behind, so the loop stops when the producer is gone and then the ring is empty. The order
    // matters: values may arrive between the failed pop and the departure, but none after it.
    for (;;) {
        if (auto v = sc.try_pop()) {
            samples_in_order = samples_in_order && *v == static_cast<std::int16_t>(got);
            ++got;
        } else if (!sc.producer_alive() && sc.empty()) {
            break;
        }
    }
    feeder.join();
    EXPECT_TRUE(samples_in_order);
    // Needed beside the order check, which compares only 16 bits and would miss a gap of exactly
    // 65536 samples.
    EXPECT_EQ(got, COUNT);
}

}  // namespace
}  // namespace vale_audio
