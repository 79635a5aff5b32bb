// Saving and loading a busy park. Both run on the game thread between ticks
// (the suspend autosave among them), so they must stay well below a frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vale_sim/saved_park.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"

namespace {

using namespace vale_sim;

constexpr std::uint32_t OBJECTS = 6000;
constexpr std::uint32_t CREATURES = 600;

// Objects on every few cells, creatures several to a tile, with vitals,
// histories and tallies for a hundred types, and a full inbox.
Simulation busy_simulation() {
    Simulation sim(vale_test::CatalogBuilder{}.build(), 11);
    World& w = sim.world;
    w.running = true;
    Park& park = w.park;
    park.ranger_name = "Busy";
    park.next_id = OBJECTS + CREATURES + 1;
    ObjectId id = 1;
    for (std::uint32_t i = 0; i < OBJECTS; ++i, ++id) {
        FixedObject object;
        object.object_type = static_cast<ObjectType>(1 + i % 100);
        object.tile = Tile::from_cell_index(i * 2 + 1);
        if (i % 7 == 0) object.use = ObjectUse{2, static_cast<std::uint8_t>(i % 108), 3};
        if (!park.check_object(id, object)) std::abort();
        w.object_vitals[id] = ObjectVitals{i, static_cast<std::uint8_t>(i)};
    }
    for (std::uint32_t i = 0; i < CREATURES; ++i, ++id) {
        Creature creature;
        creature.object_type = static_cast<ObjectType>(i % 3 == 0 ? 0 : 101 + i % 50);
        creature.tile = Tile::from_cell_index((i * 97) % CELL_COUNT);
        if (creature.object_type == 0) creature.colour_set = static_cast<std::uint8_t>(i % 108);
        park.add_creature_with_id(id, creature);
        w.object_vitals[id] = ObjectVitals{i, 50};
    }
    for (ObjectType type = 1; type <= 100; ++type) {
        History& history = w.histories[type];
        for (auto& ring : history.rings)
            for (auto& sample : ring) sample = type;
        w.tallies[type] = Tally{{type, 0, 1, 0, 2}, {1.5f, 0, 0.5f, 0, 1, 3}};
        w.identified.insert(type);
    }
    w.next_message_id = 30;
    for (std::uint32_t m = 1; m <= MAX_MESSAGES; ++m) w.messages.push_back(Message{m, m, 1, true, false});
    return sim;
}

void BM_SaveBusyPark(benchmark::State& state) {
    const Simulation sim = busy_simulation();
    std::size_t size = 0;
    for (auto _ : state) {
        SaveBytes bytes = sim.save();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_LoadBusyPark(benchmark::State& state) {
    Simulation sim = busy_simulation();
    const SaveBytes bytes = sim.save();
    for (auto _ : state) {
        if (!sim.load(bytes)) std::abort();
        benchmark::DoNotOptimize(sim.world);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

BENCHMARK(BM_SaveBusyPark)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBusyPark)->Unit(benchmark::kMicrosecond);
