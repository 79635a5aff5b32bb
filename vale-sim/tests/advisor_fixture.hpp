#pragma once
// Shared by the mail and advisor tests: a catalogue whose type numbers have
// the kinds the mail and the advisor name, a world over it, and generator
// states that make the next draws come out as a test needs.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "vale_sim/catalog.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/random.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/draws.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace advisor_test {

using namespace vale_sim;
using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;

inline constexpr ObjectType TYPE_COUNT = 204;
inline constexpr ObjectType FIRST_SHRUB = 61, FIRST_FLOWER = 96, FIRST_MAMMAL = 105, FIRST_BIRD = 129,
                            FIRST_REPTILE = 159, FIRST_PEOPLE = 171, FIRST_HAZARD = 189;
inline constexpr ObjectType KUDZU = 194;

inline ObjectCategory category_for(ObjectType type) {
    if (type < FIRST_SHRUB) return ObjectCategory::Tree;
    if (type < FIRST_FLOWER) return ObjectCategory::Shrub;
    if (type < FIRST_MAMMAL) return ObjectCategory::Flower;
    if (type < FIRST_BIRD) return ObjectCategory::Mammal;
    if (type < FIRST_REPTILE) return ObjectCategory::Bird;
    if (type < FIRST_PEOPLE) return ObjectCategory::Reptile;
    if (type < FIRST_HAZARD) return ObjectCategory::People;
    return ObjectCategory::Flower;
}

// 204 types: trees, shrubs, flowers, mammals, birds, reptiles, people
// facilities of side 1, then hazard plants; every type has a card, lives on
// land and has a health maximum of 100. Type 194 spreads (code 4).
inline vale_test::CatalogBuilder advisor_catalog_builder() {
    vale_test::CatalogBuilder builder;
    for (ObjectType type = 1; type <= TYPE_COUNT; ++type) {
        auto record = builder.add(category_for(type));
        record.max_health(100);
        if (category_for(type) == ObjectCategory::People) record.building_size(1);
    }
    builder.edit(KUDZU).code(4);
    return builder;
}

// A world over a catalogue, running, with a context for direct calls.
struct AdvisorWorld {
    explicit AdvisorWorld(Catalog catalog_in = advisor_catalog_builder().build(), std::uint32_t seed = 1)
        : catalog(std::move(catalog_in)), world(World::new_(seed)), ctx(catalog, world) {
        world.running = true;
    }
    AdvisorWorld(const AdvisorWorld&) = delete;
    AdvisorWorld& operator=(const AdvisorWorld&) = delete;

    // Puts things into the world's own park.
    ObjectId object(ObjectType type, Tile tile) {
        vale_test::ParkBuilder builder(std::move(world.park));
        const ObjectId id = builder.object(type, tile);
        world.park = builder.build();
        return id;
    }
    ObjectId creature(ObjectType type, Tile tile, std::optional<std::uint8_t> health = std::nullopt) {
        vale_test::ParkBuilder builder(std::move(world.park));
        const ObjectId id = builder.creature(type, tile);
        world.park = builder.build();
        if (health) world.object_vitals[id] = {0, *health};
        return id;
    }
    ObjectId visitor(Tile tile, std::optional<std::uint8_t> colour_set) {
        vale_test::ParkBuilder builder(std::move(world.park));
        const ObjectId id = builder.visitor(tile, colour_set);
        world.park = builder.build();
        return id;
    }
    // `count` creatures of the type, all on one tile.
    void populate(ObjectType type, std::uint32_t count, Tile tile = {10, 10}) {
        for (std::uint32_t i = 0; i < count; ++i) creature(type, tile);
    }
    void clear_events() { ctx.events.clear(); }

    Catalog catalog;
    World world;
    SimContext ctx;
};

using DrawTest = vale_test::DrawCondition;
using vale_test::mod_not;

inline DrawTest even() { return vale_test::mod_is(2, 0); }
inline DrawTest odd() { return vale_test::mod_is(2, 1); }
inline DrawTest mod(std::uint32_t n, std::uint32_t r) { return vale_test::mod_is(n, r); }
inline DrawTest any() { return vale_test::any_draw(); }
// A draw that passes every one of the tests.
inline DrawTest all(std::vector<DrawTest> tests) {
    return [=](std::uint16_t v) {
        for (const auto& test : tests) {
            if (!test(v)) return false;
        }
        return true;
    };
}

// The smallest generator state whose next draws pass the tests in order.
inline std::uint32_t state_for(std::span<const DrawTest> tests) {
    return vale_test::state_where(std::vector<DrawTest>(tests.begin(), tests.end()));
}
inline std::uint32_t state_for(std::initializer_list<DrawTest> tests) {
    return state_for(std::span<const DrawTest>(tests.begin(), tests.size()));
}

// The generator state after n draws.
inline std::uint32_t after_draws(std::uint32_t state, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) next_random(state);
    return state;
}

}  // namespace advisor_test
