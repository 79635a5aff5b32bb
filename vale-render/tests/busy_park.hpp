#pragma once
// A crowded park on the sample game's data, as a long game leaves it: random
// terrain, a grid of trails with boardwalks over the water, visitor facilities
// in use, plants on most free land, animals and visitors in every pose. The
// same seed always gives the same park. Shared by the picture test and the
// drawing benchmark.

#include <cstdint>
#include <vector>

#include "game_data/store.hpp"
#include "vale_render/view.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/terrain.hpp"
#include "vale_test/sample_game.hpp"

namespace busy {

namespace detail {

struct Dice {
    std::uint32_t state;
    std::uint32_t below(std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) % n;
    }
    bool percent(std::uint32_t p) { return below(100) < p; }
};

inline vale_sim::CreatureMotion pose(Dice& dice) {
    if (dice.percent(20))
        return {1, static_cast<std::uint8_t>(1 + dice.below(8)), static_cast<std::uint8_t>(dice.below(3))};
    return {0, static_cast<std::uint8_t>(dice.below(4)), 0};
}

}  // namespace detail

inline vale_sim::Park busy_park(const game_data::GameData& store, std::uint32_t seed = 59) {
    namespace s = vale_test::sample;
    using vale_sim::MAP_SIZE;
    using vale_sim::TerrainLevel;
    using vale_sim::Tile;

    vale_sim::Park park;
    std::uint32_t terrain_state = seed;
    park.tiles = vale_sim::generate_terrain(terrain_state);
    detail::Dice dice{seed * 7919u + 1u};
    auto level = [&](std::uint32_t x, std::uint32_t y) { return park.tiles[y * MAP_SIZE + x].level; };

    // Trails every ninth row and column, boardwalks where they cross water.
    std::vector<bool> trail(vale_sim::CELL_COUNT);
    for (std::uint32_t y = 2; y < MAP_SIZE - 2; ++y)
        for (std::uint32_t x = 2; x < MAP_SIZE - 2; ++x) trail[y * MAP_SIZE + x] = x % 9 == 4 || y % 9 == 4;
    std::vector<Tile> trail_tiles;
    for (std::uint32_t i = 0; i < vale_sim::CELL_COUNT; ++i) {
        if (!trail[i]) continue;
        const std::uint32_t y = i / MAP_SIZE, x = i % MAP_SIZE;
        vale_sim::FixedObject piece;
        piece.tile = Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)};
        piece.object_type = level(x, y) == TerrainLevel::Land ? s::PATH : s::BRIDGE;
        piece.shape = static_cast<std::uint8_t>((trail[i - MAP_SIZE] ? 1 : 0) | (trail[i + 1] ? 2 : 0) |
                                                (trail[i + MAP_SIZE] ? 4 : 0) | (trail[i - 1] ? 8 : 0));
        if (park.add_object_if_free(piece)) trail_tiles.push_back(piece.tile);
    }

    // Facilities on dry land, many with a visitor going in, staying or coming out.
    const std::uint16_t facilities[] = {171, 172, 173, 176, 177, 178, 179, 181, 182, 183,
                                        184, 185, 186, 187, 199, 200, 201, 202, 203, 204};
    for (int tries = 0; tries < 600; ++tries) {
        const std::uint16_t type = facilities[dice.below(std::size(facilities))];
        const auto* record = store.objects.get(type);
        const auto* people = record ? record->body.get<vale_formats::ObjectBody::People>() : nullptr;
        vale_sim::FixedObject facility;
        facility.object_type = type;
        facility.size = people ? std::max<std::uint8_t>(people->people_bytes[0], 1) : 1;
        facility.tile = Tile{static_cast<std::uint8_t>(dice.below(MAP_SIZE)), static_cast<std::uint8_t>(dice.below(MAP_SIZE))};
        const std::uint8_t phases[] = {255, 255, 1, 2, 3};
        facility.use = {phases[dice.below(5)], static_cast<std::uint8_t>(dice.below(108)), static_cast<std::uint8_t>(dice.below(3))};
        const auto footprint = park.footprint_free(facility);
        if (!footprint) continue;
        bool dry = true;
        for (const Tile t : *footprint) dry = dry && level(t.x, t.y) == TerrainLevel::Land;
        if (dry) park.add_object_if_free(facility);
    }

    // Plants on most of the free land, a few of them dead; marsh plants in the shallows.
    for (std::uint32_t i = 0; i < vale_sim::CELL_COUNT; ++i) {
        if (park.cells[i]) continue;
        vale_sim::FixedObject plant;
        plant.tile = Tile{static_cast<std::uint8_t>(i / MAP_SIZE), static_cast<std::uint8_t>(i % MAP_SIZE)};
        const std::uint32_t roll = dice.below(100);
        if (park.tiles[i].level == TerrainLevel::Shallow) {
            if (roll >= 12) continue;
            plant.object_type = s::VARIANT_WATER_FORM;
        } else if (park.tiles[i].level != TerrainLevel::Land || roll >= 55) {
            continue;
        } else if (roll < 25) {
            plant.object_type = static_cast<std::uint16_t>(s::TREE_SAPLING + dice.below(s::FIRST_SHRUB - s::TREE_SAPLING));
        } else if (roll < 40) {
            plant.object_type = static_cast<std::uint16_t>(s::FIRST_SHRUB + dice.below(s::FIRST_FLOWER - s::FIRST_SHRUB));
        } else {
            plant.object_type = static_cast<std::uint16_t>(s::FIRST_FLOWER + dice.below(s::VARIANT_PLANT - s::FIRST_FLOWER));
        }
        plant.dead = dice.percent(3);
        park.add_object_if_free(plant);
    }

    // Animals wherever their kind can stand, visitors along the trails.
    for (int n = 0; n < 1200; ++n) {
        vale_sim::Creature animal;
        animal.object_type = static_cast<std::uint16_t>(s::FIRST_MAMMAL + dice.below(s::FIRST_PEOPLE - s::FIRST_MAMMAL));
        const auto* record = store.objects.get(animal.object_type);
        animal.tile = Tile{static_cast<std::uint8_t>(dice.below(MAP_SIZE)), static_cast<std::uint8_t>(dice.below(MAP_SIZE))};
        const auto terrain = static_cast<std::uint8_t>(level(animal.tile.x, animal.tile.y));
        if (!record || !(record->terrain_mask & (1u << terrain))) continue;
        animal.motion = detail::pose(dice);
        animal.progress = static_cast<std::uint8_t>(dice.below(49));
        park.add_creature(animal);
    }
    for (int n = 0; n < 1500; ++n) {
        vale_sim::Creature visitor;
        visitor.tile = trail_tiles[dice.below(static_cast<std::uint32_t>(trail_tiles.size()))];
        if (!dice.percent(10)) visitor.colour_set = static_cast<std::uint8_t>(dice.below(108));
        visitor.motion = detail::pose(dice);
        visitor.progress = static_cast<std::uint8_t>(dice.below(49));
        park.add_creature(visitor);
    }
    return park;
}

// A view of the frame whose centre shows the middle of the map.
inline vale_render::Viewport centred_view(std::int32_t width, std::int32_t height) {
    // Cell (64, 64) at (width / 2, height / 2): its position is 40 (b − a) across
    // and 21 (128 − a − b) + 21 down from an origin cell (a, b).
    const std::int32_t diff = width / 80;
    const std::int32_t sum = 129 - height / 42;
    const std::int32_t a = (sum - diff) / 2;
    return vale_render::Viewport{0, 0, width, height, a, a + diff};
}

}  // namespace busy
