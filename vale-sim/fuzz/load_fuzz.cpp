// Loading saved parks from any bytes: a refused load leaves the running
// simulation exactly as it was; an accepted one gives a park whose registry is
// consistent and that saves to bytes which load back to the same bytes. The
// catalogue is the sample game's, so that its saved park of the earlier
// edition, and damaged copies of it, reach the import's checks of every record.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sim_fuzz.hpp"
#include "vale_base/fs.hpp"
#include "vale_formats/legacy_park.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/legacy_park_writer.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

using namespace vale_sim;
using vale_sim_fuzz::require;
using vale_sim_fuzz::sample_catalog;

namespace {

// A running simulation with a little of everything, so that a refused load
// has something to leave alone.
Simulation running() {
    Simulation sim(sample_catalog(), 3);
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

std::vector<std::uint8_t> sample_legacy_park() {
    auto bytes = vale_base::fs::read_file(vale_test::shared_sample_game().dir / vale_test::sample::LEGACY_PARK_FILE);
    require(bytes.has_value());
    return std::move(*bytes);
}

// Bytes written over one chunk of the sample park: the chunk is the `index`th
// with the tag, the bytes go at `offset` of its body.
struct Damage {
    std::string_view tag;
    std::size_t index = 0;
    std::size_t offset = 0;
    std::string_view bytes;
};

constexpr Damage DAMAGES[] = {
    {"CRET", 0, 8, {"\xfa\x00", 2}},              // an object type the catalogue does not know
    {"PERS", 0, 4, {"\x6c\x00\x00\x00", 4}},      // a visitor's colour set past the last
    {"PERS", 1, 0, "\x5f"},                      // a visitor's motion that means nothing
    {"NSPC", 0, 0, {"\x00\x00\x00\x00", 4}},      // a species of type 0
    {"EML ", 0, 0, {"\x68\x42\x00\x00", 4}},      // mail id 17000
    {"EML ", 1, 16, "Mon"},                       // a date without a month
    {"EML ", 2, 16, "Dec. '4294967295"},          // a year past every calendar
    {"GRAF", 0, 4, {"\xfa\x00\x00\x00", 4}},      // a graph of a type the catalogue does not know
    {"GRAF", 0, 8, {"\x00\x00\x01\x00", 4}},      // a graph of a type past the largest
    {"MAP ", 0, 4, "\x09"},                       // climate 9
};

std::vector<std::uint8_t> damaged(const vale_formats::LegacyPark& park, const Damage& damage) {
    std::vector<vale_test::LegacyChunkBytes> chunks;
    std::size_t seen = 0;
    for (const auto& chunk : park.chunks) {
        const auto chars = chunk.tag.chars();
        chunks.push_back({std::string(chars.begin(), chars.end()), chunk.body});
        if (chunks.back().tag != damage.tag || seen++ != damage.index) continue;
        auto& body = chunks.back().body;
        require(damage.offset + damage.bytes.size() <= body.size());
        std::copy(damage.bytes.begin(), damage.bytes.end(), body.begin() + static_cast<std::ptrdiff_t>(damage.offset));
    }
    require(seen > damage.index);
    return vale_test::legacy_container(chunks);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    Simulation fresh(sample_catalog(), 1);
    const std::vector<std::uint8_t> legacy = sample_legacy_park();
    std::vector<std::vector<std::uint8_t>> seeds = {busy_park(), fresh.save(), legacy};
    // The seeds are only worth their mutations while the sample park loads.
    require(fresh.load(legacy).has_value());
    auto park = vale_formats::LegacyPark::parse(legacy);
    require(park.has_value());
    for (const Damage& damage : DAMAGES) seeds.push_back(damaged(*park, damage));
    seeds.emplace_back(legacy.begin(), legacy.begin() + static_cast<std::ptrdiff_t>(legacy.size() / 2));
    return seeds;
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
