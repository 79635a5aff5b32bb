#pragma once
// A lock-free ring for exactly one producer thread and one consumer thread,
// split into its two ends. It carries the mixer's commands to the audio
// thread, its events back, and the music samples. Elements are moved in and
// out, never copied, so rings can carry shared sound buffers whose last
// reference must not be dropped on the audio thread. The storage is a power
// of two (indexes are masked, never divided), but the ring holds exactly the
// capacity it was made with. The memory is freed when both ends are gone; the
// consumer can tell when the producer end has been dropped.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vale_audio {

namespace ring_detail {

// Each index on its own cache line, so the two threads do not share one.
inline constexpr std::size_t LINE = 64;

template <class T>
struct Shared {
    explicit Shared(std::size_t cap) : capacity(cap < 1 ? 1 : cap), mask(std::bit_ceil(capacity) - 1), slots(mask + 1) {}

    const std::size_t capacity;
    const std::size_t mask;
    std::vector<std::optional<T>> slots;
    // Elements ever pushed and popped; the difference is the fill.
    alignas(LINE) std::atomic<std::uint64_t> tail{0};
    alignas(LINE) std::atomic<std::uint64_t> head{0};
    alignas(LINE) std::atomic<bool> producer_alive{true};
};

}  // namespace ring_detail

template <class T>
class RingConsumer;

template <class T>
class RingProducer {
public:
    RingProducer() = default;
    RingProducer(RingProducer&& other) noexcept = default;
    RingProducer& operator=(RingProducer&& other) noexcept {
        if (this != &other) {
            release();
            ring_ = std::move(other.ring_);
            head_cache_ = other.head_cache_;
        }
        return *this;
    }
    ~RingProducer() { release(); }

    explicit operator bool() const { return ring_ != nullptr; }
    std::size_t capacity() const { return ring_->capacity; }

    // Free slots as far as this end can see: never more than there really are.
    std::size_t free_slots() {
        const std::uint64_t tail = ring_->tail.load(std::memory_order_relaxed);
        if (tail - head_cache_ >= ring_->capacity) head_cache_ = ring_->head.load(std::memory_order_acquire);
        return ring_->capacity - static_cast<std::size_t>(tail - head_cache_);
    }

    // Moves the value in when there is room; otherwise leaves it untouched.
    bool try_push(T& value) {
        if (free_slots() == 0) return false;
        const std::uint64_t tail = ring_->tail.load(std::memory_order_relaxed);
        ring_->slots[tail & ring_->mask].emplace(std::move(value));
        ring_->tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool try_push(T&& value) { return try_push(value); }

    // Copies as many leading values as fit; returns how many.
    std::size_t push_slice(std::span<const T> values) {
        const std::size_t n = std::min(values.size(), free_slots());
        const std::uint64_t tail = ring_->tail.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i) ring_->slots[(tail + i) & ring_->mask].emplace(values[i]);
        ring_->tail.store(tail + n, std::memory_order_release);
        return n;
    }

private:
    template <class U>
    friend std::pair<RingProducer<U>, RingConsumer<U>> make_ring(std::size_t capacity);

    explicit RingProducer(std::shared_ptr<ring_detail::Shared<T>> ring) : ring_(std::move(ring)) {}
    void release() {
        if (ring_) ring_->producer_alive.store(false, std::memory_order_release);
        ring_.reset();
    }

    std::shared_ptr<ring_detail::Shared<T>> ring_;
    std::uint64_t head_cache_ = 0;
};

template <class T>
class RingConsumer {
public:
    RingConsumer() = default;
    RingConsumer(RingConsumer&&) noexcept = default;
    RingConsumer& operator=(RingConsumer&&) noexcept = default;

    explicit operator bool() const { return ring_ != nullptr; }
    std::size_t capacity() const { return ring_->capacity; }

    bool empty() {
        const std::uint64_t head = ring_->head.load(std::memory_order_relaxed);
        if (head == tail_cache_) tail_cache_ = ring_->tail.load(std::memory_order_acquire);
        return head == tail_cache_;
    }

    // GCC 12 (-O2 and -O3), once this is inlined into a loop over popped
    // events, claims the shared_ptr of a moved variant in `out` is (maybe)
    // used uninitialized: a false positive of its optimiser (the slot is
    // always filled), hence the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    std::optional<T> try_pop() {
        if (empty()) return std::nullopt;
        const std::uint64_t head = ring_->head.load(std::memory_order_relaxed);
        std::optional<T>& slot = ring_->slots[head & ring_->mask];
        std::optional<T> out;
        out.emplace(std::move(*slot));
        slot.reset();
        ring_->head.store(head + 1, std::memory_order_release);
        return out;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    // Whether the producer end still exists. Read it after finding the ring
    // empty: a producer that pushed before it went away is seen with its values.
    bool producer_alive() const { return ring_->producer_alive.load(std::memory_order_acquire); }

private:
    template <class U>
    friend std::pair<RingProducer<U>, RingConsumer<U>> make_ring(std::size_t capacity);

    explicit RingConsumer(std::shared_ptr<ring_detail::Shared<T>> ring) : ring_(std::move(ring)) {}

    std::shared_ptr<ring_detail::Shared<T>> ring_;
    std::uint64_t tail_cache_ = 0;
};

// A ring holding up to `capacity` elements (at least 1).
template <class T>
std::pair<RingProducer<T>, RingConsumer<T>> make_ring(std::size_t capacity) {
    auto shared = std::make_shared<ring_detail::Shared<T>>(capacity);
    return {RingProducer<T>(shared), RingConsumer<T>(shared)};
}

}  // namespace vale_audio
