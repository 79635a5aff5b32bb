#include "walk.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vale_test/sim/park_builder.hpp"

namespace {

using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::Park;
using vale_sim::Tile;
using vale_sim::WalkIds;
using vale_test::ParkBuilder;

constexpr ObjectType KIND = 3;
constexpr ObjectType OTHER = 4;

// Three objects of KIND (ids 1, 3, 4) with one of OTHER between them (id 2).
struct WalkPark {
    Park park;
    WalkPark() {
        ParkBuilder builder;
        builder.object(KIND, Tile{5, 7});
        builder.object(OTHER, Tile{5, 8});
        builder.object(KIND, Tile{5, 9});
        builder.object(KIND, Tile{5, 10});
        park = builder.build();
    }
    ObjectId add(ObjectType type) {
        for (std::uint8_t x = 20;; ++x) {
            vale_sim::FixedObject object;
            object.object_type = type;
            object.tile = Tile{9, x};
            if (park.footprint_free(object)) return **park.add_object_if_free(object);
        }
    }
};

// Each walk, visiting 1, 3, 4: at the visit of 1 it places a new object of the
// type (id 5) and removes 3; at the visit of 4 it places another one (id 6).
template <class Walk>
std::vector<ObjectId> visits(Walk walk) {
    WalkPark w;
    std::vector<ObjectId> seen;
    walk(w.park, [&](ObjectId id) {
        seen.push_back(id);
        if (id == 1) {
            w.add(KIND);
            w.park.remove_object(3);
        }
        if (id == 4) w.add(KIND);
    });
    return seen;
}

TEST(Walk, TheThreeWalksDifferForObjectsMadeAndRemovedDuringTheWalk) {
    // The snapshot still hands out the removed 3 and never the new ones.
    EXPECT_EQ(visits([](const Park& p, auto&& f) { vale_sim::walk_snapshot(p, KIND, WalkIds::All, f); }),
              (std::vector<ObjectId>{1, 3, 4}));
    // The ascending walk finishes its batch (3 included), then takes 5 and 6.
    EXPECT_EQ(visits([](const Park& p, auto&& f) { vale_sim::walk_ascending(p, KIND, WalkIds::All, f); }),
              (std::vector<ObjectId>{1, 3, 4, 5, 6}));
    // The successor of 1 was 3, now gone: the walk goes on at 4, then 5 and 6.
    EXPECT_EQ(visits([](const Park& p, auto&& f) { vale_sim::walk_noting_successor(p, KIND, f); }),
              (std::vector<ObjectId>{1, 4, 5, 6}));
}

TEST(Walk, SuccessorWalkEndsAfterAnObjectThatHadNoSuccessor) {
    WalkPark w;
    std::vector<ObjectId> seen;
    // The new object (id 5) appears while the last one (4) is visited.
    vale_sim::walk_noting_successor(w.park, KIND, [&](ObjectId id) {
        seen.push_back(id);
        if (id == 4) w.add(KIND);
    });
    EXPECT_EQ(seen, (std::vector<ObjectId>{1, 3, 4}));
}

TEST(Walk, LivingIdsLeaveDeadPlantsOut) {
    WalkPark w;
    w.park.mark_dead(3);
    EXPECT_EQ(vale_sim::type_ids_above(w.park, KIND, WalkIds::All), (std::vector<ObjectId>{1, 3, 4}));
    EXPECT_EQ(vale_sim::type_ids_above(w.park, KIND, WalkIds::Living), (std::vector<ObjectId>{1, 4}));
    EXPECT_EQ(vale_sim::type_ids_above(w.park, KIND, WalkIds::All, 3), (std::vector<ObjectId>{4}));
    EXPECT_TRUE(vale_sim::type_ids_above(w.park, 9, WalkIds::All).empty());
    std::vector<ObjectId> seen;
    vale_sim::walk_ascending(w.park, 9, WalkIds::All, [&](ObjectId id) { seen.push_back(id); });
    EXPECT_TRUE(seen.empty());
}

}  // namespace
