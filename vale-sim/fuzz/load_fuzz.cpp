// Loading saved parks from any bytes: a refused load leaves the running
// simulation exactly as it was; an accepted one gives a park whose registry is
// consistent and that saves to bytes which load back to the same bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "sim_fuzz.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

using namespace vale_sim;
using vale_sim_fuzz::require;

namespace {

const Catalog& catalog() {
    static const Catalog c = vale_test::CatalogBuilder{}.build();
    return c;
}

// A running simulation with a little of everything, so that a refused load
// has something to leave alone.
Simulation running() {
    Simulation sim(catalog(), 3);
    World& w = world_of(sim);
    w.running = true;
    w.clock_ms = 4000;
    w.park.restore_next_id(10);
    FixedObject object;
    object.object_type = 4;
    object.tile = Tile{5, 7};
    object.use = ObjectUse{2, 9, 1};
    if (!w.park.check_object(1, object)) __builtin_trap();
    Creature visitor;
    visitor.tile = Tile{5, 7};
    visitor.colour_set = 3;
    w.park.add_creature_with_id(2, visitor);
    w.object_vitals[1] = ObjectVitals{4, 5};
    w.park.free_items[4] = 1;
    return sim;
}

std::vector<std::uint8_t> busy_park() {
    Simulation sim = running();
    World& w = world_of(sim);
    w.refusal_terrain = RefusalConditions{true, false, true, TerrainLevel::Deep, 3};
    w.last_refused_type = 8;
    w.arrivals = {6, 0};
    w.park.ranger_name = "Fuzz";
    w.park.tiles[100] = TileTerrain{true, TerrainLevel::Shallow, 5};
    FixedObject hall;
    hall.object_type = 20;
    hall.tile = Tile{30, 40};
    hall.size = 3;
    if (!w.park.check_object(3, hall)) __builtin_trap();
    FixedObject dead;
    dead.object_type = 5;
    dead.tile = Tile{60, 61};
    dead.dead = true;
    if (!w.park.check_object(4, dead)) __builtin_trap();
    Creature turning;
    turning.object_type = 12;
    turning.tile = Tile{5, 7};
    turning.motion = CreatureMotion{1, 6, 2};
    w.park.add_creature_with_id(5, turning);
    w.identified = {4, 12};
    w.graph_slots[1] = 12;
    w.next_message_id = 3;
    w.messages = {{2, 18, 7, false, false}, {1, 17, 3, true, true}};
    w.histories[4].rings[0][0] = 1;
    w.tallies[12] = Tally{{0, 0, 0, 1, 0}, {0, 0, 0, 0.5f, 0, 0.5f}};
    return sim.save();
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    Simulation fresh(catalog(), 1);
    std::vector<std::uint8_t> legacy = {'F', 'F', 'I', 'V', 0, 0, 0, 0};
    return {busy_park(), fresh.save(), legacy};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Simulation sim = running();
    const std::vector<std::uint8_t> before = sim.save();
    auto loaded = sim.load(bytes);
    if (!loaded) {
        require(!loaded.error().message().empty());
        require(sim.save() == before);
        require(world_of(sim).clock_ms == 4000 && world_of(sim).park.free_items.size() == 1);
        return 0;
    }
    require(vale_test::registry_faults(world_of(sim).park).empty());
    require(world_of(sim).clock_mark == 4000 && world_of(sim).park.free_items.size() == 1);
    const std::vector<std::uint8_t> saved = sim.save();
    Simulation again = running();
    require(again.load(saved).has_value());
    require(again.save() == saved);
    return 0;
}
