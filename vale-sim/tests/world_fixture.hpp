#pragma once
// A world with a test catalogue, and the few ways the subsystem tests fill
// and drive it.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vale_sim/catalog.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace vale_test {

struct WorldFixture {
    vale_sim::Catalog catalog;
    vale_sim::World world = vale_sim::World::new_(1);

    explicit WorldFixture(vale_sim::Catalog c) : catalog(std::move(c)) {}

    vale_sim::Park& park() { return world.park; }

    // A fixed object whose footprint must be free.
    vale_sim::ObjectId object(vale_sim::ObjectType type, vale_sim::Tile anchor, std::uint8_t size = 1) {
        vale_sim::FixedObject object;
        object.object_type = type;
        object.tile = anchor;
        object.size = size;
        const auto id = park().add_object_if_free(object);
        EXPECT_TRUE(id && *id) << "no room for " << type;
        return id && *id ? **id : 0;
    }

    // Terrain from a text picture (see ParkBuilder) with its top left at `origin`.
    void terrain(std::initializer_list<std::string_view> rows, vale_sim::Tile origin) {
        ParkBuilder builder(std::move(world.park));
        builder.terrain(rows, origin);
        world.park = std::move(builder.park());
    }

    // Runs one step from a chosen generator state and gives its events.
    std::vector<vale_sim::GameEvent> run(std::uint32_t state, const std::function<void(vale_sim::SimContext&)>& step) {
        world.rng_state = state;
        vale_sim::SimContext ctx(catalog, world);
        step(ctx);
        return ctx.events;
    }
};

}  // namespace vale_test
