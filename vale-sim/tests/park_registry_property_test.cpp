// Random sequences of registry changes; after every change each invariant is
// recomputed from `objects` and `creatures` and compared with the indexes.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "vale_sim/park.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace {

using vale_sim::Creature;
using vale_sim::FixedObject;
using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::Park;
using vale_sim::Tile;

// Drives one park through random changes. Every choice is drawn from `random_`, so a seed repeats
// the same sequence on each run with the same standard library, and a failure can be replayed from
// its seed.
class RegistryWalk {
public:
    explicit RegistryWalk(std::uint32_t seed) : random_(seed) {}

    // One random change; returns its description for failure messages.
    std::string step() {
        // pick(9) gives 0 to 8, so `default` stands for 8 alone. Four of the nine values add
        // something and two remove, which lets the park fill up over a long walk.
        switch (pick(9)) {
            case 0:
            case 1: {
                FixedObject object;
                object.object_type = type();
                object.tile = tile();
                object.size = static_cast<std::uint8_t>(pick(4));
                const auto added = park_.add_object_if_free(object);
                // The result has two layers: the outer one fails with a footprint error, the inner
                // one is empty when no id was left. Ids start at 1, so a printed 0 means that none
                // was given.
                return fmt::format("add object {} at {} size {}: {}", object.object_type, object.tile, object.size,
                                   added ? std::to_string(added->value_or(0)) : added.error().message());
            }
            case 2:
            case 3: {
                Creature creature;
                creature.object_type = type();
                creature.tile = tile();
                if (creature.object_type == 0) creature.colour_set = static_cast<std::uint8_t>(pick(108));
                const auto id = park_.add_creature(creature);
                return fmt::format("add creature {} at {}: {}", creature.object_type, creature.tile, id.value_or(0));
            }
            case 4: {
                const ObjectId id = some_id();
                return fmt::format("remove object {}: {}", id, park_.remove_object(id).has_value());
            }
            case 5: {
                const ObjectId id = some_id();
                return fmt::format("remove creature {}: {}", id, park_.remove_creature(id).has_value());
            }
            case 6: {
                const ObjectId id = some_id();
                return fmt::format("mark dead {}: {}", id, park_.mark_dead(id).has_value());
            }
            case 7: {
                const ObjectId id = some_id();
                const ObjectType to = type();
                return fmt::format("set type of {} to {}: {}", id, to, park_.set_object_type(id, to));
            }
            default: {
                const ObjectId id = some_id();
                Creature moved;
                // For an id that holds no creature, `moved` keeps its default values and the call
                // below is still made, so the walk also covers moves that must change nothing.
                if (const auto* old = park_.creature(id)) moved = *old;
                // Tile and type are redrawn independently, each half the time, so one index may
                // have to change while the other stays.
                if (pick(2) == 0) moved.tile = tile();
                if (pick(2) == 0) moved.object_type = type();
                moved.progress = static_cast<std::uint8_t>(pick(49));
                park_.move_creature(id, moved);
                return fmt::format("move creature {} to {} as {}", id, moved.tile, moved.object_type);
            }
        }
    }

    const Park& park() const { return park_; }

private:
    // The distribution includes both ends, hence `bound - 1`. `bound` must be at least 1: for 0
    // the subtraction wraps to 4294967295.
    std::uint32_t pick(std::uint32_t bound) { return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random_); }
    // Few types and a crowded corner of the map (plus the map's far edges) so
    // that footprints collide and tiles hold several creatures.
    ObjectType type() { return static_cast<ObjectType>(pick(5)); }
    Tile tile() {
        // One draw in eight has y 0 or 127 and x 126 or 127, where larger footprints can leave the
        // map. Braces evaluate left to right, so the order of the two draws is fixed.
        if (pick(8) == 0) return Tile{static_cast<std::uint8_t>(pick(2) * 127), static_cast<std::uint8_t>(126 + pick(2))};
        return Tile{static_cast<std::uint8_t>(3 + pick(6)), static_cast<std::uint8_t>(5 + pick(9))};
    }
    // Mostly an id that exists, sometimes one that does not.
    ObjectId some_id() { return pick(10) == 0 ? park_.next_id() + pick(3) : 1 + pick(park_.next_id()); }

    std::mt19937 random_;
    Park park_;
};

// What the queries answer, recomputed from the records.
void expect_queries_agree(const Park& park) {
    std::set<ObjectType> types;
    for (const auto& [id, object] : park.objects()) types.insert(object.object_type);
    for (const auto& [id, creature] : park.creatures()) types.insert(creature.object_type);
    for (const ObjectType type : types) {
        std::vector<ObjectId> all;
        std::vector<ObjectId> living;
        // Going up through the ids makes both expected lists ascending, so the comparisons below
        // check the order of the answers as well as their content.
        for (ObjectId id = 1; id < park.next_id(); ++id) {
            const auto* object = park.object(id);
            const auto* creature = park.creature(id);
            if (object != nullptr && object->object_type == type) {
                all.push_back(id);
                if (!object->dead) living.push_back(id);
            }
            if (creature != nullptr && creature->object_type == type) {
                all.push_back(id);
                living.push_back(id);
            }
        }
        ASSERT_EQ(vale_sim::collect_ids(park.objects_of_type(type)), all) << "type " << type;
        ASSERT_EQ(vale_sim::collect_ids(park.ids_of_type(type)), living) << "type " << type;
        ASSERT_EQ(park.population_of(type), living.size()) << "type " << type;
        ASSERT_EQ(park.first_of_type(type), all.empty() ? std::nullopt : std::optional<ObjectId>(all.front()));
    }
    for (const auto& [tile, list] : park.creatures_by_tile()) {
        const auto seen = park.creatures_at(tile);
        ASSERT_EQ(std::vector<ObjectId>(seen.begin(), seen.end()), list);
    }
}

class RegistryProperty : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RegistryProperty, EveryChangeKeepsTheInvariants) {
    RegistryWalk walk(GetParam());
    std::vector<std::string> history;
    for (int i = 0; i < 600; ++i) {
        history.push_back(walk.step());
        const auto faults = vale_test::registry_faults(walk.park());
        if (!faults.empty()) {
            std::string account = "after: ";
            // Shows at most the last eight changes. The size check keeps `end() - 8` from pointing
            // before the beginning in a short history.
            for (auto it = history.size() > 8 ? history.end() - 8 : history.begin(); it != history.end(); ++it) {
                account += "\n  " + *it;
            }
            for (const auto& fault : faults) account += "\nfault: " + fault;
            FAIL() << account;
        }
        // Recomputing the queries scans all ids once per type, so it runs on every 50th step only:
        // i = 49, 99 and so on up to 599, the last one.
        if (i % 50 == 49) {
            // An ASSERT inside the helper ends just the helper; this wrapper ends the test too.
            ASSERT_NO_FATAL_FAILURE(expect_queries_agree(walk.park()));
        }
    }
    // The walk did exercise the registry.
    EXPECT_GT(walk.park().objects().size() + walk.park().creatures().size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RegistryProperty, testing::Values(1u, 2u, 3u, 5u, 8u, 13u));

}  // namespace
