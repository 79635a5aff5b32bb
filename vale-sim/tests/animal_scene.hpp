#pragma once
// A small park of plants and animals for the animal tests: a catalogue with a
// grazer, a predator, a fish eater, an insect eater, wildlife and the hazard
// types, a world built on it, and helpers that add things with their vitals
// and count the generator draws a step takes.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "draw_control.hpp"
#include "subsystems/animals.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/world.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/event_text.hpp"
#include "vale_test/sim/park_builder.hpp"

namespace animal_scene {

using vale_formats::ObjectCategory;
using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::Tile;

// Food classes: 0 grass, 1 leaves, 2 small mammals, 5 small birds, 7 water
// birds, 9 foxes, 15 insects, 16 fish (the last two only as diets).
constexpr ObjectType GRASS = 1;    // flower, food class 0
constexpr ObjectType BUSH = 2;     // shrub, food class 1
constexpr ObjectType RABBIT = 3;   // eats grass; food class 2; breeds rabbits
constexpr ObjectType FOX = 4;      // predator of class 2, insects when there is no prey
constexpr ObjectType HERON = 5;    // eats fish
constexpr ObjectType FINCH = 6;    // eats insects; food class 5
constexpr ObjectType KIOSK = 7;    // a people facility
constexpr ObjectType BRIDGE = 8;   // a path (code 1)
constexpr ObjectType DUCK = 9;     // wildlife on deep water
constexpr ObjectType FROG = 10;    // breeds tadpoles, whose second form is the frog
constexpr ObjectType TADPOLE = 11; // water only
constexpr ObjectType GOAT = 12;    // eats garbage as well as grass
constexpr ObjectType LITTER = 188;
constexpr ObjectType DUMP = 189;
constexpr ObjectType FIRE = 190;

constexpr std::uint32_t FISH_DIET = 1u << 16;
constexpr std::uint32_t INSECT_DIET = 1u << 15;

inline vale_test::CatalogBuilder animal_catalog() {
    vale_test::CatalogBuilder b;
    b.add(ObjectCategory::Flower, "grass").growth_step(3).max_health(30).food_mask(1u << 0).climate_mask(7);
    b.add(ObjectCategory::Shrub, "bush").growth_step(4).max_health(40).food_mask(1u << 1).climate_mask(7);
    b.add(ObjectCategory::Mammal, "rabbit").growth_step(10).food_need(8).max_health(100).min_temperature(30)
        .lifespan(100).spawn_type(RABBIT).brood(3).season_mask(0x0FFF).food_mask(1u << 2).diet_mask(1u << 0);
    b.add(ObjectCategory::Mammal, "fox").predator().growth_step(8).food_need(10).max_health(120).lifespan(200)
        .food_mask(1u << 9).diet_mask((1u << 2) | INSECT_DIET);
    b.add(ObjectCategory::Bird, "heron").terrain_mask(3).growth_step(6).food_need(6).max_health(60)
        .food_mask(1u << 7).diet_mask(FISH_DIET);
    b.add(ObjectCategory::Bird, "finch").growth_step(4).food_need(4).max_health(40).food_mask(1u << 5)
        .diet_mask(INSECT_DIET);
    b.add(ObjectCategory::People, "kiosk");
    b.add(ObjectCategory::People, "bridge").code(1).terrain_mask(7);
    b.add(ObjectCategory::Bird, "duck").code(11).terrain_mask(4).growth_step(2).food_need(2).max_health(20);
    b.add(ObjectCategory::Reptile, "frog").growth_step(4).food_need(2).max_health(30).spawn_type(TADPOLE).brood(2)
        .season_mask(0x0FFF);
    b.add(ObjectCategory::Reptile, "tadpole").terrain_mask(6).growth_step(2).food_need(1).max_health(10)
        .spawn_type(FROG);
    b.add(ObjectCategory::Mammal, "goat").growth_step(6).food_need(6).max_health(80).food_mask(1u << 3)
        .diet_mask((1u << 0) | 0x4000);
    while (b.records().size() < LITTER - 1) b.add(ObjectCategory::Mammal, "filler");
    b.add(ObjectCategory::People, "litter").max_health(5);
    b.add(ObjectCategory::People, "dump").building_size(2).max_health(50);
    for (int i = 0; i < 3; ++i) b.add(ObjectCategory::People, "fire").code(9);
    return b;
}

// A warm park (temperature 100, climate 5); terrain rows are painted from
// (0, 0), so a row's index is its y and a character's index its x.
struct Scene {
    vale_test::CatalogBuilder builder = animal_catalog();
    vale_sim::Catalog catalog;
    vale_sim::World world = vale_sim::World::new_(1);
    std::optional<vale_sim::SimContext> ctx;
    vale_sim::Animals animals;

    explicit Scene(const std::function<void(vale_test::CatalogBuilder&)>& edit = {},
                   std::initializer_list<std::string_view> terrain = {}) {
        if (edit) edit(builder);
        catalog = builder.build();
        vale_test::ParkBuilder park;
        if (terrain.size() != 0) park.terrain(terrain);
        world.park = park.build();
        world.park.temperature = 100;
        world.park.climate = 5;
        ctx.emplace(catalog, world);
    }

    const vale_formats::ObjectRecord& record(ObjectType type) const { return *catalog.object_type(type); }

    ObjectId object(ObjectType type, Tile at, std::optional<std::uint8_t> health = {}, bool vitals = true) {
        vale_sim::FixedObject object;
        object.object_type = type;
        object.tile = at;
        if (type == DUMP) object.size = 2;
        const ObjectId id = **world.park.add_object_if_free(object);
        if (vitals) world.object_vitals[id] = {0, health.value_or(record(type).max_health)};
        return id;
    }

    ObjectId animal(ObjectType type, Tile at, std::optional<std::uint8_t> health = {}, std::uint32_t age = 0,
                    std::uint8_t facing = 0) {
        vale_sim::Creature creature;
        creature.object_type = type;
        creature.tile = at;
        creature.motion.direction = facing;
        const ObjectId id = *world.park.add_creature(creature);
        world.object_vitals[id] = {age, health.value_or(record(type).max_health)};
        return id;
    }

    // The population the steps read from the history: the newest sample.
    void history(ObjectType type, std::uint32_t population) {
        vale_sim::History history;
        history.rings[0][0] = population;
        world.histories[type] = history;
    }

    vale_sim::AnimalProfile profile(ObjectType type) const { return *vale_sim::animal_profile(catalog, type); }
    std::uint8_t health(ObjectId id) const { return world.object_vitals.at(id).health; }
    bool alive(ObjectId id) const { return world.park.creature(id) != nullptr; }
    std::uint32_t tally(ObjectType type, std::size_t slot) const { return world.tally(type).counters[slot]; }
    void take_census() { animals.census = vale_sim::take_food_census(catalog, world); }

    // Runs `step` from a generator state and gives the number of draws it took.
    std::uint32_t run(std::uint32_t state, const std::function<void(vale_sim::SimContext&)>& step) {
        world.rng_state = state;
        step(*ctx);
        return draw_control::draws_between(state, world.rng_state).value();
    }
};

using vale_test::text::removed;
using vale_test::text::spawned;

}  // namespace animal_scene
