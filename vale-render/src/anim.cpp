/*
 * Turns the catalog's records and animation definitions into one set per object type, and picks a
 * creature's sprite from such a set. build_sets calls build_set for each type, which settles the
 * looks and stores the frame lists as compact runs of ids. pick_frame later needs only the set and
 * the creature, not the catalog. Its lookups go through FrameIds, which finds the run holding an
 * index and counts on from there.
 */
#include "vale_render/anim.hpp"

#include <algorithm>
#include <limits>

namespace vale_render {

namespace {

using vale_formats::FrameList;

FrameIds frame_ids(std::uint32_t base, const std::optional<FrameList>& frames) {
    if (!frames) return {};
    return FrameIds(base, *frames);
}

struct Direction {
    std::uint8_t block;
    std::uint8_t fallback;
};

// By turn code − 1: which quarter of the turn frames shows the turn, and which
// still list stands in when that frame is missing (1, 2 toward; 0, 3 away).
constexpr std::array<Direction, 8> DIRECTIONS{{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 3}, {0, 2}, {1, 1}, {2, 0}}};

// The check must come first, since front() on an empty list would step back before the first run.
std::optional<std::uint32_t> first_of(const FrameIds& list) {
    if (list.empty()) return std::nullopt;
    return list.front();
}

}  // namespace

FrameIds::FrameIds(std::uint32_t base, std::span<const vale_formats::FrameRange> ranges) {
    for (const auto& range : ranges) {
        // A reversed range adds nothing; its unsigned length would otherwise wrap to an enormous
        // count.
        if (range.last < range.first) continue;
        add(std::uint64_t{base} + range.first, std::uint64_t{range.last} - range.first + 1);
    }
}

FrameIds::FrameIds(std::initializer_list<std::uint32_t> ids) {
    for (const std::uint32_t id : ids) add(id, 1);
}

// Expects a count of at least 1. After ids 5010 to 5012, a range starting at 5013 only raises the
// size, while one starting at 5020 opens a new run with 3 frames before it.
void FrameIds::add(std::uint64_t first, std::uint64_t count) {
    // A run that goes on from the last one joins it.
    if (runs_.empty() || runs_.back().first + (size_ - runs_.back().before) != first) runs_.push_back({first, size_});
    size_ += count;
}

std::uint32_t FrameIds::operator[](std::uint64_t index) const {
    // The last run that starts at or before the index.
    auto run = std::upper_bound(runs_.begin(), runs_.end(), index,
                                [](std::uint64_t i, const Run& r) { return i < r.before; });
    // The first run has 0 frames before it, so a valid index always leaves a run to step back to.
    --run;
    constexpr std::uint64_t MAX_ID = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::min(run->first + (index - run->before), MAX_ID));
}

// Compares ids rather than runs, because clamping lets different runs give equal ids: a run of two
// from 4294967295 equals that id listed twice.
bool operator==(const FrameIds& a, const FrameIds& b) {
    if (a.size_ != b.size_) return false;
    for (std::uint64_t i = 0; i < a.size_; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

const AnimationSet& empty_set() {
    static const AnimationSet set{};
    return set;
}

AnimationSet build_set(const vale_sim::CatalogSource& source, vale_sim::ObjectType type) {
    AnimationSet set;
    const std::uint32_t green = LOOK_GREEN_BASE + type;
    const std::uint32_t autumn = source.has_sprite(LOOK_AUTUMN_BASE + type) ? LOOK_AUTUMN_BASE + type : green;
    const bool has_winter = source.has_sprite(LOOK_WINTER_BASE + type);
    const std::uint32_t winter = has_winter ? LOOK_WINTER_BASE + type : autumn;
    // A dead plant falls back to its winter look and then to green, never to autumn.
    std::uint32_t dead = green;
    if (source.has_sprite(LOOK_DEAD_BASE + type))
        dead = LOOK_DEAD_BASE + type;
    else if (has_winter)
        dead = LOOK_WINTER_BASE + type;
    set.looks = {green, autumn, winter, dead};

    const auto records = source.object_records();
    // Records start at type 1, so type 0 keeps code and category 0.
    if (type >= 1 && type <= records.size()) {
        set.code = records[type - 1].code;
        set.category = records[type - 1].category_byte;
    }

    if (const vale_formats::AnimationDef* def = source.animation_for_kind(type)) {
        set.animated = true;
        set.toward = frame_ids(def->base_id, def->toward_frames);
        set.away = frame_ids(def->base_id, def->away_frames);
        set.turn = frame_ids(def->base_id, def->turn_frames ? def->turn_frames : def->loop_frames);
        set.alt_base = def->alt_base;
        // A missing speed and a speed of 0 both become 1, as pick_frame divides by the period.
        set.period = std::max<std::uint32_t>(def->speed.value_or(1), 1);
        set.building = def->building;
        set.simple = def->simple.value_or(0) != 0;
    }
    return set;
}

std::vector<AnimationSet> build_sets(const vale_sim::CatalogSource& source) {
    const std::size_t last = std::min<std::size_t>(source.object_records().size(), 65535);
    std::vector<AnimationSet> sets;
    sets.reserve(last + 1);
    // The position in the list is the type itself, which set_of relies on.
    for (std::size_t t = 0; t <= last; ++t) sets.push_back(build_set(source, static_cast<vale_sim::ObjectType>(t)));
    return sets;
}

std::optional<std::uint32_t> pick_frame(const AnimationSet& set, const vale_sim::Creature& creature) {
    const auto& motion = creature.motion;
    if (motion.moving == 1) {
        const std::uint64_t n = set.turn.size();
        const std::uint64_t block = n / 4;
        const std::size_t d = motion.turn() == 0 ? 0 : motion.turn() - 1u;
        // Holds a long step on the quarter's last frame. With 16 turn frames, turn code 3 and step
        // 9, the block is 4, this is 3 and the index 2 * 4 + 3 = 11.
        const std::uint64_t within = std::min<std::uint64_t>(motion.step, block == 0 ? 0 : block - 1);
        const std::uint64_t index = d < DIRECTIONS.size() ? DIRECTIONS[d].block * block + within : within;
        // An id of 0 counts as a missing frame and leads to the still list.
        if (index < n && set.turn[index] != 0) return set.turn[index];
        const bool toward = d >= DIRECTIONS.size() || DIRECTIONS[d].fallback == 1 || DIRECTIONS[d].fallback == 2;
        return first_of(toward ? set.toward : set.away);
    }

    const FrameIds* list = nullptr;
    std::uint32_t time = creature.progress;
    // Two facings play their list backwards: progress 10 becomes 38. Progress past 48 gives 0
    // instead of wrapping.
    const std::uint32_t back = creature.progress > 48 ? 0 : 48u - creature.progress;
    switch (motion.facing()) {
        case vale_sim::Facing::MinusY: list = &set.away; break;
        case vale_sim::Facing::PlusX: list = &set.toward; break;
        case vale_sim::Facing::PlusY: list = &set.toward; time = back; break;
        case vale_sim::Facing::MinusX: list = &set.away; time = back; break;
        default: return std::nullopt;
    }
    if (list->empty()) return std::nullopt;
    // With period 4 and 8 frames, time 38 gives 38 / 4 = 9, and 9 % 8 picks frame 1.
    return (*list)[(time / std::max<std::uint32_t>(set.period, 1)) % list->size()];
}

}  // namespace vale_render
