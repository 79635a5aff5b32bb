/*
 * Turns a whole world and the state of its subsystems into one run of bytes and back. Writer and
 * reader walk the same fields in the same order: header, refusal state, arrivals, park, vitals,
 * world tail, then one named section per subsystem. A field added, moved or resized on one side
 * must therefore change on the other. The reader stops at the first bad value and passes its
 * detail text up to read_saved_park, which reports it as a corrupt save. A load fills a separate
 * world and fresh subsystems, and the simulation gets them only once everything has been read.
 */
#include "saved_park.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "legacy_import.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/simulation.hpp"

namespace vale_sim {

namespace {

// Early return of a failed read from a function that returns a LoadResult.
#define VALE_TRY(var, expr)                                            \
    auto var##_result = (expr);                                        \
    if (!var##_result) return std::unexpected(var##_result.error()); \
    auto var = *var##_result

std::unexpected<std::string> fail(std::string detail) { return std::unexpected(std::move(detail)); }

// Packs a cell as decode_tile_byte expects it: level in bits 0-1, bit 2 clear, low in bit 3, shore
// in bits 4-7. A low cell of level value 2 with shore 5 gives 0x02 | 0x08 | 0x50 = 0x5A. The mask
// keeps four bits of the shore.
std::uint8_t terrain_byte(const TileTerrain& t) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(t.level) | (t.low ? 0x08 : 0) | ((t.shore & 0x0F) << 4));
}

// Each record takes 15 bytes: 4 for the id, 2 for the type, 2 for the tile, one each for size,
// dead and shape, and 4 for the use state. The reader uses OBJECT_RECORD_SIZE to judge whether the
// count fits, so a larger constant than the real size could refuse a good save.
void write_object(SaveBytes& out, ObjectId id, const FixedObject& object) {
    write_u32(out, id);
    write_u16(out, object.object_type);
    write_tile(out, object.tile);
    write_u8(out, object.size);
    write_bool(out, object.dead);
    write_u8(out, object.shape);
    write_object_use(out, object.use);
}

// A record is 14 bytes whether or not the creature has a colour set, because the flag and the
// colour byte are both written in either case.
void write_creature(SaveBytes& out, ObjectId id, const Creature& creature) {
    write_u32(out, id);
    write_u16(out, creature.object_type);
    write_tile(out, creature.tile);
    write_u8(out, creature.progress);
    const bool moving = creature.motion.moving != 0;
    write_u8(out, creature.motion.moving);
    write_u8(out, creature.motion.direction);
    // A standing creature may still hold a step in memory, but read_creature_motion refuses a
    // non-zero step without movement, so 0 is saved instead.
    write_u8(out, moving ? creature.motion.step : 0);
    write_bool(out, creature.colour_set.has_value());
    write_u8(out, creature.colour_set.value_or(0));
}

void write_park(SaveBytes& out, const World& world) {
    const Park& park = world.park;
    write_string(out, park.ranger_name);
    write_u8(out, park.difficulty);
    write_u8(out, park.climate);
    write_u32(out, park.calendar.step);
    write_u32(out, park.temperature);
    write_u8(out, static_cast<std::uint8_t>(park.vegetation));
    write_u8(out, park.cold_level);
    write_i32(out, park.money);
    const Budget& b = park.budget;
    // The reader fills the budget through a list of pointers in this same order. All seven are
    // plain i32 values, so swapping two of them on one side would load without an error and mix up
    // the figures.
    for (Money m : {b.balance_last_year, b.tax_revenue, b.park_revenue, b.eco_awards, b.plants, b.animals, b.people_stuff})
        write_i32(out, m);
    write_u8(out, static_cast<std::uint8_t>(park.ranger_class));
    write_u8(out, park.map_categories);
    write_bool(out, park.alt_colours);
    write_bool(out, park.paused);
    write_bool(out, world.disasters_off);
    write_u32(out, park.entrance.x);
    write_u32(out, park.entrance.y);
    for (const TileTerrain& t : park.tiles) write_u8(out, terrain_byte(t));
    // Goes ahead of the objects and creatures because the reader compares every handle with it.
    write_u32(out, park.next_id());

    write_count(out, park.objects().size());
    for (const auto& [id, object] : park.objects()) write_object(out, id, object);

    // Tile by tile, each tile's list in its order, so that reading the records
    // back in file order rebuilds every list as it was.
    write_count(out, park.creatures().size());
    // The count above comes from the creature table but the records come from the tile lists, so
    // both agree only while each creature stands in exactly one list. Ids in a list that are not
    // creatures are skipped.
    park.for_each_tile_list([&](Tile, std::span<const ObjectId> ids) {
        for (ObjectId id : ids) {
            if (const Creature* creature = park.creature(id)) write_creature(out, id, *creature);
        }
    });
}

}  // namespace

// A phase above 3 marks a free object. Both branches write four bytes, which keeps the object
// record at a fixed size.
void write_object_use(SaveBytes& out, const ObjectUse& use) {
    if (use.phase > 3) {
        // One zero u32 stands for all four fields at once: flag, colour set, phase code and value.
        // The reader demands zeros there for a free object.
        write_u32(out, 0);
        return;
    }
    write_bool(out, true);
    write_u8(out, use.colour_set);
    // Phase 1 is the commonest and takes code 0; phase 0 comes last.
    write_u8(out, static_cast<std::uint8_t>((use.phase + 3) % 4));
    write_u8(out, use.value);
}

void write_world_tail(SaveBytes& out, const World& world) {
    write_count(out, world.identified.size());
    for (ObjectType type : world.identified) write_u16(out, type);
    // An empty slot is saved as type 0, and the slots have no count in front, so both sides depend
    // on the same number of slots.
    for (const auto& slot : world.graph_slots) write_u16(out, slot.value_or(0));
    write_u32(out, world.next_message_id);
    write_count(out, world.messages.size());
    // Each message takes 12 bytes: 4 + 2 + 4 + 1 + 1. MESSAGE_RECORD_SIZE must follow a change
    // made here, since the reader checks the message count against it.
    for (const Message& m : world.messages) {
        write_u32(out, m.id);
        write_u16(out, m.kind);
        write_u32(out, m.sent);
        write_bool(out, m.read);
        write_bool(out, m.answered);
    }
    write_u32(out, world.history_samples);
    write_count(out, world.histories.size());
    for (const auto& [type, history] : world.histories) {
        write_u16(out, type);
        for (std::size_t r = 0; r < HISTORY_RING_COUNT; ++r) {
            const auto& ring = history.rings[r];
            // Rings are always full; a short one would break the record size.
            for (std::size_t i = 0; i < HISTORY_RING_LENGTHS[r]; ++i) write_u32(out, i < ring.size() ? ring[i] : 0);
        }
    }
    write_count(out, world.tallies.size());
    for (const auto& [type, tally] : world.tallies) {
        write_u16(out, type);
        for (std::uint32_t c : tally.counters) write_u32(out, c);
        for (std::size_t i = 0; i < TALLY_SLOTS; ++i) write_f32(out, tally.smoothed[i]);
    }
}

SaveBytes write_saved_park(const World& world, const SubsystemList& subsystems) {
    SaveBytes out;
    // Only an estimate to spare regrowth while writing. Long names, many messages or large
    // subsystem sections can exceed it, and the vector then grows as usual.
    out.reserve(CELL_COUNT + 4096 + world.park.objects().size() * OBJECT_RECORD_SIZE +
                world.park.creatures().size() * CREATURE_RECORD_SIZE + world.object_vitals.size() * VITALS_RECORD_SIZE +
                world.histories.size() * HISTORY_RECORD_SIZE + world.tallies.size() * TALLY_RECORD_SIZE);
    write_bytes(out, SAVE_MAGIC);
    write_u32(out, SAVE_VERSION);
    write_u32(out, world.seed);
    write_u32(out, world.rng_state);
    write_u32(out, world.tick_in_period);
    write_bool(out, world.running);
    write_bool(out, world.refusal_terrain.has_value());
    // Without a refusal terrain the default conditions are written after a false flag, so the
    // fields that follow stay at the same offsets.
    const RefusalConditions terrain = world.refusal_terrain.value_or(RefusalConditions{});
    write_u8(out, static_cast<std::uint8_t>(terrain.level));
    write_u8(out, terrain.shore);
    write_bool(out, terrain.low);
    write_bool(out, terrain.people_object);
    write_bool(out, terrain.facility);
    write_u32(out, world.refusal_streak);
    write_u16(out, world.last_refused_type.value_or(0));
    write_count(out, world.arrivals.size());
    for (ObjectType type : world.arrivals) write_u16(out, type);

    write_park(out, world);

    write_count(out, world.object_vitals.size());
    for (const auto& [id, vitals] : world.object_vitals) {
        write_u32(out, id);
        write_u8(out, vitals.health);
        write_u32(out, vitals.age);
    }

    write_world_tail(out, world);

    write_count(out, subsystems.size());
    // Each subsystem writes into this buffer first because the length has to stand before the
    // data. Clearing it for each round keeps one section's bytes out of the next and reuses the
    // memory.
    SaveBytes section;
    for (const auto& subsystem : subsystems) {
        section.clear();
        subsystem->save_park(section);
        write_string(out, subsystem->name());
        write_count(out, section.size());
        write_bytes(out, section);
    }
    return out;
}

// Fills the park inside the given world directly, so after a failure the world is half read and
// the caller has to discard it. The cursor must stand at the ranger's name.
LoadResult read_park(ByteCursor& in, World& world) {
    // Read in place: a park's tables are large, and a new world's park is new.
    Park& park = world.park;
    // VALE_TRY expands to several statements and declares two variables. It therefore needs a
    // braced block around it, and a name can be used only once per scope.
    VALE_TRY(name, read_string(in));
    park.ranger_name = std::move(name);
    VALE_TRY(difficulty, read_u8(in));
    if (difficulty > 2) return fail(fmt::format("difficulty {}", difficulty));
    park.difficulty = difficulty;
    VALE_TRY(climate, read_u8(in));
    if (climate > 8) return fail(fmt::format("climate {}", climate));
    park.climate = climate;
    VALE_TRY(step, read_u32(in));
    park.calendar.step = step;
    VALE_TRY(temperature, read_u32(in));
    park.temperature = temperature;
    VALE_TRY(vegetation_byte, read_u8(in));
    VALE_TRY(vegetation, read_vegetation(vegetation_byte));
    park.vegetation = vegetation;
    VALE_TRY(cold_level, read_u8(in));
    park.cold_level = cold_level;
    VALE_TRY(money, read_i32(in));
    park.money = money;
    Budget& b = park.budget;
    for (Money* field : {&b.balance_last_year, &b.tax_revenue, &b.park_revenue, &b.eco_awards, &b.plants, &b.animals,
                         &b.people_stuff}) {
        VALE_TRY(value, read_i32(in));
        *field = value;
    }
    VALE_TRY(class_byte, read_u8(in));
    VALE_TRY(ranger_class, read_ranger_class(class_byte));
    park.ranger_class = ranger_class;
    VALE_TRY(map_categories, read_u8(in));
    park.map_categories = map_categories;
    VALE_TRY(alt_colours, read_bool(in));
    park.alt_colours = alt_colours;
    VALE_TRY(paused, read_bool(in));
    park.paused = paused;
    VALE_TRY(disasters_off, read_bool(in));
    VALE_TRY(entrance_x, read_u32(in));
    VALE_TRY(entrance_y, read_u32(in));
    park.entrance = Entrance{entrance_x, entrance_y};
    // All terrain bytes are claimed at once, so short data fails here as truncated before any cell
    // is decoded, and the loop can index without further size checks.
    VALE_TRY(terrain, read_bytes(in, CELL_COUNT));
    for (std::size_t i = 0; i < CELL_COUNT; ++i) {
        VALE_TRY(tile, decode_tile_byte(terrain[i]));
        park.tiles[i] = tile;
    }
    VALE_TRY(next_id, read_u32(in));

    // A count that cannot fit in the remaining bytes is refused here, which also bounds the loop.
    VALE_TRY(object_count, read_count(in, OBJECT_RECORD_SIZE));
    for (std::uint32_t i = 0; i < object_count; ++i) {
        VALE_TRY(id, read_u32(in));
        FixedObject object;
        VALE_TRY(type, read_u16(in));
        object.object_type = type;
        VALE_TRY(tile, read_tile(in));
        object.tile = tile;
        VALE_TRY(size, read_u8(in));
        object.size = size;
        VALE_TRY(dead, read_bool(in));
        object.dead = dead;
        VALE_TRY(shape, read_u8(in));
        object.shape = shape;
        VALE_TRY(use, read_object_use(in));
        object.use = use;
        // A handle must lie below the saved next handle, or a later object could be given the same
        // number. With next_id 10, handle 9 passes and 10 is refused. A handle that is already in
        // the park is refused too.
        if (id >= next_id || park.objects().contains(id)) return fail(fmt::format("object handle {}", id));
        // The park has its own rules for an object, and its refusal is passed on with the handle
        // in front.
        if (auto added = park.check_object(id, object); !added)
            return fail(fmt::format("object {}: {}", id, added.error().message()));
    }

    VALE_TRY(creature_count, read_count(in, CREATURE_RECORD_SIZE));
    // Creatures are gathered first and handed to the park in one call, in file order, which
    // carries the order of the tile lists. Reserving is fine because read_count has bounded the
    // number by the data left.
    std::vector<std::pair<ObjectId, Creature>> saved;
    saved.reserve(creature_count);
    for (std::uint32_t i = 0; i < creature_count; ++i) {
        VALE_TRY(id, read_u32(in));
        Creature creature;
        VALE_TRY(type, read_u16(in));
        creature.object_type = type;
        VALE_TRY(tile, read_tile(in));
        creature.tile = tile;
        VALE_TRY(progress, read_u8(in));
        if (progress > PROGRESS_MAX) return fail(fmt::format("creature progress {}", progress));
        creature.progress = progress;
        VALE_TRY(motion, read_creature_motion(in));
        creature.motion = motion;
        VALE_TRY(has_colour_set, read_bool(in));
        // The colour byte is present and must be in range even when the flag is false; its value
        // is then dropped.
        VALE_TRY(colour_set, read_colour_set(in));
        if (has_colour_set) creature.colour_set = colour_set;
        // Objects and creatures share one range of handles, which is why the objects are read
        // first and each creature is checked against them. Handles repeated among the creatures
        // themselves are not caught by this test.
        if (id >= next_id || park.objects().contains(id)) return fail(fmt::format("creature handle {}", id));
        saved.emplace_back(id, creature);
    }
    // A returned value is the handle the park could not accept, and it ends the load.
    if (const auto taken = park.add_saved_creatures(saved)) return fail(fmt::format("creature handle {}", *taken));

    // The counter is restored after everything that uses handles is in place, and the park can
    // still refuse the value.
    if (!park.restore_next_id(next_id)) return fail(fmt::format("next handle {}", next_id));
    world.disasters_off = disasters_off;
    return {};
}

// Reads what write_world_tail wrote. The three lists keyed by type must be strictly ascending,
// which rules out duplicates and lets each entry go in at the end.
LoadResult read_world_tail(ByteCursor& in, World& world) {
    VALE_TRY(identified_count, read_count(in, 2));
    // The type before in each sorted list; -1 lies below every 16-bit type, so
    // the first one always passes (a plain int also keeps GCC's optimiser from
    // seeing an optional read uninitialized).
    std::int32_t previous = -1;
    for (std::uint32_t i = 0; i < identified_count; ++i) {
        VALE_TRY(type, read_type_key(in, "identified"));
        // Equal types fail as well: after 5 and 9, a second 9 is refused because 9 <= 9, while 12
        // would pass.
        if (type <= previous) return fail("identified species out of order");
        previous = type;
        world.identified.insert(world.identified.end(), type);
    }

    for (auto& slot : world.graph_slots) {
        VALE_TRY(type, read_u16(in));
        slot = type == 0 ? std::nullopt : std::optional<ObjectType>(type);
    }

    VALE_TRY(next_message_id, read_u32(in));
    world.next_message_id = next_message_id;
    VALE_TRY(message_count, read_count(in, MESSAGE_RECORD_SIZE));
    if (message_count > MAX_MESSAGES) return fail(fmt::format("{} messages", message_count));
    world.messages.reserve(message_count);
    for (std::uint32_t i = 0; i < message_count; ++i) {
        Message m;
        VALE_TRY(id, read_u32(in));
        // A linear search is enough here, since the count was limited to MAX_MESSAGES just before.
        const bool repeated =
            std::any_of(world.messages.begin(), world.messages.end(), [id](const Message& e) { return e.id == id; });
        // An id equal to or above next_message_id could be given out again later, so with a next
        // id of 5 the highest accepted id is 4.
        if (id >= next_message_id || repeated) return fail(fmt::format("message id {}", id));
        m.id = id;
        VALE_TRY(kind, read_u16(in));
        m.kind = kind;
        VALE_TRY(sent, read_u32(in));
        m.sent = sent;
        VALE_TRY(read, read_bool(in));
        m.read = read;
        VALE_TRY(answered, read_bool(in));
        m.answered = answered;
        world.messages.push_back(m);
    }

    VALE_TRY(history_samples, read_u32(in));
    world.history_samples = history_samples;
    VALE_TRY(history_count, read_count(in, HISTORY_RECORD_SIZE));
    // Each list has its own order, so the comparison starts afresh here and again before the
    // tallies.
    previous = -1;
    for (std::uint32_t i = 0; i < history_count; ++i) {
        VALE_TRY(type, read_type_key(in, "history"));
        if (type <= previous) return fail("histories out of order");
        previous = type;
        History history;
        for (std::size_t r = 0; r < HISTORY_RING_COUNT; ++r) {
            // The loop runs over the rings as a new History holds them, while the writer counts by
            // HISTORY_RING_LENGTHS. The two sizes must agree, or every later field would be read
            // from the wrong place.
            for (auto& sample : history.rings[r]) {
                VALE_TRY(value, read_u32(in));
                sample = value;
            }
        }
        // An all-zero history is read and checked for order like the others but not kept, so
        // saving the park again can give fewer records.
        if (!history.all_zero()) world.histories.emplace_hint(world.histories.end(), type, std::move(history));
    }

    VALE_TRY(tally_count, read_count(in, TALLY_RECORD_SIZE));
    previous = -1;
    for (std::uint32_t i = 0; i < tally_count; ++i) {
        VALE_TRY(type, read_type_key(in, "tally"));
        if (type <= previous) return fail("tallies out of order");
        previous = type;
        Tally tally;
        for (auto& counter : tally.counters) {
            VALE_TRY(value, read_u32(in));
            counter = value;
        }
        for (std::size_t s = 0; s < TALLY_SLOTS; ++s) {
            VALE_TRY(value, read_f32(in));
            tally.smoothed[s] = value;
        }
        // The sum is not in the file. It has to be rebuilt once all slots are filled, before the
        // tally is stored.
        tally.rebuild_smoothed_sum();
        if (!tally.all_zero()) world.tallies.emplace_hint(world.tallies.end(), type, tally);
    }
    return {};
}

std::expected<World, SaveError> read_saved_park(std::span<const std::uint8_t> bytes, SubsystemList& subsystems) {
    // The length test comes first because the comparison would otherwise read past the end of
    // shorter input.
    if (bytes.size() < 4 || !std::equal(SAVE_MAGIC.begin(), SAVE_MAGIC.end(), bytes.begin()))
        return std::unexpected(SaveError::not_saved_park());
    ByteCursor in = bytes.subspan(4);
    auto version = read_u32(in);
    if (!version) return std::unexpected(SaveError::corrupt(version.error()));
    if (*version != SAVE_VERSION) return std::unexpected(SaveError::unsupported_version(*version));
    auto seed = read_u32(in);
    if (!seed) return std::unexpected(SaveError::corrupt(seed.error()));

    // The seed is read ahead of the body because the world is created from it. The saved generator
    // state then replaces the one the new world started with.
    World world = World::new_(*seed);
    auto body = [&]() -> LoadResult {
        VALE_TRY(rng_state, read_u32(in));
        world.rng_state = rng_state;
        VALE_TRY(tick_in_period, read_u32(in));
        world.tick_in_period = tick_in_period;
        VALE_TRY(running, read_bool(in));
        world.running = running;

        // The refusal terrain is checked even when absent, then dropped.
        VALE_TRY(has_refusal_terrain, read_bool(in));
        VALE_TRY(level_byte, read_u8(in));
        VALE_TRY(level, read_terrain_level(level_byte));
        VALE_TRY(shore, read_u8(in));
        VALE_TRY(low, read_bool(in));
        VALE_TRY(people_object, read_bool(in));
        VALE_TRY(facility, read_bool(in));
        // The initialiser follows the member order of RefusalConditions, which differs from the
        // file's order of level, shore, low, people_object, facility.
        if (has_refusal_terrain) world.refusal_terrain = RefusalConditions{low, people_object, facility, level, shore};
        VALE_TRY(refusal_streak, read_u32(in));
        world.refusal_streak = refusal_streak;
        VALE_TRY(last_refused, read_u16(in));
        if (last_refused != 0) world.last_refused_type = last_refused;
        VALE_TRY(arrival_count, read_count(in, 2));
        world.arrivals.reserve(arrival_count);
        for (std::uint32_t i = 0; i < arrival_count; ++i) {
            VALE_TRY(type, read_u16(in));
            world.arrivals.push_back(type);
        }

        if (auto park = read_park(in, world); !park) return park;

        VALE_TRY(vitals_count, read_count(in, VITALS_RECORD_SIZE));
        // The file holds health before age, while ObjectVitals takes age first.
        for (std::uint32_t i = 0; i < vitals_count; ++i) {
            VALE_TRY(id, read_u32(in));
            VALE_TRY(health, read_u8(in));
            VALE_TRY(age, read_u32(in));
            // Saved in id order: each record goes at the end.
            world.object_vitals.insert_or_assign(id, ObjectVitals{age, health});
        }

        if (auto tail = read_world_tail(in, world); !tail) return tail;

        VALE_TRY(section_count, read_count(in, SECTION_ENTRY_MIN_SIZE));
        // Sections are views into the input, not copies. All of them are split off before any
        // subsystem loads, so a bad length or trailing bytes is found before subsystem code runs.
        std::map<std::string, ByteCursor> sections;
        for (std::uint32_t i = 0; i < section_count; ++i) {
            VALE_TRY(name, read_string(in));
            // With records of one byte, the count check proves that the section fits in the data
            // left, so the read after it has enough bytes.
            VALE_TRY(length, read_count(in, 1));
            VALE_TRY(data, read_bytes(in, length));
            sections.insert_or_assign(std::move(name), data);
        }
        if (!in.empty()) return fail("trailing bytes");

        for (auto& subsystem : subsystems) {
            auto found = sections.find(std::string(subsystem->name()));
            // A subsystem without a section in the save is left in the state in which it was
            // passed in.
            if (found == sections.end()) continue;
            ByteCursor section = found->second;
            // Each section that finds its subsystem is removed, so whatever remains after the loop
            // belongs to no subsystem and fails the load. The cursor was copied out before the
            // entry goes.
            sections.erase(found);
            if (auto loaded = subsystem->load_park(section); !loaded) return loaded;
            if (!section.empty()) return fail(fmt::format("trailing bytes in section {}", subsystem->name()));
        }
        if (!sections.empty()) return fail(fmt::format("unknown subsystem section {}", sections.begin()->first));
        return {};
    };
    if (auto read = body(); !read) return std::unexpected(SaveError::corrupt(read.error()));
    return world;
}

// The subsystems come fresh from the simulation's factory, so a failed read spoils only these and
// the separate world, and returns before take_over is called.
std::expected<void, SaveError> load_saved_park(Simulation& sim, std::span<const std::uint8_t> bytes) {
    SubsystemList subsystems = sim.factory_();
    auto loaded = read_saved_park(bytes, subsystems);
    if (!loaded) return std::unexpected(loaded.error());
    return sim.take_over(std::move(*loaded), std::move(subsystems), false);
}

// Compares only the leading signature, so true says nothing about whether the rest can be
// imported. Input shorter than the signature gives false.
bool is_legacy_park(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= LEGACY_SIGNATURE.size() &&
           std::equal(LEGACY_SIGNATURE.begin(), LEGACY_SIGNATURE.end(), bytes.begin());
}

std::expected<void, SaveError> load_legacy_park(Simulation& sim, std::span<const std::uint8_t> bytes) {
    return legacy_import(sim, bytes);
}

#undef VALE_TRY

}  // namespace vale_sim
