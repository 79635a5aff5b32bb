#include "vale_test/sim/busy_park.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "placement.hpp"
#include "terrain.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace vale_test {

namespace {

namespace s = sample;
using vale_formats::ObjectRecord;
using vale_sim::CELL_COUNT;
using vale_sim::Creature;
using vale_sim::FixedObject;
using vale_sim::MAP_SIZE;
using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::Park;
using vale_sim::TerrainLevel;
using vale_sim::Tile;

// The layout's own dice, apart from the simulation's generator.
struct Dice {
    std::uint32_t state;
    std::uint32_t below(std::uint32_t n) {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) % n;
    }
    bool percent(std::uint32_t p) { return below(100) < p; }
};

vale_sim::CreatureMotion pose(Dice& dice) {
    if (dice.percent(20))
        return {1, static_cast<std::uint8_t>(1 + dice.below(8)), static_cast<std::uint8_t>(dice.below(3))};
    return {0, static_cast<std::uint8_t>(dice.below(4)), 0};
}

Tile tile_of(std::uint32_t y, std::uint32_t x) { return Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)}; }

// Row first, then column: two draws in a fixed order, within the square of
// side `side` at the map's top left corner.
Tile random_tile(Dice& dice, std::uint32_t side) {
    const std::uint32_t y = dice.below(side);
    return tile_of(y, dice.below(side));
}

// A count of the whole map's layout for the share of the map a square of side
// `side` covers.
int share(int whole_map, std::uint32_t side) {
    return static_cast<int>(static_cast<std::uint64_t>(whole_map) * side * side / CELL_COUNT);
}

const ObjectRecord* record_of(std::span<const ObjectRecord> records, ObjectType type) {
    return type >= 1 && type <= records.size() ? &records[type - 1] : nullptr;
}

// Where the layout's things go: straight into a park, or through the game.
class Filler {
public:
    virtual ~Filler() = default;
    virtual const Park& park() const = 0;
    // False when the footprint is taken or leaves the map.
    virtual bool object(const FixedObject& object) = 0;
    virtual void creature(const Creature& creature) = 0;
};

// The park's terrain must already be in place. The draws of the dice do not
// depend on the filler, so both forms get the same layout. Only the square of
// side `side` at the top left corner is filled, as crowded as the whole map.
void lay_out(Filler& filler, std::span<const ObjectRecord> records, std::uint32_t seed, std::uint32_t side) {
    const Park& park = filler.park();
    Dice dice{seed * 7919u + 1u};
    auto level = [&](std::uint32_t x, std::uint32_t y) { return park.tiles[y * MAP_SIZE + x].level; };

    // Trails every ninth row and column, boardwalks where they cross water.
    std::vector<bool> trail(CELL_COUNT);
    for (std::uint32_t y = 2; y < side - 2; ++y)
        for (std::uint32_t x = 2; x < side - 2; ++x) trail[y * MAP_SIZE + x] = x % 9 == 4 || y % 9 == 4;
    std::vector<Tile> trail_tiles;
    for (std::uint32_t i = 0; i < CELL_COUNT; ++i) {
        if (!trail[i]) continue;
        const std::uint32_t y = i / MAP_SIZE, x = i % MAP_SIZE;
        FixedObject piece;
        piece.tile = tile_of(y, x);
        piece.object_type = level(x, y) == TerrainLevel::Land ? s::PATH : s::BRIDGE;
        piece.shape = static_cast<std::uint8_t>((trail[i - MAP_SIZE] ? 1 : 0) | (trail[i + 1] ? 2 : 0) |
                                                (trail[i + MAP_SIZE] ? 4 : 0) | (trail[i - 1] ? 8 : 0));
        if (filler.object(piece)) trail_tiles.push_back(piece.tile);
    }

    // Facilities on dry land.
    const std::uint16_t facilities[] = {171, 172, 173, 176, 177, 178, 179, 181, 182, 183,
                                        184, 185, 186, 187, 199, 200, 201, 202, 203, 204};
    for (int tries = 0; tries < share(600, side); ++tries) {
        const std::uint16_t type = facilities[dice.below(std::size(facilities))];
        const ObjectRecord* record = record_of(records, type);
        const auto* people = record ? record->body.get<vale_formats::ObjectBody::People>() : nullptr;
        FixedObject facility;
        facility.object_type = type;
        facility.size = people ? std::max<std::uint8_t>(people->people_bytes[0], 1) : 1;
        facility.tile = random_tile(dice, side);
        const std::uint8_t phases[] = {255, 255, 1, 2, 3};
        facility.use = {phases[dice.below(5)], static_cast<std::uint8_t>(dice.below(108)),
                        static_cast<std::uint8_t>(dice.below(3))};
        const auto footprint = park.footprint_free(facility);
        if (!footprint) continue;
        bool dry = true;
        for (const Tile t : *footprint) dry = dry && level(t.x, t.y) == TerrainLevel::Land;
        if (dry) filler.object(facility);
    }

    // Plants on most of the free land, a few of them dead; marsh plants in the shallows.
    for (std::uint32_t i = 0; i < CELL_COUNT; ++i) {
        if (park.cells()[i] || i / MAP_SIZE >= side || i % MAP_SIZE >= side) continue;
        FixedObject plant;
        plant.tile = tile_of(i / MAP_SIZE, i % MAP_SIZE);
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
        filler.object(plant);
    }

    // Animals wherever their kind can stand, visitors along the trails.
    for (int n = 0; n < share(1200, side); ++n) {
        Creature animal;
        animal.object_type = static_cast<std::uint16_t>(s::FIRST_MAMMAL + dice.below(s::FIRST_PEOPLE - s::FIRST_MAMMAL));
        const ObjectRecord* record = record_of(records, animal.object_type);
        animal.tile = random_tile(dice, side);
        const auto terrain = static_cast<std::uint8_t>(level(animal.tile.x, animal.tile.y));
        if (!record || !(record->terrain_mask & (1u << terrain))) continue;
        animal.motion = pose(dice);
        animal.progress = static_cast<std::uint8_t>(dice.below(49));
        filler.creature(animal);
    }
    for (int n = 0; n < share(1500, side) && !trail_tiles.empty(); ++n) {
        Creature visitor;
        visitor.tile = trail_tiles[dice.below(static_cast<std::uint32_t>(trail_tiles.size()))];
        if (!dice.percent(10)) visitor.colour_set = static_cast<std::uint8_t>(dice.below(108));
        visitor.motion = pose(dice);
        visitor.progress = static_cast<std::uint8_t>(dice.below(49));
        filler.creature(visitor);
    }
}

class DrawingFiller final : public Filler {
public:
    explicit DrawingFiller(Park& park) : park_(park) {}
    const Park& park() const override { return park_; }
    bool object(const FixedObject& object) override { return park_.add_object_if_free(object).has_value(); }
    void creature(const Creature& creature) override { park_.add_creature(creature); }

private:
    Park& park_;
};

// Places as the subsystems do; the pose, the use and the path shape of the
// layout are left to the game, only death and age are kept.
class PlayFiller final : public Filler {
public:
    PlayFiller(vale_sim::SimContext& ctx, std::uint32_t seed) : ctx_(ctx), ages_{seed * 31u + 7u} {}
    const Park& park() const override { return ctx_.world.park; }

    bool object(const FixedObject& object) override {
        const auto id = vale_sim::place_object(ctx_, object.object_type, object.tile, vale_sim::Attract::No);
        if (!id) return false;
        if (object.dead) {
            vale_sim::kill_object(ctx_, *id, vale_sim::RemovalCause::Sim);
        } else {
            age(*id, object.object_type);
        }
        return true;
    }

    void creature(const Creature& creature) override {
        const auto id = vale_sim::spawn_creature(ctx_, creature.object_type, creature.tile, vale_sim::Attract::No);
        if (id) age(*id, creature.object_type);
    }

private:
    void age(ObjectId id, ObjectType type) {
        const auto vitals = ctx_.world.object_vitals.find(id);
        const ObjectRecord* record = ctx_.catalog.object_type(type);
        if (vitals == ctx_.world.object_vitals.end() || record == nullptr || record->lifespan == 0) return;
        vitals->second.age = ages_.below(record->lifespan);
    }

    vale_sim::SimContext& ctx_;
    Dice ages_;
};

}  // namespace

Park busy_park(const game_data::GameData& store, std::uint32_t seed) {
    Park park;
    std::uint32_t terrain_state = seed;
    park.tiles = vale_sim::generate_terrain(terrain_state);
    DrawingFiller filler(park);
    lay_out(filler, store.objects.records, seed, MAP_SIZE);
    return park;
}

vale_sim::Simulation busy_simulation(vale_sim::Catalog catalog, std::uint32_t seed, std::uint32_t side) {
    vale_sim::Simulation sim(std::move(catalog), seed);
    // A new park takes over the terrain of the park before it.
    std::uint32_t terrain_state = seed;
    world_of(sim).park.tiles = vale_sim::generate_terrain(terrain_state);
    sim.apply(vale_sim::cmd::StartPark{"Busy", 0, 4});
    vale_sim::SimContext ctx(sim.catalog(), world_of(sim));
    PlayFiller filler(ctx, seed);
    lay_out(filler, sim.catalog().records, seed, side);
    return sim;
}

std::unique_ptr<SampleStore> open_sample_store() {
    auto sample = std::make_unique<SampleStore>();
    if (auto written = write_sample_game(sample->dir.path()); !written) {
        std::fprintf(stderr, "sample game: %s\n", written.error().message().c_str());
        std::abort();
    }
    auto opened = game_data::GameData::open(sample->dir.path());
    if (!opened) {
        std::fprintf(stderr, "sample game: %s\n", opened.error().message().c_str());
        std::abort();
    }
    sample->store = std::move(*opened);
    return sample;
}

}  // namespace vale_test
