#pragma once
// How each object type looks: its sprites by season and death, and the frame
// lists that animate creatures and the visitors using a facility.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "vale_formats/animation.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/park.hpp"

namespace vale_render {

// Sprite ids of a type's looks are these bases plus the type.
inline constexpr std::uint32_t LOOK_GREEN_BASE = 5000;
inline constexpr std::uint32_t LOOK_AUTUMN_BASE = 6000;
inline constexpr std::uint32_t LOOK_WINTER_BASE = 7000;
inline constexpr std::uint32_t LOOK_DEAD_BASE = 4000;
// A sprite id that no archive holds, so that nothing is drawn.
inline constexpr std::uint32_t NO_SPRITE = 0xFFFFFFFF;
// Looks are indexed by the park's vegetation (0 green, 1 autumn, 2 winter),
// and this for a dead plant.
inline constexpr std::size_t LOOK_DEAD = 3;

// The sprite ids of one frame list, in order: each range of the definition
// counted from its base id, ids past 4294967295 held at 4294967295. Kept as
// runs rather than one id each, so a definition with an enormous range costs
// no memory.
class FrameIds {
public:
    FrameIds() = default;
    FrameIds(std::uint32_t base, std::span<const vale_formats::FrameRange> ranges);
    // Each id on its own.
    FrameIds(std::initializer_list<std::uint32_t> ids);

    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The id at `index` < size().
    std::uint32_t operator[](std::uint64_t index) const;
    std::uint32_t front() const { return (*this)[0]; }
    void clear() {
        runs_.clear();
        size_ = 0;
    }

    // The same ids in the same order.
    friend bool operator==(const FrameIds& a, const FrameIds& b);

private:
    struct Run {
        // The unclamped id of the run's first frame, and how many frames of
        // the list come before the run.
        std::uint64_t first = 0;
        std::uint64_t before = 0;
    };
    void add(std::uint64_t first, std::uint64_t count);

    std::vector<Run> runs_;
    std::uint64_t size_ = 0;
};

struct AnimationSet {
    // The store has an animation definition for the type.
    bool animated = false;
    FrameIds toward;
    FrameIds away;
    // From the definition's turn frames, else its loop frames.
    FrameIds turn;
    std::optional<std::uint32_t> alt_base;
    // Progress units per still frame; at least 1.
    std::uint32_t period = 1;
    bool building = false;
    // Drawn whole from its own tile rather than in strips.
    bool simple = false;
    std::array<std::uint32_t, 4> looks{NO_SPRITE, NO_SPRITE, NO_SPRITE, NO_SPRITE};
    // The object record's code (1 a water object); 0 without a record.
    std::uint16_t code = 0;
    // The object record's category byte (bit n = category n); 0 without a record.
    std::uint8_t category = 0;
};

// The set of types that have none: it draws nothing.
const AnimationSet& empty_set();

// The set of type t, or the empty set beyond the list.
inline const AnimationSet& set_of(std::span<const AnimationSet> sets, std::uint32_t type) {
    return type < sets.size() ? sets[type] : empty_set();
}

// One set per type from 0 (the visitor) to the last record, at most 65535.
std::vector<AnimationSet> build_sets(const vale_sim::CatalogSource& source);
AnimationSet build_set(const vale_sim::CatalogSource& source, vale_sim::ObjectType type);

// The sprite of a creature of an animated set: a turn frame while it turns,
// else the still pose of its facing at its progress; none when the lists have
// nothing for it.
std::optional<std::uint32_t> pick_frame(const AnimationSet& set, const vale_sim::Creature& creature);

}  // namespace vale_render
