/*
 * Checks that a park in the legacy format becomes a complete simulation state, or is refused with
 * an exact message and no change to the running game. Most tests fill a LegacyParkWriter, load its
 * bytes and compare the resulting World; a few call the conversion helpers directly. Ids are
 * handed out in file order, individuals before visitors, and the random draws follow the same
 * order, so several tests replay the generator beside the import. The last part covers what the
 * playing session keeps across an import, and the faults that must leave everything as it was.
 */
#include "legacy_import.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "subsystems/hazards.hpp"
#include "subsystems/visitors.hpp"
#include "terrain.hpp"
#include "vale_base/bytes.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/legacy_park_writer.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/recording_subsystem.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/sim/store_catalog.hpp"

namespace {

using namespace vale_sim;
using vale_formats::LegacyPark;
using vale_test::LegacyIndividualRecord;
using vale_test::LegacyMailRecord;
using vale_test::LegacyParkWriter;
using vale_test::LegacySpeciesRecord;
namespace sample = vale_test::sample;
using Bytes = std::vector<std::uint8_t>;

constexpr ObjectType TREE = sample::TREE_GROWN;
constexpr ObjectType SHRUB = sample::FIRST_SHRUB;
constexpr ObjectType MAMMAL = sample::FIRST_MAMMAL;
constexpr ObjectType BENCH = 173;
constexpr ObjectType RESTROOMS = 177;
constexpr ObjectType TOWER = 179;  // a facility of code 9

// The catalogue of the sample game, made once for the whole program.
const Catalog& catalog() {
    static const Catalog built = vale_test::store_catalog(*vale_test::shared_sample_game().store);
    return built;
}

// Turns a result into text, so that a comparison with "success" or with an expected message prints
// the actual error when it fails.
std::string load_text(const std::expected<void, SaveError>& result) {
    return result ? std::string("success") : result.error().message();
}

// A fresh simulation that has imported the park; the test fails on an error.
Simulation imported(const LegacyParkWriter& park, std::uint32_t seed = 5) {
    Simulation sim(catalog(), seed);
    auto loaded = sim.load(park.bytes());
    // A fatal ASSERT needs a function that returns void, so a failed load is only recorded here
    // and the simulation is still returned to the caller.
    EXPECT_TRUE(loaded.has_value()) << load_text(loaded);
    return sim;
}

LegacyParkWriter land_park() {
    LegacyParkWriter park;
    // Byte 1 is land that is not low and has no shore, so tests can change single tiles against a
    // plain background.
    park.terrain.assign(CELL_COUNT, 1);
    return park;
}

// The generator of a seed after the entrance was chosen on the park's terrain:
// the state from which the import's own draws start.
std::uint32_t state_after_entrance(std::uint32_t seed, const Park& park) {
    // choose_entrance advances the state it is given, and only that effect is wanted here. The
    // park passed in must already have its final terrain, since the choice depends on it.
    std::uint32_t state = seed;
    (void)choose_entrance(state, park);
    return state;
}

// ---------------------------------------------------------------- map and STAT

TEST(LegacyImport, MapAndStatBecomeTheParkFields) {
    LegacyParkWriter park = vale_test::small_legacy_park(SHRUB, MAMMAL);
    park.vegetation_code = 3;
    park.climate = 8;
    // Bit 0x02 of the flags turns disasters off. The next test sets the other seven bits and
    // expects disasters to stay on.
    park.stat.flags = 0x02;
    Simulation sim = imported(park, 99);
    const World& w = world_of(sim);
    const Park& p = w.park;

    EXPECT_EQ(p.ranger_name, "Ada");
    EXPECT_EQ(p.climate, 8);
    EXPECT_EQ(p.vegetation, Vegetation::Winter);
    EXPECT_EQ(p.budget, (Budget{12000, 3000, 450, 0, 800, 1200, 300}));
    EXPECT_EQ(p.money, 14250);
    EXPECT_EQ(p.calendar.step, 105u);
    EXPECT_EQ(p.temperature, 64u);
    EXPECT_EQ(p.cold_level, 1);
    EXPECT_EQ(p.ranger_class, RangerClass::Duck);
    EXPECT_EQ(p.difficulty, 1);
    EXPECT_FALSE(p.paused);
    EXPECT_FALSE(p.alt_colours);
    EXPECT_EQ(p.map_categories, 127);
    EXPECT_TRUE(w.disasters_off);
    // The stored seed, not the running simulation's, seeds the new world.
    EXPECT_EQ(w.seed, 20240u);
    EXPECT_TRUE(w.running);
    EXPECT_EQ(w.tick_in_period, 0u);
    EXPECT_TRUE(w.arrivals.empty());
    EXPECT_FALSE(w.refusal_terrain.has_value());

    // The entrance is not compared with a stored value but replayed: the choice is made again from
    // the stored seed 20240 on the imported park and must agree.
    std::uint32_t state = 20240;
    EXPECT_EQ(p.entrance, choose_entrance(state, p));
    EXPECT_TRUE(vale_test::registry_faults(p).empty());
}

TEST(LegacyImport, StatValuesAreTakenBitForBitOrCapped) {
    LegacyParkWriter park = land_park();
    // Budget entries are read as unsigned and capped, so 0x80000000 and 0xFFFFFFFF both become the
    // maximum of Money. The money itself keeps its bits and may turn negative: 0xFFFFFFFF is -1
    // and 0x80000000 is the minimum.
    park.stat.budget = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0, 1, 2, 3};
    park.stat.money = 0xFFFFFFFF;
    park.stat.seed = 0xDEADBEEF;
    park.stat.calendar_step = 0xFFFFFFFF;
    park.stat.flags = 0xFD;  // everything but the disasters bit
    park.stat.ranger_class = 4;
    park.stat.difficulty = 2;
    Simulation sim = imported(park);
    const Park& p = world_of(sim).park;
    constexpr Money MAX = std::numeric_limits<Money>::max();
    EXPECT_EQ(p.budget, (Budget{MAX, MAX, MAX, 0, 1, 2, 3}));
    EXPECT_EQ(p.money, -1);
    EXPECT_EQ(sim.world().seed, 0xDEADBEEFu);
    EXPECT_EQ(p.calendar.step, 0xFFFFFFFFu);
    EXPECT_FALSE(sim.world().disasters_off);
    EXPECT_EQ(p.ranger_class, RangerClass::Elk);
    EXPECT_EQ(p.difficulty, 2);

    park.stat.money = 0x80000000;
    EXPECT_EQ(world_of(imported(park)).park.money, std::numeric_limits<Money>::min());
}

TEST(LegacyImport, ColdLevelFollowsTheTemperature) {
    // The rows stand on both sides of each limit: level 0 from 71 up, level 1 for 59..70, level 2
    // for 47..58 and level 3 from 46 down. The level is derived from the temperature at import.
    const std::pair<std::uint8_t, std::uint8_t> rows[] = {
        {255, 0}, {94, 0}, {83, 0}, {82, 0}, {81, 0}, {71, 0}, {70, 1}, {59, 1}, {58, 2}, {47, 2}, {46, 3}, {0, 3},
    };
    LegacyParkWriter park = land_park();
    for (auto [temperature, cold_level] : rows) {
        park.stat.temperature = temperature;
        Simulation sim = imported(park);
        EXPECT_EQ(sim.world().park.temperature, temperature);
        EXPECT_EQ(sim.world().park.cold_level, cold_level) << "temperature " << int{temperature};
    }
}

TEST(LegacyImport, TerrainBytesBecomeLevelsLowFlagsAndShores) {
    struct Row {
        std::uint8_t byte;
        TileTerrain tile;
    };
    // The bits 0x01, 0x02 and 0x04 choose land, shallow or deep, 0x08 marks low land, and the high
    // half is the shore of a water tile. So 0xA4 is deep water with shore 10. Water is low with or
    // without 0x08, as 0x02 and 0xFC show.
    const Row rows[] = {
        {0x01, {false, TerrainLevel::Land, 0}},  {0x09, {true, TerrainLevel::Land, 0}},
        {0xF1, {false, TerrainLevel::Land, 0}},  // land has no shore, whatever the high bits
        {0x32, {true, TerrainLevel::Shallow, 3}}, {0x02, {true, TerrainLevel::Shallow, 0}},
        {0xA4, {true, TerrainLevel::Deep, 10}},   {0xFC, {true, TerrainLevel::Deep, 15}},
    };
    LegacyParkWriter park = land_park();
    // Along the last row.
    for (std::size_t i = 0; i < std::size(rows); ++i) park.terrain[127 * 128 + 3 * i] = rows[i].byte;
    Simulation sim = imported(park);
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(sim.world().park.tiles[127 * 128 + 3 * i], rows[i].tile) << "byte " << int{rows[i].byte};
    EXPECT_EQ(sim.world().park.tiles[0], (TileTerrain{false, TerrainLevel::Land, 0}));
}

// ---------------------------------------------------------------- individuals

struct ObjectRow {
    const char* what;
    LegacyIndividualRecord stored;
    // The expected tile is written {y, x}, the reverse of the stored record: x 11, y 10 becomes
    // {10, 11}.
    FixedObject object;
    // Empty for types that must have no entry in object_vitals at all, such as paths and
    // facilities.
    std::optional<ObjectVitals> vitals;
};

TEST(LegacyImport, FixedObjectsTable) {
    const ObjectUse free{};
    // Health is capped, so 300 becomes 255, and a dead plant gets 0 whatever was stored. The high
    // half of the motion byte is a path's shape, 0xA0 giving 10, and is ignored for the litter
    // bin. Motion 2 marks a facility in use and brings in its colour set; the bench stays free
    // even so. Fire gets the use {2, 0, 0} although its record holds motion 0 and colour set 99.
    const ObjectRow rows[] = {
        {"living shrub", {.object_type = SHRUB, .x = 10, .y = 10, .age = 30, .health = 90},
         {SHRUB, {10, 10}, 1, 0, free, false}, ObjectVitals{30, 90}},
        {"dead shrub", {.dead = true, .object_type = SHRUB, .x = 11, .y = 10, .age = 80, .health = 5},
         {SHRUB, {10, 11}, 1, 0, free, true}, ObjectVitals{80, 0}},
        {"tree of too much health", {.object_type = TREE, .x = 12, .y = 10, .age = 1, .health = 300},
         {TREE, {10, 12}, 1, 0, free, false}, ObjectVitals{1, 255}},
        {"path keeps its connections", {.motion = 0xA0, .object_type = sample::PATH, .x = 13, .y = 10},
         {sample::PATH, {10, 13}, 1, 10, free, false}, std::nullopt},
        {"a path is never in use", {.motion = 2, .colour_set = 37, .object_type = sample::PATH, .x = 14, .y = 10},
         {sample::PATH, {10, 14}, 1, 0, free, false}, std::nullopt},
        {"only paths have a shape", {.motion = 0x50, .object_type = sample::LITTER_BIN, .x = 15, .y = 10},
         {sample::LITTER_BIN, {10, 15}, 1, 0, free, false}, std::nullopt},
        {"facility in use", {.motion = 2, .colour_set = 37, .object_type = sample::DELIVERY_POINT, .x = 20, .y = 20},
         {sample::DELIVERY_POINT, {20, 20}, 2, 0, {2, 37, 0}, false}, std::nullopt},
        {"facility of code 9 in use",
         {.motion = 2, .colour_set = 107, .object_type = TOWER, .x = 30, .y = 20},
         {TOWER, {20, 30}, 2, 0, {2, 107, 0}, false}, std::nullopt},
        {"facility standing free", {.motion = 3, .colour_set = 37, .object_type = RESTROOMS, .x = 40, .y = 20},
         {RESTROOMS, {20, 40}, 2, 0, free, false}, std::nullopt},
        {"visitors walk through a bench", {.motion = 2, .colour_set = 37, .object_type = BENCH, .x = 50, .y = 20},
         {BENCH, {20, 50}, 1, 0, free, false}, std::nullopt},
        {"fire burns", {.motion = 0, .colour_set = 99, .object_type = sample::FIRE, .x = 16, .y = 10},
         {sample::FIRE, {10, 16}, 1, 0, {2, 0, 0}, false}, std::nullopt},
        {"people stuff never dies; litter has vitals",
         {.dead = true, .object_type = sample::LITTER, .x = 17, .y = 10, .age = 4, .health = 20},
         {sample::LITTER, {10, 17}, 1, 0, free, false}, ObjectVitals{4, 20}},
        {"garbage dump", {.object_type = sample::DUMP, .x = 60, .y = 40, .age = 2, .health = 70},
         {sample::DUMP, {40, 60}, 4, 0, free, false}, ObjectVitals{2, 70}},
        {"dead kudzu", {.dead = true, .object_type = sample::KUDZU, .x = 18, .y = 10, .age = 9, .health = 50},
         {sample::KUDZU, {10, 18}, 1, 0, free, true}, ObjectVitals{9, 0}},
    };
    LegacyParkWriter park = land_park();
    for (const ObjectRow& row : rows) park.individuals.push_back(row.stored);
    Simulation sim = imported(park);
    const World& w = world_of(sim);

    ASSERT_EQ(w.park.objects().size(), std::size(rows));
    // Ids start at 1 and follow the order of the records, so the loop can match row and object by
    // counting. A new row must not share a cell with an earlier one, or the whole import is
    // refused.
    ObjectId id = 1;
    std::map<ObjectType, std::uint64_t> living;
    for (const ObjectRow& row : rows) {
        SCOPED_TRACE(row.what);
        const FixedObject* object = w.park.object(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(*object, row.object);
        const auto vitals = w.object_vitals.find(id);
        EXPECT_EQ(vitals != w.object_vitals.end() ? std::optional(vitals->second) : std::nullopt, row.vitals);
        // Each cell under the object must name it, not just its own tile: 4 cells for a facility
        // of size 2 and 16 for the dump of size 4.
        for (Tile tile : footprint_tiles(row.object.size, row.object.tile))
            EXPECT_EQ(w.park.cells()[tile.cell_index()], (CellCover{id, row.object.object_type}));
        // Dead objects keep their cells and their id but do not count in the population.
        if (!row.object.dead) ++living[row.object.object_type];
        ++id;
    }
    EXPECT_EQ(w.park.population(), living);
    EXPECT_EQ(w.park.next_id(), id);
    EXPECT_TRUE(vale_test::registry_faults(w.park).empty());
}

TEST(LegacyImport, MotionBytesTable) {
    struct Row {
        std::uint8_t motion;
        std::uint8_t progress;
        std::optional<LegacyMotion> result;
    };
    // Just one half of the motion byte may be set. A low half of 1..8 gives kind 1 with that
    // direction, so 0x03 is {1, 3, 0}. A high half of 1..4 gives kind 0 with a facing one lower,
    // so 0x40 is {0, 3, 0}. Other bytes, among them 0x00, 0x09, 0x50 and 0x25 with both halves
    // set, give nothing. Progress is capped at 48.
    const Row rows[] = {
        {0x01, 12, LegacyMotion{{1, 1, 0}, 12}},  {0x08, 0, LegacyMotion{{1, 8, 0}, 0}},
        {0x03, 200, LegacyMotion{{1, 3, 0}, 48}}, {0x10, 30, LegacyMotion{{0, 0, 0}, 30}},
        {0x40, 48, LegacyMotion{{0, 3, 0}, 48}},  {0x20, 49, LegacyMotion{{0, 1, 0}, 48}},
        {0x00, 12, std::nullopt},                 {0x09, 12, std::nullopt},
        {0x0F, 12, std::nullopt},                 {0x11, 12, std::nullopt},
        {0x25, 12, std::nullopt},                 {0x50, 12, std::nullopt},
        {0xF0, 12, std::nullopt},                 {0xFF, 12, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(legacy_motion(row.motion, row.progress), row.result) << "motion " << int{row.motion};
}

TEST(LegacyImport, CreaturesDrawTheirFacingOnlyWhenTheirMotionNamesNone) {
    struct Row {
        const char* what;
        LegacyIndividualRecord stored;
        // The facings a default facing is drawn from; empty when the stored
        // motion is taken.
        std::vector<std::uint8_t> facings;
        LegacyMotion taken{};
    };
    const Row rows[] = {
        {"turning mammal", {.motion = 0x03, .progress = 12, .object_type = MAMMAL, .x = 1, .y = 1},
         {}, {{1, 3, 0}, 12}},
        {"kind 2 with a direction", {.motion = 0x25, .progress = 12, .object_type = MAMMAL, .x = 2, .y = 1},
         {0, 1, 2, 3}},
        {"wildlife", {.motion = 0x00, .object_type = sample::WILDLIFE, .x = 3, .y = 1}, {0, 3}},
        {"bird that flies away", {.motion = 0x99, .object_type = sample::BIRD_WITH_AWAY, .x = 4, .y = 1}, {0, 3}},
        {"other bird", {.motion = 0xF0, .object_type = sample::BIRD_WITHOUT_AWAY, .x = 5, .y = 1}, {1, 2}},
        {"standing bird", {.motion = 0x30, .progress = 7, .object_type = sample::BIRD_WITHOUT_AWAY, .x = 6, .y = 1},
         {}, {{0, 2, 0}, 7}},
        {"visitor without a motion", {.motion = 0x25, .progress = 12, .colour_set = 3, .x = 7, .y = 1},
         {0, 1, 2, 3}},
        {"walking visitor", {.motion = 0x06, .progress = 40, .colour_set = 4, .x = 8, .y = 1}, {}, {{1, 6, 0}, 40}},
        {"visitor past the centre", {.motion = 0x05, .progress = 255, .colour_set = 5, .x = 9, .y = 1},
         {}, {{1, 5, 0}, 48}},
        {"another visitor", {.motion = 0x00, .colour_set = 6, .x = 10, .y = 1}, {0, 1, 2, 3}},
    };
    LegacyParkWriter park = land_park();
    // Object type 0 stands for a visitor, and a record left without a type has 0; it decides which
    // list the row goes to.
    for (const Row& row : rows)
        (row.stored.object_type == 0 ? park.visitors : park.individuals).push_back(row.stored);
    park.stat.seed = 4242;
    Simulation sim = imported(park);
    const World& w = world_of(sim);

    // Animals first, in file order, then the visitors: the order of the draws.
    std::uint32_t state = state_after_entrance(4242, w.park);
    ObjectId id = 1;
    for (bool visitors : {false, true}) {
        for (const Row& row : rows) {
            if ((row.stored.object_type == 0) != visitors) continue;
            SCOPED_TRACE(row.what);
            const Creature* creature = w.park.creature(id);
            ASSERT_NE(creature, nullptr);
            LegacyMotion expected = row.taken;
            // A drawn motion is kind 0 with a facing picked from the row's list, and the progress
            // is reset to the centre even where the record held 12. next_random advances the
            // state, so it must run just for the rows that draw: one call too many would shift the
            // facing of every later creature that draws.
            if (!row.facings.empty())
                expected = {{0, row.facings[next_random(state) % row.facings.size()], 0}, PROGRESS_CENTRE};
            EXPECT_EQ((LegacyMotion{creature->motion, creature->progress}), expected);
            EXPECT_EQ(creature->object_type, row.stored.object_type);
            EXPECT_EQ(creature->tile, (Tile{1, static_cast<std::uint8_t>(row.stored.x)}));
            // The colour set belongs to visitors; an animal has none, not a set 0.
            EXPECT_EQ(creature->colour_set,
                      visitors ? std::optional(static_cast<std::uint8_t>(row.stored.colour_set)) : std::nullopt);
            ++id;
        }
    }
    EXPECT_EQ(w.rng_state, state) << "one draw for each creature without a motion, none for the others";
    EXPECT_TRUE(vale_test::registry_faults(w.park).empty());
}

TEST(LegacyImport, AnimalsKeepTheirVitalsAndVisitorsHaveNone) {
    LegacyParkWriter park = land_park();
    park.individuals.push_back({.object_type = MAMMAL, .x = 1, .y = 1, .age = 65535, .health = 256});
    park.individuals.push_back({.object_type = MAMMAL, .x = 1, .y = 1, .age = 0, .health = 17});
    park.visitors.push_back({.x = 1, .y = 1, .age = 3, .health = 40});
    Simulation sim = imported(park);
    const World& w = world_of(sim);
    // The first animal's health of 256 is capped at 255 while its age of 65535 is kept. Id 3, the
    // visitor, has no entry although its record holds an age and a health.
    EXPECT_EQ(w.object_vitals, (IdMap<ObjectVitals>{{1, {65535, 255}}, {2, {0, 17}}}));
    // Three creatures on one tile, in file order.
    EXPECT_EQ(w.park.creatures_by_tile().at(Tile{1, 1}), (std::vector<ObjectId>{1, 2, 3}));
    EXPECT_EQ(w.park.creature_counts()[(Tile{1, 1}).cell_index()], 3);
    EXPECT_EQ(w.park.population_of(MAMMAL), 2u);
    EXPECT_EQ(w.park.population_of(0), 1u);
}

// A visitors subsystem that keeps the section it was given and may refuse it.
class SectionProbe : public Subsystem {
public:
    // Held through a shared pointer, so that the test, the factory and each probe made or cloned
    // from it write to one log, whichever subsystem list the simulation ends up using.
    struct Log {
        std::vector<Bytes> sections;
        std::optional<std::string> error;
    };
    explicit SectionProbe(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    std::string fmt() const override { return "probe"; }
    std::string_view name() const override { return "visitors"; }
    LoadResult load_park(ByteCursor& in) override {
        // The section is logged before the error is looked at, so a refused section is still
        // counted.
        log_->sections.emplace_back(in.begin(), in.end());
        if (log_->error) return std::unexpected(*log_->error);
        in = in.subspan(in.size());
        return {};
    }
    std::unique_ptr<Subsystem> clone_box() const override { return std::make_unique<SectionProbe>(*this); }

private:
    std::shared_ptr<Log> log_;
};

SubsystemFactory probe_factory(std::shared_ptr<SectionProbe::Log> log) {
    return [log] {
        SubsystemList list = build_subsystems();
        // The visitors stand first in the list that build_subsystems returns. The other subsystems
        // stay the real ones, and each call of the factory builds a new list.
        list[0] = std::make_unique<SectionProbe>(log);
        return list;
    };
}

// Writes the section as the visitors read it: the number of pairs, then id and age for each, all
// 32-bit little-endian. Two pairs make 4 + 2 * 8 = 20 bytes.
Bytes ages_section(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ages) {
    Bytes out;
    vale_base::append_le(out, static_cast<std::uint32_t>(ages.size()));
    for (auto [id, age] : ages) {
        vale_base::append_le(out, id);
        vale_base::append_le(out, age);
    }
    return out;
}

TEST(LegacyImport, VisitorAgesGoToTheVisitorsAsTheirSection) {
    LegacyParkWriter park = land_park();
    park.individuals.push_back({.object_type = SHRUB, .x = 1, .y = 1});
    // The shrub takes id 1, so the visitors are 2, 3 and 4. Visitor 3 has age 0 and is left out of
    // the section, which holds just the pairs for 2 and 4.
    park.visitors.push_back({.x = 2, .y = 2, .age = 15});
    park.visitors.push_back({.x = 3, .y = 2, .age = 0});
    park.visitors.push_back({.x = 4, .y = 2, .age = 65535});

    auto log = std::make_shared<SectionProbe::Log>();
    Simulation probed(catalog(), 1, probe_factory(log));
    ASSERT_TRUE(probed.load(park.bytes()).has_value());
    ASSERT_EQ(log->sections.size(), 1u);
    EXPECT_EQ(log->sections[0], ages_section({{2, 15}, {4, 65535}}));

    Simulation sim = imported(park);
    EXPECT_EQ(dynamic_cast<const Visitors&>(*subsystems_of(sim)[0]).ages,
              (std::map<ObjectId, std::uint32_t>{{2, 15}, {4, 65535}}));

    // Without an age to tell, the visitors get no section at all.
    for (auto& visitor : park.visitors) visitor.age = 0;
    // The log outlives a load, so the section of the first import has to go before the second is
    // judged.
    log->sections.clear();
    ASSERT_TRUE(probed.load(park.bytes()).has_value());
    EXPECT_TRUE(log->sections.empty());
    EXPECT_EQ(probed.world().park.population_of(0), 3u);
}

// ---------------------------------------------------------------- species

TEST(LegacyImport, HistoryRingsComeNewestFirst) {
    LegacySpeciesRecord species;
    species.object_type = MAMMAL;
    // Every sample different, so that any slip in the order shows; the
    // positions take both ends of a ring.
    species.positions = {7, 0, 24, 39, 13};
    for (std::size_t j = 0; j < 5; ++j)
        for (std::size_t i = 0; i < HISTORY_RING_LENGTHS[j]; ++i)
            species.samples[j].push_back(static_cast<std::uint16_t>(1000 * j + i + 1));
    LegacyParkWriter park = land_park();
    park.species.push_back(species);
    Simulation sim = imported(park);

    const auto& histories = world_of(sim).histories;
    ASSERT_EQ(histories.size(), 1u);
    const History& history = histories.at(MAMMAL);
    for (std::size_t j = 0; j < 5; ++j) {
        const int c = static_cast<int>(HISTORY_RING_LENGTHS[j]);
        const int q = static_cast<int>(species.positions[j]);
        std::vector<std::uint32_t> expected;
        // The stored position is that of the newest sample, and older ones lie before it, wrapping
        // at the start. The remainder is taken twice because % keeps the sign of a negative number
        // in C++: in ring 0, position 7 and l = 8 give -1, then -1 + 50 = 49, which is sample 50.
        for (int l = 0; l < c; ++l) expected.push_back(species.samples[j][static_cast<std::size_t>(((q - l) % c + c) % c)]);
        EXPECT_EQ(history.rings[j], expected) << "ring " << j;
    }
    // These literals check the formula above as well: ring 0 starts at index 7, value 8, and ring
    // 1 starts at index 0, then wraps to index 39, value 1040.
    EXPECT_EQ(history.rings[0][0], 8u);
    EXPECT_EQ(history.rings[0][8], 50u);
    EXPECT_EQ(history.rings[1][0], 1001u);
    EXPECT_EQ(history.rings[1][1], 1040u);
}

TEST(LegacyImport, TalliesIdentifiedSpeciesAndSampleCount) {
    LegacySpeciesRecord busy;
    busy.object_type = MAMMAL;
    busy.tally_values = {1.5f, 0.25f, 0.0f, 2.0f, 0.5f};
    busy.tally_counters = {3, 1, 0, 4, 65535};
    busy.flags = 1;
    busy.samples[2] = {9};
    busy.sample_count = 7;
    LegacySpeciesRecord negative_zero;
    negative_zero.object_type = MAMMAL + 1;
    negative_zero.tally_values = {-0.0f, 0.0f, 0.0f, 0.0f, 0.75f};
    // Bit 0 marks a species as identified. Here each bit but that one is set, so the species must
    // stay out of the identified set.
    negative_zero.flags = 0xFFFFFFFE;
    negative_zero.sample_count = 12;
    LegacySpeciesRecord empty;
    empty.object_type = MAMMAL + 2;
    empty.flags = 1;
    empty.sample_count = 2;
    LegacySpeciesRecord zero_tally;
    zero_tally.object_type = MAMMAL + 3;
    zero_tally.tally_values = {-0.0f, 0.0f, 0.0f, -0.0f, 0.0f};

    LegacyParkWriter park = land_park();
    park.species = {busy, negative_zero, empty, zero_tally};
    Simulation sim = imported(park);
    const World& w = world_of(sim);

    // Counters and values are taken in the order 0, 2, 1, 4, 3; the sum's value
    // is not stored and is rebuilt from the five, as for our own saved parks.
    Tally expected_busy;
    // Stored slots 1 and 2 change places, and so do 3 and 4: {3, 1, 0, 4, 65535} becomes {3, 0, 1,
    // 65535, 4}. The sixth value is 1.5 + 0.25 + 0.5 + 2.0 = 4.25.
    expected_busy.counters = {3, 0, 1, 65535, 4};
    expected_busy.smoothed = {1.5f, 0.0f, 0.25f, 0.5f, 2.0f, 4.25f};
    ASSERT_EQ(w.tallies.size(), 2u);
    EXPECT_EQ(w.tallies.at(MAMMAL), expected_busy);
    const Tally& zeroed = w.tallies.at(MAMMAL + 1);
    EXPECT_EQ(zeroed.smoothed[3], 0.75f);
    EXPECT_EQ(zeroed.smoothed[5], 0.75f);
    EXPECT_EQ(zeroed.smoothed[0], 0.0f);
    // -0.0f compares equal to 0.0f, so the check above would let a negative zero through; the sign
    // bit tells them apart. A tally of nothing but zeros of either sign is dropped, as for MAMMAL
    // + 3.
    EXPECT_FALSE(std::signbit(zeroed.smoothed[0]));

    // Only the busy species has a history: all-zero ones are not kept.
    ASSERT_EQ(w.histories.size(), 1u);
    EXPECT_EQ(w.histories.at(MAMMAL).rings[2][0], 9u);
    EXPECT_EQ(w.identified, (std::set<ObjectType>{MAMMAL, MAMMAL + 2}));
    // The count is kept per species in the file but once in the world, which takes 12, the
    // greatest of the values given. Without species it is 0.
    EXPECT_EQ(w.history_samples, 12u);

    EXPECT_EQ(world_of(imported(land_park())).history_samples, 0u);
}

// ---------------------------------------------------------------- mail

TEST(LegacyImport, MailDateTextsTable) {
    constexpr std::uint32_t FALLBACK = 777;
    // A step is 48 * year + 4 * month, counting months from 0, so "Mar. '05" is 240 + 8 = 248. The
    // first three letters name the month in any case, and text up to the apostrophe is skipped.
    // The year may have a plus sign and spaces around it, but nothing else. A year that does not
    // fit 32 bits gives the fallback, while a fitting year whose product is too large saturates:
    // May '89478485 would be 4294967296 and stops one below.
    const std::pair<const char*, std::uint32_t> rows[] = {
        {"Mar. '05", 48 * 5 + 8},
        {"  mAR '5\t", 248},
        {"Jan '0", 0},
        {"Dec. '99", 48 * 99 + 44},
        {"sEPTEMBER '+7", 48 * 7 + 32},
        {"Feb ' 3 ", 48 * 3 + 4},
        {"Jun '4294967295", 4294967295u},  // saturates
        {"Jan '89478485", 4294967280u},
        {"Feb '89478485", 4294967284u},
        {"May '89478485", 4294967295u},
        {"Jan '4294967296", FALLBACK},  // no u32
        {"Mar 5", FALLBACK},
        {"Xyz '05", FALLBACK},
        {"Ma", FALLBACK},
        {"", FALLBACK},
        {"Jan '-7", FALLBACK},
        {"Jan '7x", FALLBACK},
        {"Jan '", FALLBACK},
        {"Jan 'x '3", FALLBACK},
        {" M a r '05", FALLBACK},
    };
    for (auto [text, step] : rows) EXPECT_EQ(legacy_mail_step(text, FALLBACK), step) << '"' << text << '"';
}

TEST(LegacyImport, MailsBecomeTheInboxNewestFirst) {
    LegacyParkWriter park = land_park();
    park.stat.calendar_step = 333;
    // The message number is the mail id less 16000, and any non-zero read or answered value means
    // true. The deleted mail is dropped without using up an id, so the three others get 1, 2 and
    // 3. "June '02" is step 96 + 20 = 116, and "someday" takes the calendar step 333 as its
    // fallback.
    park.mails.push_back({.mail_id = 16001, .read = 1, .date_text = "Jan. '01"});
    park.mails.push_back({.mail_id = 16002, .deleted = 1, .date_text = "Mar. '01"});
    park.mails.push_back({.mail_id = 16102, .answered = 7, .date_text = "June '02"});
    park.mails.push_back({.mail_id = 16000, .read = 2, .answered = 1, .date_text = "someday"});
    Simulation sim = imported(park);
    EXPECT_EQ(sim.world().messages, (std::vector<Message>{
                                      {3, 333, 0, true, true},
                                      {2, 48 * 2 + 20, 102, false, true},
                                      {1, 48, 1, true, false},
                                  }));
    EXPECT_EQ(sim.world().next_message_id, 4u);
}

TEST(LegacyImport, OnlyTheNewestNineteenMailsStay) {
    LegacyParkWriter park = land_park();
    for (std::uint32_t i = 0; i < 25; ++i)
        park.mails.push_back({.mail_id = 16000 + i, .read = i % 2, .answered = i % 3 == 0 ? 1u : 0u,
                              .date_text = "Jan '" + std::to_string(i)});
    Simulation sim = imported(park);
    const auto& messages = world_of(sim).messages;
    ASSERT_EQ(messages.size(), 19u);
    for (std::uint32_t k = 0; k < 19; ++k) {
        // The mails kept are i = 24 down to 6. Ids are handed out before the oldest six are cut,
        // so the newest message has id 25, the last one kept has id 7, and the next id is 26.
        const std::uint32_t i = 24 - k;
        EXPECT_EQ(messages[k], (Message{i + 1, 48 * i, static_cast<std::uint16_t>(i), i % 2 != 0, i % 3 == 0}))
            << "message " << k;
    }
    EXPECT_EQ(sim.world().next_message_id, 26u);
}

// ---------------------------------------------------------------- graph slots

TEST(LegacyImport, GraphSlotsTable) {
    struct Row {
        std::array<std::uint32_t, 5> values;
        std::expected<GraphSlots, std::string> result;
    };
    // A stored 0 means an empty slot. Values from 65536 up do not fit a type and get a message of
    // their own, while 205 and 65535 fit but are not in the catalogue. The last row shows that
    // slots are checked in order: the unknown type in the first is reported before the 70000 in
    // the second.
    const Row rows[] = {
        {{0, 0, 0, 0, 0}, GraphSlots{}},
        {{MAMMAL, 0, 1, 0, 204}, GraphSlots{MAMMAL, std::nullopt, 1, std::nullopt, 204}},
        {{1, 70000, 0, 0, 0}, std::unexpected("graph slot type 70000")},
        {{1, 65536, 0, 0, 0}, std::unexpected("graph slot type 65536")},
        {{0, 0, 0, 0, 205}, std::unexpected("unknown graph slot type 205")},
        {{65535, 70000, 0, 0, 0}, std::unexpected("unknown graph slot type 65535")},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh world, so slots filled by one row cannot satisfy the next.
        World world = World::new_(1);
        auto result = check_graph_slots(catalog(), world, row.values);
        if (row.result) {
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_EQ(world.graph_slots, *row.result);
        } else {
            EXPECT_EQ(result, std::unexpected(row.result.error()));
        }
    }
    LegacyParkWriter park = land_park();
    park.graph_slots = {0, MAMMAL, 0, 0, 3};
    EXPECT_EQ(world_of(imported(park)).graph_slots, (GraphSlots{std::nullopt, MAMMAL, std::nullopt, std::nullopt, 3}));
}

// ---------------------------------------------------------------- a whole park

TEST(LegacyImport, TheSampleGamesSavedParkImportsAndPlaysOn) {
    const vale_test::SampleGame game = vale_test::build_sample_game();
    const Bytes& bytes = game.files.at(std::string(sample::LEGACY_PARK_FILE));
    auto parsed = LegacyPark::parse(bytes);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    Simulation sim(catalog(), 1);
    ASSERT_EQ(load_text(sim.load(bytes)), "success");
    const World& w = world_of(sim);

    EXPECT_EQ(w.park.ranger_name, "Morgan");
    EXPECT_EQ(w.park.objects().size() + w.park.creatures().size(), parsed->individuals.size() + parsed->visitors.size());
    EXPECT_EQ(w.park.population_of(0), 5u);
    // Four ages for five visitors, because a visitor with age 0 gets no entry.
    EXPECT_EQ(dynamic_cast<const Visitors&>(*subsystems_of(sim)[0]).ages.size(), 4u);
    EXPECT_EQ(w.histories.size(), parsed->species.size());
    EXPECT_EQ(w.identified.size(), 3u);
    EXPECT_EQ(w.messages.size(), 6u);
    EXPECT_EQ(w.next_message_id, 7u);
    const ObjectId picnic = *w.park.first_of_type(172);
    EXPECT_EQ(w.park.object(picnic)->use, (ObjectUse{2, 12, 0}));
    EXPECT_TRUE(vale_test::registry_faults(w.park).empty());

    // It plays on for a quarter of a year, and saves and loads in our own format.
    for (std::uint32_t i = 0; i < 12 * TICKS_PER_PERIOD; ++i) sim.tick();
    EXPECT_EQ(w.park.calendar.step, parsed->stat[36] + 12u);
    EXPECT_TRUE(vale_test::registry_faults(w.park).empty());
    const Bytes saved = sim.save();
    // The second simulation starts from another seed, so equal bytes show that the load replaces
    // whatever the seed had set up.
    Simulation again(catalog(), 2);
    ASSERT_EQ(load_text(again.load(saved)), "success");
    EXPECT_EQ(again.save(), saved);
}

// ---------------------------------------------------------------- the session

// A running game with a park, a session and disaster pressures of its own.
Simulation running_game() {
    LegacyParkWriter park = vale_test::small_legacy_park(SHRUB, MAMMAL);
    Simulation sim = imported(park, 77);
    World& w = world_of(sim);
    // The clock and its two marks differ on purpose here, so that ThePlayingSessionCarriesOn can
    // tell a mark that was reset to the clock from one that was carried over.
    w.clock_ms = 987654;
    w.clock_mark = 5;
    w.park_started_ms = 6;
    w.viewport = Viewport{1, 2, 30, 40};
    w.identifications = 9;
    w.advisor_on = false;
    w.special_unlock = true;
    w.no_peeks = true;
    w.last_disaster = 2;
    w.situation.reports = 12;
    w.situation.mail_scores[4] = 800000;
    w.situation.next_report_ms = 1000000;
    w.situation.ticked = false;
    w.park.free_items = {{SHRUB, 40}};
    // Hazards stand at index 3 of the subsystem list. The cast to a reference throws if the order
    // changes, rather than changing some other subsystem.
    dynamic_cast<Hazards&>(*subsystems_of(sim)[3]).pressures = Pressures{12.5, 3.0, 0.25, 100.0};
    return sim;
}

TEST(LegacyImport, ThePlayingSessionCarriesOn) {
    Simulation sim = running_game();
    // Copied before the load, which replaces the world's contents.
    const Situation situation = world_of(sim).situation;
    LegacyParkWriter park = land_park();
    LegacySpeciesRecord identified;
    identified.object_type = MAMMAL;
    identified.flags = 1;
    park.species = {identified, identified};
    park.species[1].object_type = SHRUB;
    ASSERT_TRUE(sim.load(park.bytes()).has_value());
    const World& w = world_of(sim);

    Situation expected = situation;
    // The situation is carried over whole except for this flag, which the import sets. Of the
    // other fields checked below, special_unlock and last_disaster are reset and both marks move
    // to the running clock, while the identifications grow from 9 to 11 through the two identified
    // species in the file.
    expected.ticked = true;
    EXPECT_EQ(w.situation, expected);
    EXPECT_EQ(w.clock_ms, 987654u);
    EXPECT_EQ(w.clock_mark, 987654u);
    EXPECT_EQ(w.park_started_ms, 987654u);
    EXPECT_EQ(w.viewport, (Viewport{1, 2, 30, 40}));
    EXPECT_EQ(w.identifications, 11u);
    EXPECT_FALSE(w.advisor_on);
    EXPECT_FALSE(w.special_unlock);
    EXPECT_TRUE(w.no_peeks);
    EXPECT_EQ(w.last_disaster, NO_DISASTER);
    EXPECT_EQ(w.park.free_items, (std::map<ObjectType, std::uint16_t>{{SHRUB, 40}}));
    EXPECT_EQ(dynamic_cast<const Hazards&>(*subsystems_of(sim)[3]).pressures, (Pressures{12.5, 3.0, 0.25, 100.0}));
    // The old park is gone whole.
    EXPECT_TRUE(w.park.objects().empty());
    EXPECT_TRUE(w.park.creatures().empty());
    EXPECT_TRUE(w.messages.empty());
    EXPECT_TRUE(dynamic_cast<const Visitors&>(*subsystems_of(sim)[0]).ages.empty());
}

// ---------------------------------------------------------------- failures

struct Fault {
    const char* name;
    // Changes the written park, or else the parsed one.
    std::function<void(LegacyParkWriter&)> write;
    // Needed where written bytes would not get as far as the conversion. A written difficulty of 3
    // is already refused by the reader, as the first row shows, so the conversion's own check is
    // reached by changing the parsed park.
    std::function<void(LegacyPark&)> patch;
    // The message after the prefix "corrupt save: ", which the test adds.
    std::string detail;
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Fault& fault) { return out << fault.name; }

LegacyParkWriter valid_park() {
    // The fault rows change records by index, up to individuals[3], visitors[1], species[0] and
    // mails[2], so the small park must hold at least that many.
    return vale_test::small_legacy_park(SHRUB, MAMMAL);
}

LegacySpeciesRecord species_of(std::uint32_t type) {
    LegacySpeciesRecord species;
    species.object_type = type;
    return species;
}

// Messages name x before y: terrain index 2 * 128 + 5 is reported as (5, 2). Many rows sit just
// past a limit, such as x 128, type 205 or ring position 25.
const Fault FAULTS[] = {
    {"reader", [](LegacyParkWriter& p) { p.stat.difficulty = 3; }, {},
     "saved park STAT chunk: difficulty 3 outside 0..=2"},
    {"map_width", [](LegacyParkWriter& p) { p.width = 64; p.terrain.clear(); }, {},
     "map size 64x128, expected 128x128"},
    {"map_height", [](LegacyParkWriter& p) { p.height = 1; p.terrain.clear(); }, {},
     "map size 128x1, expected 128x128"},
    {"terrain_length", {}, [](LegacyPark& p) { p.map.terrain.resize(5); }, "terrain length 5, expected 16384"},
    {"climate", {}, [](LegacyPark& p) { p.map.climate = 9; }, "climate 9"},
    {"vegetation_0", [](LegacyParkWriter& p) { p.vegetation_code = 0; }, {}, "vegetation state 0"},
    {"vegetation_4", [](LegacyParkWriter& p) { p.vegetation_code = 4; }, {}, "vegetation state 4"},
    {"terrain_byte", {}, [](LegacyPark& p) { p.map.terrain[2 * 128 + 5] = 0x33; }, "terrain byte 0x33 at (5, 2)"},
    {"terrain_byte_zero", {}, [](LegacyPark& p) { p.map.terrain[16383] = 0; }, "terrain byte 0x00 at (127, 127)"},
    {"difficulty", {}, [](LegacyPark& p) { p.stat[44] = 3; }, "difficulty 3"},
    {"ranger_class", [](LegacyParkWriter& p) { p.stat.ranger_class = 5; }, {}, "ranger class 5"},
    {"individual_x", [](LegacyParkWriter& p) { p.individuals[1].x = 128; }, {}, "individual tile (128, 12)"},
    {"individual_y", [](LegacyParkWriter& p) { p.individuals[3].y = 65535; }, {}, "individual tile (42, 65535)"},
    {"object_type_0", [](LegacyParkWriter& p) { p.individuals[2].object_type = 0; }, {}, "unknown object type 0"},
    {"object_type_past", [](LegacyParkWriter& p) { p.individuals[0].object_type = 205; }, {},
     "unknown object type 205"},
    {"facility_colour_set",
     [](LegacyParkWriter& p) {
         // Motion 2 puts the delivery point in use, so its colour set matters. FixedObjectsTable
         // accepts 107, which makes 108 the first value refused.
         p.individuals.push_back(
             {.motion = 2, .colour_set = 108, .object_type = sample::DELIVERY_POINT, .x = 90, .y = 90});
     },
     {}, "colour set 108"},
    {"same_cell",
     [](LegacyParkWriter& p) { p.individuals.push_back({.object_type = TREE, .x = 11, .y = 12}); }, {},
     "object 3 at (11, 12): tile Tile { y: 12, x: 11 } already has a fixed object"},
    {"footprint_leaves_map",
     [](LegacyParkWriter& p) { p.individuals.push_back({.object_type = sample::DELIVERY_POINT, .x = 5, .y = 0}); },
     {}, "object 178 at (5, 0): footprint leaves the map"},
    {"visitor_type", [](LegacyParkWriter& p) { p.visitors[1].object_type = 3; }, {}, "visitor type 3, expected 0"},
    {"visitor_tile", [](LegacyParkWriter& p) { p.visitors[0].y = 128; }, {}, "visitor tile (64, 128)"},
    {"visitor_colour_set", [](LegacyParkWriter& p) { p.visitors[1].colour_set = 0xFFFFFFFF; }, {},
     "colour set 4294967295"},
    {"species_type_0", [](LegacyParkWriter& p) { p.species.push_back(species_of(0)); }, {}, "species type 0"},
    {"species_type_wide", [](LegacyParkWriter& p) { p.species.push_back(species_of(65536)); }, {},
     "species type 65536"},
    {"species_type_past", [](LegacyParkWriter& p) { p.species.push_back(species_of(205)); }, {},
     "unknown species type 205"},
    {"ring_length", {}, [](LegacyPark& p) { p.species[0].rings[3].samples.pop_back(); },
     "history ring length 39, expected 40"},
    {"ring_position", {}, [](LegacyPark& p) { p.species[0].rings[4].position = 25; },
     "history ring position 25 >= 25"},
    {"tally_infinite",
     [](LegacyParkWriter& p) { p.species[0].tally_values[4] = std::numeric_limits<float>::infinity(); }, {},
     "non-finite tally for type 105"},
    {"tally_nan", [](LegacyParkWriter& p) { p.species[0].tally_values[1] = std::nanf(""); }, {},
     "non-finite tally for type 105"},
    {"mail_id_past", [](LegacyParkWriter& p) { p.mails[2].mail_id = 16103; }, {}, "email message id 16103"},
    {"mail_id_before", [](LegacyParkWriter& p) { p.mails[0].mail_id = 15999; }, {}, "email message id 15999"},
    {"graph_slot_type", [](LegacyParkWriter& p) { p.graph_slots[3] = 70000; }, {}, "graph slot type 70000"},
    {"graph_slot_unknown", [](LegacyParkWriter& p) { p.graph_slots[0] = 205; }, {}, "unknown graph slot type 205"},
};

class ImportFaults : public testing::TestWithParam<Fault> {};

// Everything of the running game that a failed import must leave alone,
// beyond the saved bytes of its park.
struct Snapshot {
    Bytes saved;
    World session;
    // The addresses are compared, not the contents: a failed import must leave the very same
    // subsystem objects in place, and an equal new list would not do. They are not owned, so a
    // snapshot must not outlive its simulation.
    std::vector<const Subsystem*> subsystems;
    Pressures pressures;

    explicit Snapshot(const Simulation& sim)
        : saved(sim.save()), session(world_of(sim)),
          pressures(dynamic_cast<const Hazards&>(*subsystems_of(sim)[3]).pressures) {
        for (const auto& s : subsystems_of(sim)) subsystems.push_back(s.get());
    }
    void expect_same(const Simulation& sim) const {
        EXPECT_EQ(sim.save(), saved);
        EXPECT_EQ(sim.world().situation, session.situation);
        EXPECT_EQ(sim.world().clock_ms, session.clock_ms);
        EXPECT_EQ(sim.world().clock_mark, session.clock_mark);
        EXPECT_EQ(sim.world().special_unlock, session.special_unlock);
        EXPECT_EQ(sim.world().last_disaster, session.last_disaster);
        EXPECT_EQ(sim.world().identifications, session.identifications);
        EXPECT_EQ(sim.world().park.free_items, session.park.free_items);
        std::vector<const Subsystem*> now;
        for (const auto& s : subsystems_of(sim)) now.push_back(s.get());
        EXPECT_EQ(now, subsystems);
        EXPECT_EQ(dynamic_cast<const Hazards&>(*subsystems_of(sim)[3]).pressures, pressures);
    }
};

TEST_P(ImportFaults, AreRefusedAndChangeNothing) {
    const Fault& fault = GetParam();
    LegacyParkWriter written = valid_park();
    // A row without a written change leaves this function empty, and calling an empty
    // std::function throws.
    if (fault.write) fault.write(written);
    Simulation sim = running_game();
    const Snapshot before(sim);

    std::expected<void, SaveError> result;
    // A patched park goes straight to convert_legacy_park, past the reader. The others take the
    // same way as a real file, through load. Both must end in the same kind of error.
    if (fault.patch) {
        auto parsed = LegacyPark::parse(written.bytes());
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        fault.patch(*parsed);
        result = convert_legacy_park(sim, *parsed);
    } else {
        result = sim.load(written.bytes());
    }
    EXPECT_EQ(load_text(result), "corrupt save: " + fault.detail);
    before.expect_same(sim);
}

// The names become parts of the test names, so each must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ImportFaults, testing::ValuesIn(FAULTS),
                         [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Gives the fault table its meaning: since the unchanged park loads into the same running game, a
// refusal there comes from the row's own change.
TEST(LegacyImport, TheValidParkOfTheFaultTableImports) {
    Simulation sim = running_game();
    EXPECT_EQ(load_text(sim.load(valid_park().bytes())), "success");
}

TEST(LegacyImport, DataThatIsNoLegacyParkIsNotASavedPark) {
    Simulation sim = running_game();
    const Snapshot before(sim);
    // Empty data, a signature cut off after three bytes, another signature, and one with a wrong
    // fourth letter. Such data gets a different error from a park that has the signature but is
    // damaged.
    const Bytes rows[] = {{}, {'F', 'F', 'I'}, {'V', 'R', 'D', 'L', 5, 0, 0, 0}, {'F', 'F', 'I', 'X', 0, 0, 0, 0}};
    for (const Bytes& bytes : rows) EXPECT_EQ(load_text(legacy_import(sim, bytes)), "not a saved park");
    // The signature alone is a legacy park cut short.
    EXPECT_EQ(load_text(sim.load(Bytes{'F', 'F', 'I', 'V'})),
              "corrupt save: saved park: unexpected end of data at offset 4 (4 more bytes needed)");
    before.expect_same(sim);
}

TEST(LegacyImport, TheVisitorsRefusalOfTheirSectionEndsTheImport) {
    auto log = std::make_shared<SectionProbe::Log>();
    log->error = "visitor ages out of order";
    Simulation sim(catalog(), 1, probe_factory(log));
    const Snapshot before(sim);
    EXPECT_EQ(load_text(sim.load(valid_park().bytes())), "corrupt save: visitor ages out of order");
    // The valid park has a visitor with an age, so the section is offered once. The import cannot
    // go on without it, and the old state must survive a refusal that comes from a subsystem.
    EXPECT_EQ(log->sections.size(), 1u);
    before.expect_same(sim);
}

TEST(LegacyImport, ASessionThatCannotBeCarriedOverEndsTheImport) {
    auto calls = std::make_shared<vale_test::CallLog>();
    const auto factory = vale_test::recording_factory(calls, [](vale_test::RecordingSubsystem& s) {
        if (s.name() == "events") {
            // The events hand over two bytes of session but take back just one, and the byte left
            // over counts as an error. This is the counterpart of the pressures that
            // ThePlayingSessionCarriesOn sees carried over.
            s.session = {1, 2};
            s.import_reads = 1;
        }
    });
    Simulation sim(catalog(), 1, factory);
    const Bytes saved = sim.save();
    const Subsystem* events = subsystems_of(sim)[4].get();
    EXPECT_EQ(load_text(sim.load(valid_park().bytes())), "corrupt save: session of events not read");
    EXPECT_EQ(sim.save(), saved);
    // The same object must still stand in the list, and the simulation, which had no park loaded
    // before, must not have started running.
    EXPECT_EQ(subsystems_of(sim)[4].get(), events);
    EXPECT_FALSE(sim.world().running);
}

}  // namespace
