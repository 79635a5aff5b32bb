// Importing parks of the earlier edition from any bytes: a refused import
// leaves the running game exactly as it was; an accepted one gives a park whose
// registry is consistent, whose records all make sense to the rest of the
// simulation, and which saves in our own format to bytes that load back to the
// same bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "legacy_import.hpp"
#include "sim_fuzz.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/legacy_park_writer.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

using namespace vale_sim;
using vale_sim_fuzz::require;
using vale_sim_fuzz::sample_catalog;
namespace sample = vale_test::sample;

namespace {

constexpr std::uint64_t CLOCK_MS = 4000;

// A running game with a park and a session of its own.
Simulation running() {
    static const std::vector<std::uint8_t> park =
        vale_test::small_legacy_park(sample::FIRST_SHRUB, sample::FIRST_MAMMAL).bytes();
    Simulation sim(sample_catalog(), 3);
    if (!legacy_import(sim, park)) __builtin_trap();
    world_of(sim).clock_ms = CLOCK_MS;
    world_of(sim).park.free_items[sample::FIRST_SHRUB] = 2;
    world_of(sim).last_disaster = 1;
    return sim;
}

// Facilities in use, fire, litter, a dump, paths, birds and visitors in
// every kind of motion, full histories and a full inbox.
std::vector<std::uint8_t> busy_park() {
    vale_test::LegacyParkWriter park = vale_test::small_legacy_park(sample::TREE_GROWN, sample::BIRD_WITH_AWAY);
    park.individuals.push_back({.motion = 2, .colour_set = 40, .object_type = sample::DELIVERY_POINT, .x = 20, .y = 20});
    park.individuals.push_back({.motion = 0x50, .object_type = sample::PATH, .x = 22, .y = 20});
    park.individuals.push_back({.object_type = sample::FIRE, .x = 23, .y = 20});
    park.individuals.push_back({.dead = true, .object_type = sample::LITTER, .x = 24, .y = 20, .age = 3, .health = 9});
    park.individuals.push_back({.object_type = sample::DUMP, .x = 30, .y = 30, .age = 1, .health = 40});
    park.individuals.push_back({.motion = 0x25, .object_type = sample::WILDLIFE, .x = 64, .y = 64});
    park.individuals.push_back({.motion = 0x08, .progress = 60, .object_type = sample::BIRD_WITHOUT_AWAY, .x = 5, .y = 5});
    park.visitors.push_back({.motion = 0x99, .colour_set = 1, .x = 21, .y = 21, .age = 2});
    vale_test::LegacySpeciesRecord full;
    full.object_type = sample::FIRST_MAMMAL;
    for (std::size_t j = 0; j < 5; ++j) full.samples[j].assign(full.capacities[j], static_cast<std::uint16_t>(j + 1));
    full.positions = {49, 39, 24, 39, 24};
    full.tally_values = {-0.0f, 1e30f, 0.5f, 0.0f, 3.0f};
    full.sample_count = 4000;
    park.species.push_back(full);
    for (std::uint32_t i = 0; i < 22; ++i) park.mails.push_back({.mail_id = 16000 + i * 4, .date_text = "Nov '9"});
    park.graph_slots = {sample::FIRST_MAMMAL, 0, 3, 0, 204};
    return park.bytes();
}

// What the rest of the simulation relies on in every record of a park.
void check_records(const World& w) {
    require(vale_test::registry_faults(w.park).empty());
    for (const auto& [id, creature] : w.park.creatures()) {
        const CreatureMotion m = creature.motion;
        require(creature.progress <= PROGRESS_MAX);
        require(m.moving == 1 ? m.direction >= 1 && m.direction <= 8 && m.step == 0 : m.moving == 0 && m.direction <= 3);
        if (creature.object_type == 0) {
            require(creature.colour_set && *creature.colour_set < 108);
        } else {
            const ObjectRecord* record = sample_catalog().object_type(creature.object_type);
            require(record != nullptr && record->category > vale_formats::ObjectCategory::People);
            require(!creature.colour_set && w.object_vitals.contains(id));
        }
    }
    for (const auto& [id, object] : w.park.objects()) {
        const ObjectRecord* record = sample_catalog().object_type(object.object_type);
        require(record != nullptr && record->category <= vale_formats::ObjectCategory::People);
        require(object.use.phase == USE_FREE || (object.use.phase == 2 && object.use.colour_set < 108));
    }
    for (const auto& [id, vitals] : w.object_vitals) require(w.park.object(id) || w.park.creature(id));
    for (const auto& [type, history] : w.histories) require(!history.all_zero());
    for (const auto& [type, tally] : w.tallies) require(!tally.all_zero());
    require(w.messages.size() <= MAX_MESSAGES);
    for (const Message& message : w.messages) require(message.id < w.next_message_id && message.kind <= 102);
    for (const auto& slot : w.graph_slots) require(!slot || sample_catalog().object_type(*slot) != nullptr);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    return {small_legacy_park(sample::FIRST_SHRUB, sample::FIRST_MAMMAL).bytes(), busy_park()};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Simulation sim = running();
    const std::vector<std::uint8_t> before = sim.save();
    const Subsystem* first = subsystems_of(sim).front().get();
    auto imported = legacy_import(sim, bytes);
    if (!imported) {
        require(!imported.error().message().empty());
        require(sim.save() == before);
        require(subsystems_of(sim).front().get() == first);
        require(world_of(sim).clock_ms == CLOCK_MS && world_of(sim).last_disaster == 1 && world_of(sim).park.free_items.size() == 1);
        return 0;
    }
    check_records(world_of(sim));
    require(world_of(sim).running && world_of(sim).clock_mark == CLOCK_MS && world_of(sim).last_disaster == NO_DISASTER);
    require(world_of(sim).park.free_items.size() == 1);
    const std::vector<std::uint8_t> saved = sim.save();
    Simulation again = running();
    require(again.load(saved).has_value());
    require(again.save() == saved);
    return 0;
}
