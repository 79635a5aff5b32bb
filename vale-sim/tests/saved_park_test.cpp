/*
 * Checks that a park written by `write_saved_park` comes back through `read_saved_park` intact,
 * and that a damaged file is refused with an exact message. Worlds built by hand are written
 * together with fake subsystems, read into a fresh list and compared; the fault table patches
 * single bytes of a valid file at offsets worked out by `Layout`. The second half loads such files
 * into a running `Simulation`, where the park must be replaced, most session state kept, and a
 * failed load must change nothing. The worlds, offsets and expected texts depend on each other, so
 * a change to `small_world` or to the record format has to be followed through `layout_of` and the
 * table.
 */
#include "saved_park.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/park_access.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using Bytes = std::vector<std::uint8_t>;

// The position in this array is the subsystem index used throughout: `fake(list, 1)` is plants, 3
// is hazards, 5 is mallo. The tests give sessions only to indices 3 to 5, so reordering the names
// breaks those loops and the expected section errors.
const char* const NAMES[] = {"visitors", "plants", "animals", "hazards", "events", "mallo"};

// A subsystem whose section and session are plain bytes. By default its loaders
// take every byte offered, like a subsystem that reads its whole section;
// `reads` limits them, `error` makes them fail.
class FakeSubsystem : public Subsystem {
public:
    explicit FakeSubsystem(std::string name) : name_(std::move(name)) {}

    std::string fmt() const override { return name_; }
    // The view points into `name_`, so it is valid only while this fake is alive.
    std::string_view name() const override { return name_; }
    void save_park(std::vector<std::uint8_t>& out) const override { out.insert(out.end(), park.begin(), park.end()); }
    LoadResult load_park(ByteCursor& in) override { return take(in, park, park_reads, park_error, park_loads); }
    void export_session(std::vector<std::uint8_t>& out) const override {
        out.insert(out.end(), session.begin(), session.end());
    }
    LoadResult import_session(ByteCursor& in) override {
        return take(in, session, session_reads, session_error, session_imports);
    }
    // Copies the whole fake, including its limits, errors and call counters, so a clone behaves
    // and counts on from where its source stood.
    std::unique_ptr<Subsystem> clone_box() const override { return std::make_unique<FakeSubsystem>(*this); }

    Bytes park;
    Bytes session;
    // The largest size stands for "no limit", because `take` uses the smaller of this and the
    // bytes on offer. Zero gives a loader that succeeds but leaves its input untouched.
    std::size_t park_reads = std::numeric_limits<std::size_t>::max();
    std::size_t session_reads = std::numeric_limits<std::size_t>::max();
    // When set, the loader fails with exactly this text, and neither the stored bytes nor the
    // cursor change.
    std::optional<std::string> park_error;
    std::optional<std::string> session_error;
    // Counts calls, failed ones included, which lets a test tell "asked to load an empty section"
    // from "not asked at all". Both leave `park` empty.
    int park_loads = 0;
    int session_imports = 0;

private:
    // Shared by both loaders. It counts the call first, then fails if told to, and otherwise
    // replaces `into` with the first `n` bytes and moves the caller's cursor past them. With
    // `reads` 0 and two bytes on offer it returns success with both bytes still in `in`, which is
    // what the caller reports as trailing bytes.
    static LoadResult take(ByteCursor& in, Bytes& into, std::size_t reads, const std::optional<std::string>& error,
                           int& calls) {
        ++calls;
        if (error) return std::unexpected(*error);
        const std::size_t n = std::min(reads, in.size());
        // Assigning replaces earlier contents instead of appending, so after two loads only the
        // later bytes remain. The section test with two mallo entries relies on this.
        into.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
        in = in.subspan(n);
        return {};
    }
    std::string name_;
};

// Gives access to the fake behind the `Subsystem` pointer. A bad index or a subsystem of another
// class throws, so a wrong list fails the test instead of reading unrelated memory.
FakeSubsystem& fake(SubsystemList& list, std::size_t i) { return dynamic_cast<FakeSubsystem&>(*list.at(i)); }

// The six names, fresh: empty sections and sessions, loaders that take all.
SubsystemList fakes() {
    SubsystemList list;
    for (const char* name : NAMES) list.push_back(std::make_unique<FakeSubsystem>(name));
    return list;
}

// Like the core's plants or hazards: a section reader that reads nothing.
SubsystemList silent_fakes() {
    SubsystemList list = fakes();
    // Only the park loader is silenced; sessions are still read in full.
    for (std::size_t i = 0; i < list.size(); ++i) fake(list, i).park_reads = 0;
    return list;
}

// Fills each sample with a number made from its place: for seed 1, ring 1, sample 2 the value is
// 1102. A sample that comes back shifted or from another ring or species therefore shows up as a
// wrong number.
History history_of(std::uint32_t seed) {
    History h;
    for (std::size_t r = 0; r < HISTORY_RING_COUNT; ++r)
        for (std::size_t i = 0; i < h.rings[r].size(); ++i) h.rings[r][i] = seed * 1000 + static_cast<std::uint32_t>(r * 100 + i);
    return h;
}

// Fields not set here keep the defaults of `FixedObject`; callers change use, shape or the dead
// mark before adding it.
FixedObject object_at(ObjectType type, Tile anchor, std::uint8_t size = 1) {
    FixedObject o;
    o.object_type = type;
    o.tile = anchor;
    o.size = size;
    return o;
}

Creature creature_at(ObjectType type, Tile tile) {
    Creature c;
    c.object_type = type;
    c.tile = tile;
    return c;
}

// Returns void because `ASSERT_TRUE` needs that. A failed assertion leaves only this function, so
// the world builder that called it carries on and the test is still marked as failed.
void add(Park& park, ObjectId id, const FixedObject& object) {
    auto added = park.check_object(id, object);
    ASSERT_TRUE(added) << added.error().message();
}

// A small park with one record of every list, the starting point of the fault
// table: every fault is made by patching its bytes.
World small_world() {
    World w = World::new_(77);
    w.rng_state = 12345;
    w.running = true;
    w.arrivals = {3};
    w.park.ranger_name = "Ann";
    // Set before anything is added, and above the ids 1 to 4 used below: the reader refuses a
    // handle equal to the next id, which the fault table checks with 10.
    ParkTestAccess::set_next_id(w.park, 10);
    // Tile values are given as y, then x. This object and creature 3 share tile (5, 7), which is
    // allowed: only two fixed objects may not overlap.
    add(w.park, 1, object_at(3, Tile{5, 7}));
    // An object of side 2 covers its anchor, one row up and one column to the right: y 19 to 20
    // and x 30 to 31. The overlap and map edge faults are built on this.
    add(w.park, 2, object_at(20, Tile{20, 30}, 2));
    w.park.add_creature_with_id(3, creature_at(5, Tile{5, 7}));
    Creature visitor = creature_at(0, Tile{6, 7});
    visitor.colour_set = 4;
    w.park.add_creature_with_id(4, visitor);
    w.object_vitals[1] = {2, 3};
    // The lists below use the same two species, 3 and 5, in rising order. The order faults change
    // the second entry to something not above 3.
    w.identified = {3, 5};
    // Must be above the ids of the messages below, 4 and 1; the messages themselves need no order.
    w.next_message_id = 5;
    w.messages = {{4, 30, 2, false, false}, {1, 20, 1, true, true}};
    w.histories[3] = history_of(1);
    w.histories[5] = history_of(2);
    // The sixth smoothed value is the sum of the first five. The reader recomputes it, so any
    // other number here would not survive a round trip.
    w.tallies[3] = Tally{{1, 0, 0, 0, 0}, {0.5f, 0, 0, 0, 0, 0.5f}};
    w.tallies[5] = Tally{{0, 0, 0, 2, 0}, {0, 0, 0, 1.5f, 0, 1.5f}};
    return w;
}

// Where each item of a saved file starts, from the counts of its lists.
struct Layout {
    // These offsets are the same for every world. Five 4-byte values (letters, version, seed,
    // random state, tick) fill bytes 0 to 19, the running flag is byte 20 and the refusal terrain
    // takes 21 to 26 even when absent. The 4-byte streak and 2-byte refused type follow, which
    // puts the arrivals count at 33.
    std::size_t running = 20, refusal_present = 21, refusal_level = 22, refusal_flags = 24, arrivals = 33;
    // From here on the offsets depend on list lengths and have no value until `layout_of` sets
    // them.
    std::size_t name, difficulty, climate, vegetation, ranger_class, alt_colours, terrain, next_id;
    std::size_t objects, creatures, vitals, identified, graph_slots, messages, histories, tallies, sections;

    // Start of record `i`, behind the 4-byte count of its list. Passing the number of records
    // gives the first byte after the list, which is how `layout_of` finds the next one. The four
    // functions below work the same way.
    std::size_t object(std::size_t i) const { return objects + 4 + OBJECT_RECORD_SIZE * i; }
    std::size_t creature(std::size_t i) const { return creatures + 4 + CREATURE_RECORD_SIZE * i; }
    std::size_t message(std::size_t i) const { return messages + 4 + MESSAGE_RECORD_SIZE * i; }
    std::size_t history(std::size_t i) const { return histories + 4 + HISTORY_RECORD_SIZE * i; }
    std::size_t tally(std::size_t i) const { return tallies + 4 + TALLY_RECORD_SIZE * i; }
};

// Builds each offset from the one before it, so the order of the lines matters. For `small_world`,
// with one arrival and a name of three bytes, name is at 39, difficulty 46, climate 47, vegetation
// 56, ranger class 90, alt colours 92 and terrain 103. It counts every history and tally in the
// world, while the writer drops those that are all zero, so a world holding such entries gets
// wrong offsets.
Layout layout_of(const World& w) {
    Layout l;
    // An arrival takes two bytes; the 4 is the list's count.
    l.name = l.arrivals + 4 + 2 * w.arrivals.size();
    // The name is stored as a 4-byte length and its bytes, so `size()` counts bytes, not
    // characters.
    l.difficulty = l.name + 4 + w.park.ranger_name.size();
    l.climate = l.difficulty + 1;
    // Steps over the climate byte and two 4-byte values that no fault patches.
    l.vegetation = l.climate + 1 + 4 + 4;
    l.ranger_class = l.vegetation + 1 + 1 + 4 + 28;
    l.alt_colours = l.ranger_class + 2;
    // Three flag bytes start at `alt_colours`, the third being `disasters_off`, and eight more
    // bytes come before the terrain.
    l.terrain = l.alt_colours + 3 + 8;
    // Terrain takes one byte per cell and has no count in front of it.
    l.next_id = l.terrain + CELL_COUNT;
    l.objects = l.next_id + 4;
    l.creatures = l.object(w.park.objects().size());
    l.vitals = l.creature(w.park.creatures().size());
    l.identified = l.vitals + 4 + VITALS_RECORD_SIZE * w.object_vitals.size();
    l.graph_slots = l.identified + 4 + 2 * w.identified.size();
    // The graph slots are a fixed five of two bytes each, without a count; the next message id
    // takes the 4 bytes before the message count.
    l.messages = l.graph_slots + 10 + 4;
    // The 4 bytes between the last message and the history count hold the sample counter.
    l.histories = l.message(w.messages.size()) + 4;
    l.tallies = l.history(w.histories.size());
    l.sections = l.tally(w.tallies.size());
    return l;
}

// Overwrites four bytes, lowest first: 1000 becomes E8 03 00 00. `at` throws when the offset lies
// past the end, so a wrong layout or an earlier cut cannot write outside the file.
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
void put_u16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// The file from `sections` on replaced by these (name, data) entries.
void replace_sections(Bytes& bytes, const Layout& l, const std::vector<std::pair<std::string, Bytes>>& entries) {
    bytes.resize(l.sections);
    write_count(bytes, entries.size());
    for (const auto& [name, data] : entries) {
        write_string(bytes, name);
        write_count(bytes, data.size());
        write_bytes(bytes, data);
    }
}

std::vector<std::pair<std::string, Bytes>> empty_sections() {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (const char* name : NAMES) entries.push_back({name, {}});
    return entries;
}

// Turns the outcome into one string, so success and failure can be compared alike. The default
// subsystems read nothing, which is why any data put into a section surfaces as trailing bytes;
// fakes that take all would swallow it.
std::string load_error(const Bytes& bytes, SubsystemList subsystems = silent_fakes()) {
    auto world = read_saved_park(bytes, subsystems);
    return world ? std::string("loaded") : world.error().message();
}

// Every stored field of the two worlds, one by one.
void expect_same_saved_state(const World& a, const World& b) {
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.rng_state, b.rng_state);
    EXPECT_EQ(a.tick_in_period, b.tick_in_period);
    EXPECT_EQ(a.running, b.running);
    EXPECT_EQ(a.refusal_terrain, b.refusal_terrain);
    EXPECT_EQ(a.refusal_streak, b.refusal_streak);
    EXPECT_EQ(a.last_refused_type, b.last_refused_type);
    EXPECT_EQ(a.arrivals, b.arrivals);
    EXPECT_EQ(a.disasters_off, b.disasters_off);
    const Park& p = a.park;
    const Park& q = b.park;
    EXPECT_EQ(p.ranger_name, q.ranger_name);
    EXPECT_EQ(p.difficulty, q.difficulty);
    EXPECT_EQ(p.climate, q.climate);
    EXPECT_EQ(p.calendar, q.calendar);
    EXPECT_EQ(p.temperature, q.temperature);
    EXPECT_EQ(p.vegetation, q.vegetation);
    EXPECT_EQ(p.cold_level, q.cold_level);
    EXPECT_EQ(p.money, q.money);
    EXPECT_EQ(p.budget, q.budget);
    EXPECT_EQ(p.ranger_class, q.ranger_class);
    EXPECT_EQ(p.map_categories, q.map_categories);
    EXPECT_EQ(p.alt_colours, q.alt_colours);
    EXPECT_EQ(p.paused, q.paused);
    EXPECT_EQ(p.entrance, q.entrance);
    // The large tables are compared as a whole inside `EXPECT_TRUE`, so a mismatch does not print
    // the entire map.
    EXPECT_TRUE(p.tiles == q.tiles);
    EXPECT_TRUE(p.cells() == q.cells());
    EXPECT_TRUE(p.creature_counts() == q.creature_counts());
    EXPECT_EQ(p.next_id(), q.next_id());
    EXPECT_EQ(p.objects(), q.objects());
    EXPECT_EQ(p.creatures(), q.creatures());
    EXPECT_EQ(p.creatures_by_tile(), q.creatures_by_tile());
    EXPECT_EQ(p.ids_by_type(), q.ids_by_type());
    EXPECT_EQ(p.population(), q.population());
    EXPECT_EQ(a.object_vitals, b.object_vitals);
    EXPECT_EQ(a.identified, b.identified);
    EXPECT_EQ(a.graph_slots, b.graph_slots);
    EXPECT_EQ(a.next_message_id, b.next_message_id);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.history_samples, b.history_samples);
    EXPECT_EQ(a.histories, b.histories);
    EXPECT_EQ(a.tallies, b.tallies);
}

// A world with every kind of record.
World full_world() {
    World w = World::new_(0xC0FFEE);
    w.rng_state = 0xDEADBEEF;
    w.tick_in_period = 39;
    w.running = true;
    w.refusal_terrain = RefusalConditions{true, false, true, TerrainLevel::Shallow, 9};
    w.refusal_streak = 4;
    w.last_refused_type = 31;
    w.arrivals = {12, 0, 40};
    w.disasters_off = true;

    Park& park = w.park;
    // The accented letter takes two bytes, so this name has 12 characters but a stored length of
    // 13.
    park.ranger_name = "Ranger \xC3\x89lise";
    park.difficulty = 2;
    park.climate = 8;
    park.calendar = Calendar{95};
    // Above the largest signed 32-bit number, so a reader that treats it as signed would change
    // it.
    park.temperature = 4000000000u;
    park.vegetation = Vegetation::Autumn;
    park.cold_level = 250;
    park.money = -1234;
    // Both ends of the `Money` range and a negative entry, to catch a lost sign or a narrowed
    // type.
    park.budget = Budget{-1, 2, 3, 4, std::numeric_limits<Money>::min(), 6, std::numeric_limits<Money>::max()};
    park.ranger_class = RangerClass::Elk;
    park.map_categories = 0x55;
    park.alt_colours = true;
    park.paused = true;
    // The entrance is taken as stored, inside the map or not.
    park.entrance = Entrance{300, 7};
    // The park is moved into the builder, so nothing may use `park` until the assignment from
    // `build()` fills it again. What was set above travels through the builder.
    vale_test::ParkBuilder builder(std::move(park));
    builder.terrain({"..~~##", ",,~#~."}, Tile{5, 7});
    park = builder.build();
    ParkTestAccess::set_next_id(park, 100);

    // Objects in every use phase, a dead plant, a path shape and a people
    // object of side 3.
    for (std::uint8_t phase : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}, USE_FREE}) {
        FixedObject o = object_at(50, Tile{static_cast<std::uint8_t>(40 + phase % 8), 9});
        if (phase != USE_FREE) o.use = ObjectUse{phase, static_cast<std::uint8_t>(100 + phase), static_cast<std::uint8_t>(250 - phase)};
        add(park, 10 + phase % 8, o);
    }
    // This object, the dead one and creature 42 stand at or near the map's edges, where 0 and 127
    // are the outermost coordinates.
    FixedObject path = object_at(60, Tile{1, 126});
    path.shape = 0x0B;
    add(park, 30, path);
    FixedObject dead = object_at(61, Tile{127, 0});
    dead.dead = true;
    add(park, 31, dead);
    // Side 3 from anchor (12, 20) covers y 10 to 12 and x 20 to 22. The round trip test looks up
    // the far corner (10, 22).
    add(park, 32, object_at(62, Tile{12, 20}, 3));

    // Two creatures on one tile, the higher id first, and one alone.
    Creature turning = creature_at(70, Tile{5, 7});
    turning.motion = CreatureMotion{1, 8, 6};
    // 48 is the highest progress the reader accepts; the fault table shows 49 being refused.
    turning.progress = 48;
    park.add_creature_with_id(90, turning);
    Creature visitor = creature_at(0, Tile{5, 7});
    visitor.colour_set = 0;
    visitor.progress = 0;
    visitor.motion = CreatureMotion{0, 3, 0};
    park.add_creature_with_id(41, visitor);
    park.add_creature_with_id(42, creature_at(71, Tile{0, 127}));
    // Not stored in the file: after a plain read it is empty, and `Simulation::load` keeps the
    // running park's own.
    park.free_items = {{50, 2}};

    // Id 99 belongs to no object or creature here, yet its vitals must survive: the reader does
    // not demand an owner for them.
    w.object_vitals = {{10, {7, 200}}, {31, {1000000, 0}}, {90, {3, 1}}, {99, {0, 255}}};
    w.identified = {2, 70, 65535};
    w.graph_slots = {std::nullopt, ObjectType{70}, std::nullopt, ObjectType{2}, ObjectType{65535}};
    w.next_message_id = 40;
    // Ids 39, 3, 7 are deliberately unsorted, since messages keep their stored order.
    w.messages = {{39, 95, 17, false, false}, {3, 10, 2, true, false}, {7, 11, 65535, true, true}};
    w.history_samples = 123457;
    w.histories = {{2, history_of(3)}, {70, history_of(4)}};
    // The fifth value is far too small to change a sum near 4.875 in float, so the total is
    // exactly 4.875 both here and when the reader adds the five up again.
    w.tallies[2] = Tally{{1, 2, 3, 4, 5}, {0.5f, 1.25f, 3.0f, 0.125f, 1e-30f, 4.875f + 1e-30f}};
    w.tallies[70] = Tally{{0, 0, 0, 0, 4294967295u}, {0, 0, 0, 0, 2.0f, 2.0f}};

    // Session fields, none of which is stored.
    w.clock_ms = 999999;
    w.clock_mark = 5;
    w.park_started_ms = 6;
    w.viewport = Viewport{1, 2, 3, 4};
    w.identifications = 8;
    w.advisor_on = false;
    w.special_unlock = true;
    w.no_peeks = true;
    w.last_disaster = 2;
    w.situation.reports = 17;
    return w;
}

SubsystemList full_subsystems() {
    SubsystemList list = fakes();
    fake(list, 0).park = {1, 2, 3};
    fake(list, 2).park = {4};
    fake(list, 5).park = {5, 6, 7, 8, 9};
    // These sessions must not reach the file. They differ from the one-byte sessions of
    // `running_simulation`, so the load test would notice if they did.
    for (std::size_t i = 3; i < 6; ++i) fake(list, i).session = {static_cast<std::uint8_t>(i), 0xAA};
    return list;
}

TEST(SavedPark, RoundTripKeepsEveryStoredField) {
    const World saved = full_world();
    // Checks that the hand-built world is consistent before it is saved, so a later mismatch
    // points to the writer or reader and not to the fixture.
    ASSERT_EQ(vale_test::registry_faults(saved.park), std::vector<std::string>{});
    SubsystemList subsystems = full_subsystems();
    const Bytes bytes = write_saved_park(saved, subsystems);

    // A second list, empty at the start, so whatever it holds afterwards can only have come from
    // the file.
    SubsystemList fresh = fakes();
    auto loaded = read_saved_park(bytes, fresh);
    ASSERT_TRUE(loaded) << loaded.error().message();
    // Compares everything stored at once; the checks below pick out values where a plausible
    // mistake would be easy to make.
    expect_same_saved_state(saved, *loaded);
    EXPECT_EQ(vale_test::registry_faults(loaded->park), std::vector<std::string>{});

    // Each tile's creatures in their stored order, not in id order.
    EXPECT_EQ(loaded->park.creatures_by_tile().at(Tile{5, 7}), (std::vector<ObjectId>{90, 41}));
    // A visitor's colour set 0 is a colour set, an animal has none.
    EXPECT_EQ(loaded->park.creature(41)->colour_set, std::optional<std::uint8_t>(0));
    EXPECT_EQ(loaded->park.creature(42)->colour_set, std::nullopt);
    for (std::uint8_t phase : {0, 1, 2, 3}) EXPECT_EQ(loaded->park.object(10 + phase)->use.phase, phase);
    EXPECT_EQ(loaded->park.object(17)->use, ObjectUse{});
    // The dead plant is still an object in the park but does not count towards its species.
    EXPECT_EQ(loaded->park.population_of(61), 0u);
    const Tile corner{10, 22};
    EXPECT_EQ(loaded->park.cells()[corner.cell_index()], (CellCover{32, 62}));

    // The sections reach their subsystems.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(fake(fresh, i).park, fake(subsystems, i).park) << NAMES[i];

    // What belongs to the session comes back as a new world has it.
    EXPECT_EQ(loaded->clock_ms, 0u);
    EXPECT_EQ(loaded->viewport, std::nullopt);
    EXPECT_TRUE(loaded->advisor_on);
    EXPECT_FALSE(loaded->special_unlock);
    EXPECT_EQ(loaded->last_disaster, NO_DISASTER);
    EXPECT_EQ(loaded->situation, Situation{});
    EXPECT_TRUE(loaded->park.free_items.empty());

    // The same world saves to the same bytes again.
    EXPECT_EQ(write_saved_park(*loaded, fresh), bytes);
    EXPECT_EQ(write_saved_park(saved, subsystems), bytes);
}

TEST(SavedPark, WhatTheFormatDoesNotKeepComesBackNormalised) {
    World w = small_world();
    // A standing creature's step is not stored.
    Creature odd = creature_at(5, Tile{9, 9});
    // The first value 0 means standing, so the 7 is dropped and 0 is expected back. In
    // `full_world` the creature whose motion starts with 1 keeps its third value, 6.
    odd.motion = CreatureMotion{0, 2, 7};
    w.park.add_creature_with_id(8, odd);
    // The sixth smoothed value is not stored; it comes back as the sum of the five.
    w.tallies[3] = Tally{{0, 0, 0, 0, 0}, {0.5f, 0.25f, 0, 0, 0.125f, 99.0f}};
    // A tally or history that is all zero is not kept.
    w.tallies[9] = Tally{};
    w.histories[9] = History{};

    SubsystemList subsystems = fakes();
    auto loaded = read_saved_park(write_saved_park(w, subsystems), subsystems);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->park.creature(8)->motion, (CreatureMotion{0, 2, 0}));
    // 0.5 + 0.25 + 0.125 is 0.875 and replaces the 99. All of these are exact in binary, so
    // comparing floats for equality is sound.
    EXPECT_EQ(loaded->tallies.at(3).smoothed, (std::array<float, 6>{0.5f, 0.25f, 0, 0, 0.125f, 0.875f}));
    EXPECT_FALSE(loaded->tallies.contains(9));
    EXPECT_FALSE(loaded->histories.contains(9));
}

TEST(SavedPark, HeaderBytes) {
    World w = World::new_(7);
    w.rng_state = 0x01020304;
    w.refusal_streak = 2;
    w.last_refused_type = std::nullopt;
    const Bytes bytes = write_saved_park(w, fakes());
    // 37 bytes reach through the arrivals count: it starts at 33, takes four bytes and is zero
    // here.
    const Bytes head(bytes.begin(), bytes.begin() + 37);
    const Bytes expected = {'V', 'R', 'D', 'L', 5, 0, 0, 0, 7, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0,
                            // Absent refusal terrain: six zero bytes.
                            0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(head, expected);
    const Layout l = layout_of(w);
    // After the lists come a 4-byte section count and, for each of the six subsystems, a name
    // length, the name and a data length of zero. The names total 39 bytes, so the tail is 4 + 24
    // + 39 + 24 = 91 bytes. A subsystem with nothing to save still gets its section.
    EXPECT_EQ(bytes.size(), l.sections + 4 + 6 * 4 + std::string("visitorsplantsanimalshazardseventsmallo").size() +
                                6 * 4);
}

// Object use bytes: flag, colour set, phase code (phases 1, 2, 3, 0 as 0..3), value.
TEST(SavedPark, ObjectUseBytes) {
    struct Row {
        ObjectUse use;
        Bytes bytes;
    };
    const Row rows[] = {
        {{1, 5, 9}, {1, 5, 0, 9}},
        {{2, 5, 9}, {1, 5, 1, 9}},
        {{3, 5, 9}, {1, 5, 2, 9}},
        {{0, 5, 9}, {1, 5, 3, 9}},
        {{USE_FREE, 0, 0}, {0, 0, 0, 0}},
        // A free object's leftovers are not written.
        {{USE_FREE, 5, 9}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SaveBytes out;
        write_object_use(out, row.use);
        // The conversion to `int` makes a failing row print its phase as a number instead of a
        // character.
        EXPECT_EQ(out, row.bytes) << int{row.use.phase};
    }
}

struct Fault {
    // Also becomes the test's name, so it must be unique in the table and made of letters, digits
    // and underscores only.
    const char* name;
    // Changes the bytes of the small world's file (whose layout is given).
    std::function<void(Bytes&, const Layout&)> patch;
    // The full message, compared for equality, so a change of wording in the reader has to be
    // repeated here.
    std::string expected;
};

// Found by GoogleTest when it prints a parameter; it shows the fault's name instead of a dump of
// the struct's bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, AreRefusedWithTheirText) {
    const World w = small_world();
    const Layout l = layout_of(w);
    Bytes bytes = write_saved_park(w, fakes());
    // The unpatched file must load first. Otherwise a file that is broken for another reason could
    // make a row look as if its own patch had been refused.
    ASSERT_EQ(load_error(bytes), "loaded");
    GetParam().patch(bytes, l);
    EXPECT_EQ(load_error(bytes), GetParam().expected);
}

// Shortens the file to `size` bytes. Rows that also patch a value do so before cutting. The row
// `version_4_cut` keeps just 9 bytes and still expects the version message, so the version is
// judged before the missing rest is noticed.
void cut(Bytes& b, std::size_t size) { b.resize(size); }

// Each patch breaks one rule while what comes before it stays valid, because only the first
// problem is reported. Offsets inside a record are counted from its id or type: a tally has a
// 2-byte type and five 4-byte counts, so its floats start at 22 and the fifth is at 38. A count is
// refused when the remaining bytes cannot hold it: the six empty sections take 87 bytes after
// their count, so 100 is too many.
const Fault FAULTS[] = {
    {"empty", [](Bytes& b, const Layout&) { b.clear(); }, "not a saved park"},
    {"three_bytes", [](Bytes& b, const Layout&) { cut(b, 3); }, "not a saved park"},
    {"other_letters", [](Bytes& b, const Layout&) { b[3] = 'X'; }, "not a saved park"},
    {"magic_alone", [](Bytes& b, const Layout&) { cut(b, 4); }, "corrupt save: truncated"},
    {"version_cut", [](Bytes& b, const Layout&) { cut(b, 7); }, "corrupt save: truncated"},
    {"version_4", [](Bytes& b, const Layout&) { put_u32(b, 4, 4); }, "saved by an unsupported version 4"},
    {"version_4_cut", [](Bytes& b, const Layout&) { put_u32(b, 4, 4), cut(b, 9); }, "saved by an unsupported version 4"},
    {"version_alone", [](Bytes& b, const Layout&) { cut(b, 8); }, "corrupt save: truncated"},
    {"seed_cut", [](Bytes& b, const Layout&) { cut(b, 11); }, "corrupt save: truncated"},
    {"cut_in_terrain", [](Bytes& b, const Layout& l) { cut(b, l.terrain + 100); }, "corrupt save: truncated"},
    {"cut_in_last_section", [](Bytes& b, const Layout&) { cut(b, b.size() - 1); }, "corrupt save: truncated"},
    {"running_flag", [](Bytes& b, const Layout& l) { b[l.running] = 2; }, "corrupt save: bad flag 2"},
    {"absent_refusal_terrain_checked", [](Bytes& b, const Layout& l) { b[l.refusal_level] = 3; },
     "corrupt save: terrain level 3"},
    {"refusal_flag", [](Bytes& b, const Layout& l) { b[l.refusal_flags + 2] = 7; }, "corrupt save: bad flag 7"},
    {"arrivals_count", [](Bytes& b, const Layout& l) { put_u32(b, l.arrivals, 0x80000000u); },
     "corrupt save: count 2147483648 exceeds the data"},
    {"name_length", [](Bytes& b, const Layout& l) { put_u32(b, l.name, 1u << 30); },
     "corrupt save: count 1073741824 exceeds the data"},
    {"name_utf8", [](Bytes& b, const Layout& l) { b[l.name + 5] = 0xFF; },
     "corrupt save: name: invalid UTF-8 byte 0xff at index 1"},
    {"difficulty", [](Bytes& b, const Layout& l) { b[l.difficulty] = 3; }, "corrupt save: difficulty 3"},
    {"climate", [](Bytes& b, const Layout& l) { b[l.climate] = 9; }, "corrupt save: climate 9"},
    {"vegetation", [](Bytes& b, const Layout& l) { b[l.vegetation] = 3; }, "corrupt save: vegetation 3"},
    {"ranger_class", [](Bytes& b, const Layout& l) { b[l.ranger_class] = 5; }, "corrupt save: ranger class 5"},
    {"disasters_off_flag", [](Bytes& b, const Layout& l) { b[l.alt_colours + 2] = 9; }, "corrupt save: bad flag 9"},
    {"terrain_bit_2", [](Bytes& b, const Layout& l) { b[l.terrain + 500] = 0x04; },
     "corrupt save: terrain byte 0x04"},
    {"terrain_level_3", [](Bytes& b, const Layout& l) { b[l.terrain + CELL_COUNT - 1] = 0x13; },
     "corrupt save: terrain level 3"},
    {"object_count", [](Bytes& b, const Layout& l) { put_u32(b, l.objects, 1000), cut(b, l.objects + 104); },
     "corrupt save: count 1000 exceeds the data"},
    {"object_id_is_next_id", [](Bytes& b, const Layout& l) { put_u32(b, l.object(1), 10); },
     "corrupt save: object handle 10"},
    {"object_id_twice", [](Bytes& b, const Layout& l) { put_u32(b, l.object(1), 1); },
     "corrupt save: object handle 1"},
    {"object_tile", [](Bytes& b, const Layout& l) { b[l.object(0) + 6] = 128; }, "corrupt save: tile (128, 5)"},
    // The people object of side 2 at (20, 30) reaches (19, 31), where object 1 now stands.
    {"objects_overlap",
     [](Bytes& b, const Layout& l) {
         // In an object record x is byte 6 and y is byte 7. Object 1 moves to y 19, x 31 and is
         // read first, so the reader blames object 2, whose square covers that tile.
         b[l.object(0) + 6] = 31;
         b[l.object(0) + 7] = 19;
     },
     "corrupt save: object 2: tile Tile { y: 19, x: 31 } already has a fixed object"},
    {"object_leaves_map", [](Bytes& b, const Layout& l) { b[l.object(1) + 7] = 0; },
     "corrupt save: object 2: footprint leaves the map"},
    {"object_dead_flag", [](Bytes& b, const Layout& l) { b[l.object(0) + 9] = 3; }, "corrupt save: bad flag 3"},
    {"free_object_colour", [](Bytes& b, const Layout& l) { b[l.object(0) + 12] = 5; },
     "corrupt save: use state on a free object"},
    {"use_phase_4",
     [](Bytes& b, const Layout& l) {
         // The use must first be marked as present, so that the next patch is judged as a phase
         // code. Codes 0 to 3 are valid and 4 is the first beyond them.
         b[l.object(0) + 11] = 1;
         b[l.object(0) + 13] = 4;
     },
     "corrupt save: use phase 4"},
    {"use_colour_set", [](Bytes& b, const Layout& l) { b[l.object(0) + 12] = 108; }, "corrupt save: colour set 108"},
    {"creature_id_of_object", [](Bytes& b, const Layout& l) { put_u32(b, l.creature(0), 1); },
     "corrupt save: creature handle 1"},
    {"creature_id_twice", [](Bytes& b, const Layout& l) { put_u32(b, l.creature(1), 3); },
     "corrupt save: creature handle 3"},
    {"creature_id_is_next_id", [](Bytes& b, const Layout& l) { put_u32(b, l.creature(1), 10); },
     "corrupt save: creature handle 10"},
    {"creature_tile", [](Bytes& b, const Layout& l) { b[l.creature(0) + 7] = 200; }, "corrupt save: tile (7, 200)"},
    {"creature_progress", [](Bytes& b, const Layout& l) { b[l.creature(0) + 8] = 49; },
     "corrupt save: creature progress 49"},
    {"creature_motion", [](Bytes& b, const Layout& l) { b[l.creature(0) + 10] = 4; },
     "corrupt save: creature motion 0/4/0"},
    {"creature_colour_flag", [](Bytes& b, const Layout& l) { b[l.creature(0) + 12] = 2; }, "corrupt save: bad flag 2"},
    // Checked even when the creature has none.
    {"creature_colour_set", [](Bytes& b, const Layout& l) { b[l.creature(0) + 13] = 108; },
     "corrupt save: colour set 108"},
    {"vitals_count", [](Bytes& b, const Layout& l) { put_u32(b, l.vitals, 0xFFFFFFFFu); },
     "corrupt save: count 4294967295 exceeds the data"},
    {"identified_type_0", [](Bytes& b, const Layout& l) { put_u16(b, l.identified + 6, 0); },
     "corrupt save: identified: type 0"},
    {"identified_out_of_order", [](Bytes& b, const Layout& l) { put_u16(b, l.identified + 6, 3); },
     "corrupt save: identified species out of order"},
    {"twenty_messages", [](Bytes& b, const Layout& l) { put_u32(b, l.messages, 20); }, "corrupt save: 20 messages"},
    {"message_id_twice", [](Bytes& b, const Layout& l) { put_u32(b, l.message(1), 4); },
     "corrupt save: message id 4"},
    {"message_id_not_below_next", [](Bytes& b, const Layout& l) { put_u32(b, l.message(0), 5); },
     "corrupt save: message id 5"},
    {"message_read_flag", [](Bytes& b, const Layout& l) { b[l.message(0) + 10] = 2; }, "corrupt save: bad flag 2"},
    {"history_type_0", [](Bytes& b, const Layout& l) { put_u16(b, l.history(0), 0); },
     "corrupt save: history: type 0"},
    {"histories_out_of_order", [](Bytes& b, const Layout& l) { put_u16(b, l.history(1), 3); },
     "corrupt save: histories out of order"},
    {"tally_type_0", [](Bytes& b, const Layout& l) { put_u16(b, l.tally(1), 0); }, "corrupt save: tally: type 0"},
    {"tallies_out_of_order", [](Bytes& b, const Layout& l) { put_u16(b, l.tally(1), 2); },
     "corrupt save: tallies out of order"},
    {"tally_nan", [](Bytes& b, const Layout& l) { put_u32(b, l.tally(0) + 22, 0x7FC00000); },
     "corrupt save: float NaN"},
    {"tally_inf", [](Bytes& b, const Layout& l) { put_u32(b, l.tally(1) + 38, 0x7F800000); },
     "corrupt save: float inf"},
    {"tally_minus_inf", [](Bytes& b, const Layout& l) { put_u32(b, l.tally(1) + 26, 0xFF800000); },
     "corrupt save: float -inf"},
    {"section_count", [](Bytes& b, const Layout& l) { put_u32(b, l.sections, 100); },
     "corrupt save: count 100 exceeds the data"},
    {"trailing_bytes", [](Bytes& b, const Layout&) { b.push_back(0); }, "corrupt save: trailing bytes"},
    {"trailing_bytes_in_plants",
     [](Bytes& b, const Layout& l) {
         auto entries = empty_sections();
         // The silent plants subsystem succeeds without reading, so this one byte is left over in
         // its section, although the file as a whole ends where it should.
         entries[1].second = {1};
         replace_sections(b, l, entries);
     },
     "corrupt save: trailing bytes in section plants"},
    // The hazards read nothing from their section.
    {"trailing_bytes_in_hazards",
     [](Bytes& b, const Layout& l) {
         auto entries = empty_sections();
         entries[3].second = {0, 0};
         replace_sections(b, l, entries);
     },
     "corrupt save: trailing bytes in section hazards"},
    // Reported after every known section was loaded, with the first unknown name.
    {"unknown_sections",
     [](Bytes& b, const Layout& l) {
         auto entries = empty_sections();
         // Put at the front of the file, yet aviary is the name reported: the first unknown one is
         // chosen by name, not by position.
         entries.insert(entries.begin(), {"zoo", {}});
         entries.push_back({"aviary", {1}});
         replace_sections(b, l, entries);
     },
     "corrupt save: unknown subsystem section aviary"},
    {"section_name_utf8",
     [](Bytes& b, const Layout& l) {
         auto entries = empty_sections();
         // This byte opens a two-byte UTF-8 character that never ends, hence "incomplete"; the
         // 0xFF in the `name_utf8` row can start no character and is "invalid".
         entries.push_back({"\xC3", {}});
         replace_sections(b, l, entries);
     },
     "corrupt save: name: incomplete UTF-8 sequence at index 0"},
};

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(FAULTS),
                         [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// Guards `layout_of` itself. If an offset drifts after a format change, patches hit the wrong
// bytes and many table rows fail confusingly; this test then shows which list is off. It reads the
// second record of several lists, so a wrong record size is noticed too.
TEST(SavedPark, LayoutOfTheFaultTableMatchesTheFile) {
    const World w = small_world();
    const Layout l = layout_of(w);
    const Bytes bytes = write_saved_park(w, fakes());
    auto u32_at = [&](std::size_t at) {
        // `read_u32` moves the cursor it is given, so each call makes its own view of the file,
        // starting at the wanted offset.
        ByteCursor in = ByteCursor(bytes).subspan(at);
        return *read_u32(in);
    };
    EXPECT_EQ(u32_at(l.next_id), 10u);
    EXPECT_EQ(u32_at(l.object(1)), 2u);
    EXPECT_EQ(u32_at(l.creature(1)), 4u);
    EXPECT_EQ(u32_at(l.message(1)), 1u);
    EXPECT_EQ(u32_at(l.sections), 6u);
    EXPECT_EQ(bytes[l.difficulty - 1], 'n');
}

TEST(SavedPark, SectionsLoadInSubsystemOrderAndTheLaterOfTwoWins) {
    const World w = small_world();
    const Layout l = layout_of(w);
    Bytes bytes = write_saved_park(w, fakes());
    // The file order differs from the subsystem order, and mallo appears twice with different
    // lengths so the two entries cannot be confused.
    replace_sections(bytes, l, {{"mallo", {1}}, {"visitors", {2, 2}}, {"mallo", {3, 3, 3}}});
    SubsystemList subsystems = fakes();
    ASSERT_TRUE(read_saved_park(bytes, subsystems));
    EXPECT_EQ(fake(subsystems, 0).park, (Bytes{2, 2}));
    EXPECT_EQ(fake(subsystems, 5).park, (Bytes{3, 3, 3}));
    // A subsystem without a section is not asked to load.
    EXPECT_EQ(fake(subsystems, 1).park_loads, 0);
}

TEST(SavedPark, SubsystemErrorIsTheDetailUnchanged) {
    const World w = small_world();
    const Bytes bytes = write_saved_park(w, fakes());
    SubsystemList subsystems = fakes();
    // The animals section written by the fakes has no bytes, but because it is present its loader
    // is still called and can fail. The reader puts only "corrupt save: " in front of the text.
    fake(subsystems, 2).park_error = "ages out of order";
    EXPECT_EQ(load_error(bytes, std::move(subsystems)), "corrupt save: ages out of order");
}

// ---------------------------------------------------------------- loading into a running simulation

// Fakes with a session each for the hazards, events and mallo, as the running
// simulation's subsystems; `configure` adjusts every fresh list the factory makes.
Simulation running_simulation(std::function<void(SubsystemList&)> configure = {}) {
    SubsystemFactory factory = [configure] {
        SubsystemList list = fakes();
        if (configure) configure(list);
        return list;
    };
    Simulation sim(vale_test::CatalogBuilder{}.build(), 5, factory);
    world_of(sim) = small_world();
    // Sessions are given only to the list the simulation has now: 0x33, 0x34 and 0x35. Lists made
    // later start without one, so finding these bytes after a load proves they were handed over.
    for (std::size_t i = 3; i < 6; ++i) fake(subsystems_of(sim), i).session = {static_cast<std::uint8_t>(0x30 + i)};
    World& w = world_of(sim);
    w.clock_ms = 5000;
    w.clock_mark = 10;
    w.park_started_ms = 20;
    w.viewport = Viewport{3, 4, 20, 10};
    // One below the largest 32-bit value, so that adding two or more species must reach the limit.
    w.identifications = 4294967294u;
    w.advisor_on = false;
    w.special_unlock = true;
    w.no_peeks = true;
    w.last_disaster = 1;
    w.situation.reports = 9;
    w.situation.next_report_ms = 125000;
    w.situation.mail_scores[4] = -3;
    w.park.free_items = {{7, 1}};
    return sim;
}

TEST(SimulationLoad, ReplacesTheParkAndKeepsTheSession) {
    World saved_world = full_world();
    SubsystemList saved_subsystems = full_subsystems();
    const Bytes bytes = write_saved_park(saved_world, saved_subsystems);

    Simulation sim = running_simulation();
    // A full copy, since `load` changes the world that `world_of` refers to.
    const World before = world_of(sim);
    ASSERT_TRUE(sim.load(bytes));

    const World& w = world_of(sim);
    expect_same_saved_state(saved_world, w);
    // The session of the simulation that loaded.
    Situation situation = before.situation;
    // The situation is kept except for this mark, which a load sets.
    situation.ticked = true;
    EXPECT_EQ(w.situation, situation);
    EXPECT_EQ(w.clock_ms, 5000u);
    // The clock itself runs on, while its mark and the park's start time move from 10 and 20 to
    // the current 5000.
    EXPECT_EQ(w.clock_mark, 5000u);
    EXPECT_EQ(w.park_started_ms, 5000u);
    EXPECT_EQ(w.viewport, before.viewport);
    EXPECT_FALSE(w.advisor_on);
    // Unlike the other session switches, this one is cleared by a load; it was true before.
    EXPECT_FALSE(w.special_unlock);
    EXPECT_TRUE(w.no_peeks);
    EXPECT_EQ(w.last_disaster, 1);
    EXPECT_EQ(w.park.free_items, before.park.free_items);
    // Three species read: the count saturates.
    EXPECT_EQ(w.identifications, 4294967295u);

    // New subsystems: the sections from the file, the sessions from the old ones.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(fake(subsystems_of(sim), i).park, fake(saved_subsystems, i).park) << NAMES[i];
        // The expected bytes are those of the running simulation, not the saved list's sessions,
        // which end in 0xAA.
        EXPECT_EQ(fake(subsystems_of(sim), i).session, i >= 3 ? Bytes{static_cast<std::uint8_t>(0x30 + i)} : Bytes{})
            << NAMES[i];
    }
    // Saving again gives the same file, so the kept session state has no influence on what is
    // stored.
    EXPECT_EQ(sim.save(), bytes);
}

TEST(SimulationLoad, IdentificationsGrowByTheSpeciesRead) {
    Simulation sim = running_simulation();
    world_of(sim).identifications = 10;
    ASSERT_TRUE(sim.load(write_saved_park(small_world(), fakes())));
    // The file lists two identified species, so 10 becomes 12. The running park already had the
    // same two, which shows that species read are counted, not newly found ones.
    EXPECT_EQ(sim.world().identifications, 12u);
}

struct FailedLoad {
    const char* name;
    // Applied to each list the factory makes; empty when the fault lies in the file alone.
    std::function<void(SubsystemList&)> configure;
    Bytes bytes;
    std::string expected;
};

void PrintTo(const FailedLoad& f, std::ostream* os) { *os << f.name; }

class FailedLoads : public testing::TestWithParam<FailedLoad> {};

// Whatever fails, the running simulation is exactly as it was: same bytes
// saved, same session, same subsystem objects.
TEST_P(FailedLoads, LeaveTheSimulationAsItWas) {
    Simulation sim = running_simulation(GetParam().configure);
    const Bytes saved_before = sim.save();
    const World before = world_of(sim);
    // Plain addresses, compared after the load. Equal contents would not be enough, because a
    // rebuilt list could hold the same bytes in new objects.
    std::vector<const Subsystem*> objects;
    for (const auto& s : subsystems_of(sim)) objects.push_back(s.get());

    auto loaded = sim.load(GetParam().bytes);
    // Must stop the test on success, because a successful result has no error to read on the next
    // line.
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message(), GetParam().expected);

    EXPECT_EQ(sim.save(), saved_before);
    EXPECT_EQ(sim.world().situation, before.situation);
    EXPECT_EQ(sim.world().clock_ms, before.clock_ms);
    EXPECT_EQ(sim.world().clock_mark, before.clock_mark);
    EXPECT_EQ(sim.world().park_started_ms, before.park_started_ms);
    EXPECT_EQ(sim.world().identifications, before.identifications);
    EXPECT_EQ(sim.world().special_unlock, before.special_unlock);
    EXPECT_EQ(sim.world().park.free_items, before.park.free_items);
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(subsystems_of(sim)[i].get(), objects[i]);
    // The old subsystems must still hold their one-byte sessions: a failed load may not take them
    // away while trying to hand them over.
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(fake(subsystems_of(sim), i).session.size(), 1u);
}

// The valid file used by the rows whose fault lies in a subsystem, so that nothing in the bytes
// can be the cause. It is first called while the table below is initialised, before any test runs.
Bytes good_file() { return write_saved_park(full_world(), full_subsystems()); }

const FailedLoad FAILED_LOADS[] = {
    {"not_a_park", {}, {'P', 'K', 0, 0, 1}, "not a saved park"},
    // Three letters of the legacy signature are not a legacy park.
    {"legacy_signature_cut", {}, {'F', 'F', 'I'}, "not a saved park"},
    {"legacy_park", {}, {'F', 'F', 'I', 'V', 0, 0, 0, 0},
     "corrupt save: saved park: unexpected end of data at offset 8 (4 more bytes needed)"},
    {"cut_file", {}, [] {
         Bytes b = good_file();
         // Half of a valid file keeps the letters and version intact, so the reader gets past them
         // and then runs out of data.
         b.resize(b.size() / 2);
         return b;
     }(),
     "corrupt save: truncated"},
    {"section_refused", [](SubsystemList& l) { fake(l, 5).park_error = "advisor record 3"; }, good_file(),
     "corrupt save: advisor record 3"},
    {"session_refused", [](SubsystemList& l) { fake(l, 4).session_error = "hint time 9"; }, good_file(),
     "corrupt save: hint time 9"},
    // The hazards' session is handed over but not read.
    {"session_not_read", [](SubsystemList& l) { fake(l, 3).session_reads = 0; }, good_file(),
     "corrupt save: session of hazards not read"},
};

INSTANTIATE_TEST_SUITE_P(Table, FailedLoads, testing::ValuesIn(FAILED_LOADS),
                         [](const testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

TEST(SimulationLoad, FreshSubsystemsWithoutASectionStayFresh) {
    const World w = small_world();
    Bytes bytes = write_saved_park(w, fakes());
    // An empty list writes a section count of zero and nothing after it, which is a valid file.
    replace_sections(bytes, layout_of(w), {});
    Simulation sim = running_simulation();
    // Put on the running list only. The load swaps in a fresh list, so these bytes must vanish
    // even though the file says nothing about visitors.
    fake(subsystems_of(sim), 0).park = {9, 9};
    ASSERT_TRUE(sim.load(bytes));
    EXPECT_EQ(fake(subsystems_of(sim), 0).park, Bytes{});
    EXPECT_EQ(fake(subsystems_of(sim), 0).park_loads, 0);
}

}  // namespace
