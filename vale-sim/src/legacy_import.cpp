/*
 * Turns the bytes of a legacy park file into a running world. The entry point checks the kind of
 * file and parses it; the conversion then makes a new set of subsystems and fills a new world step
 * by step, from the map and status block to the individuals, visitors, species, mails and graph
 * slots. The order matters, because the entrance is chosen on the terrain just read and a mail
 * without a readable date takes the calendar step just read. The first bad value ends the build
 * with a message, and the simulation takes over the result only when every step has succeeded.
 */
#include "legacy_import.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "placement.hpp"
#include "saved_park.hpp"
#include "subsystems/visitors.hpp"
#include "terrain.hpp"
#include "vale_base/bytes.hpp"
#include "vale_base/int.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/text.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/simulation.hpp"

namespace vale_sim {

namespace {

using vale_formats::LegacyIndividual;
using vale_formats::LegacyPark;
using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;

using Step = std::expected<void, std::string>;
using Fail = std::unexpected<std::string>;

// STAT offsets.
constexpr std::size_t STAT_MONEY = 28;
constexpr std::size_t STAT_SEED = 32;
constexpr std::size_t STAT_CALENDAR = 36;
constexpr std::size_t STAT_FLAGS = 41;
constexpr std::size_t STAT_TEMPERATURE = 42;
constexpr std::size_t STAT_RANGER_CLASS = 43;
constexpr std::size_t STAT_DIFFICULTY = 44;
constexpr std::uint8_t DISASTERS_OFF_BIT = 0x02;

constexpr std::uint8_t MAX_CLIMATE = 8;
constexpr std::uint8_t MAX_RANGER_CLASS = 4;
// The cold level falls by one for every 12 degrees above freezing weather.
constexpr int COLD_TEMPERATURE = 82;
constexpr int COLD_STEP = 12;
constexpr int MAX_COLD_LEVEL = 3;

// Terrain byte: the kind in bits 0-2, the low flag of land in bit 3, the
// shore mask of water in bits 4-7.
constexpr std::uint8_t KIND_LAND = 1, KIND_SHALLOW = 2, KIND_DEEP = 4;

// The motion byte of a visitor facility that someone is using.
constexpr std::uint8_t FACILITY_IN_USE = 2;
constexpr std::uint8_t USE_PHASE_USING = 2;
constexpr std::uint32_t MAX_MAIL_KIND = 102;
constexpr std::array<std::string_view, 12> MONTH_NAMES = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::uint32_t stat_u32(const LegacyPark& legacy, std::size_t offset) {
    return vale_base::load_le<std::uint32_t>(&legacy.stat[offset]);
}

// A stored value beyond what Money can hold becomes its maximum instead of wrapping.
Money budget_value(std::uint32_t stored) {
    return static_cast<Money>(std::min<std::uint32_t>(stored, std::numeric_limits<Money>::max()));
}

// A fixed object that visitors go into.
bool is_facility(const ObjectRecord& record, ObjectType type) {
    // Paths and walk-through objects belong to the People category too, so they are taken out
    // here; add_fixed_object reads a path's motion byte as a shape instead.
    return record.category == ObjectCategory::People && record.code != PATH_CODE && !is_walk_through(type);
}

// The creature's motion from its bytes, or standing in the centre with the
// facing that `default_facing` draws.
template <class DefaultFacing>
void set_motion(Creature& creature, const LegacyIndividual& stored, DefaultFacing default_facing) {
    // default_facing is a callable, not a value, so the draw happens only when the bytes hold no
    // valid motion. Drawing for every creature could change the random sequence for all that is
    // imported after it.
    if (auto motion = legacy_motion(stored.motion(), stored.progress())) {
        creature.motion = motion->motion;
        creature.progress = motion->progress;
    } else {
        creature.motion = CreatureMotion::standing(default_facing());
        creature.progress = PROGRESS_CENTRE;
    }
}

Step read_map(const vale_formats::LegacyMap& map, Park& park) {
    if (map.width != MAP_SIZE || map.height != MAP_SIZE)
        return Fail(fmt::format("map size {}x{}, expected {}x{}", map.width, map.height, MAP_SIZE, MAP_SIZE));
    if (map.terrain.size() != CELL_COUNT)
        return Fail(fmt::format("terrain length {}, expected {}", map.terrain.size(), CELL_COUNT));
    if (map.climate > MAX_CLIMATE) return Fail(fmt::format("climate {}", map.climate));
    if (map.vegetation_code < 1 || map.vegetation_code > 3)
        return Fail(fmt::format("vegetation state {}", map.vegetation_code));
    park.ranger_name = vale_formats::decode_name_field(map);
    park.climate = map.climate;
    // The file counts vegetation states from 1, so the codes 1 to 3 checked above become enum
    // values 0 to 2.
    park.vegetation = static_cast<Vegetation>(map.vegetation_code - 1);

    for (std::uint32_t n = 0; n < CELL_COUNT; ++n) {
        const std::uint8_t b = map.terrain[n];
        const auto shore = static_cast<std::uint8_t>(b >> 4);
        // The kind is one value, not a set of bits, so 0, 3, 5, 6 and 7 fail. Byte 0x09 is land
        // with the low flag set; 0x52 is shallow water with shore mask 5. Land gets shore 0
        // whatever its upper bits hold, and water gets a true flag whatever bit 3 holds.
        switch (b & 7) {
            case KIND_LAND: park.tiles[n] = TileTerrain{(b & 8) != 0, TerrainLevel::Land, 0}; break;
            case KIND_SHALLOW: park.tiles[n] = TileTerrain{true, TerrainLevel::Shallow, shore}; break;
            case KIND_DEEP: park.tiles[n] = TileTerrain{true, TerrainLevel::Deep, shore}; break;
            default:
                return Fail(fmt::format("terrain byte {:#04x} at ({}, {})", unsigned{b}, n % MAP_SIZE, n / MAP_SIZE));
        }
    }
    return {};
}

Step read_stat(const LegacyPark& legacy, World& world) {
    const std::uint8_t difficulty = legacy.stat[STAT_DIFFICULTY];
    if (difficulty > MAX_DIFFICULTY) return Fail(fmt::format("difficulty {}", difficulty));
    const std::uint8_t ranger_class = legacy.stat[STAT_RANGER_CLASS];
    if (ranger_class > MAX_RANGER_CLASS) return Fail(fmt::format("ranger class {}", ranger_class));

    Park& park = world.park;
    park.budget = Budget{budget_value(stat_u32(legacy, 0)),  budget_value(stat_u32(legacy, 4)),
                         budget_value(stat_u32(legacy, 8)),  budget_value(stat_u32(legacy, 12)),
                         budget_value(stat_u32(legacy, 16)), budget_value(stat_u32(legacy, 20)),
                         budget_value(stat_u32(legacy, 24))};
    // Copied bit for bit, unlike the budget figures, which are clamped.
    park.money = std::bit_cast<Money>(stat_u32(legacy, STAT_MONEY));
    park.calendar = Calendar{stat_u32(legacy, STAT_CALENDAR)};
    const std::uint8_t temperature = legacy.stat[STAT_TEMPERATURE];
    park.temperature = temperature;
    // Division truncates towards zero, as the cold level always has.
    const int cold = (COLD_TEMPERATURE - int{temperature}) / COLD_STEP;
    park.cold_level = static_cast<std::uint8_t>(std::clamp(cold, 0, MAX_COLD_LEVEL));
    park.difficulty = difficulty;
    park.ranger_class = static_cast<RangerClass>(ranger_class);
    park.paused = false;
    world.disasters_off = (legacy.stat[STAT_FLAGS] & DISASTERS_OFF_BIT) != 0;
    // Needs the tiles that read_map filled in. It is handed the world's random state, as the later
    // facing draws are, so moving it could change them.
    park.entrance = choose_entrance(world.rng_state, park);
    return {};
}

Step add_fixed_object(World& world, const ObjectRecord& record, ObjectType type, Tile tile,
                      const LegacyIndividual& stored) {
    const auto* people = record.body.get<ObjectBody::People>();
    FixedObject object;
    object.object_type = type;
    object.tile = tile;
    // A size byte of 0 counts as 1, and so does a record without a People body.
    object.size = people != nullptr ? std::max<std::uint8_t>(people->people_bytes[0], 1) : 1;
    // A path keeps its shape in the upper four bits of the motion byte, so 0x30 gives shape 3.
    object.shape = record.code == PATH_CODE ? static_cast<std::uint8_t>(stored.motion() >> 4) : 0;
    // People stuff never dies; the bit means nothing there.
    object.dead = record.category != ObjectCategory::People && stored.dead();
    // A fire is in use from the start whatever its motion byte says. A facility is in use only
    // when the byte says so, and only then is its colour set read and checked.
    if (is_fire(type)) {
        object.use = ObjectUse{USE_PHASE_USING, 0, 0};
    } else if (is_facility(record, type) && stored.motion() == FACILITY_IN_USE) {
        const std::uint32_t colour_set = stored.colour_set();
        if (colour_set >= VISITOR_COLOUR_SETS) return Fail(fmt::format("colour set {}", colour_set));
        object.use = ObjectUse{USE_PHASE_USING, static_cast<std::uint8_t>(colour_set), 0};
    }

    // The result has two layers: an error tells why the object could not be added, while success
    // without a value means that no id was left.
    auto added = world.park.add_object_if_free(object);
    if (!added)
        return Fail(fmt::format("object {} at ({}, {}): {}", type, stored.x(), stored.y(), added.error().message()));
    // A fresh world cannot spend its ids on the records one file can hold.
    if (!*added) return Fail(fmt::format("object {} at ({}, {}): no id left", type, stored.x(), stored.y()));

    // Within the People body only litter and dumps get vitals here; objects without that body get
    // them too.
    if (type == LITTER_TYPE || type == DUMP_TYPE || people == nullptr) {
        // A dead object gets health 0 whatever the file stores. Otherwise values above 255 are
        // cut, so 300 becomes 255.
        const std::uint8_t health =
            object.dead ? std::uint8_t{0} : static_cast<std::uint8_t>(std::min<std::uint16_t>(stored.health(), 255));
        world.object_vitals[**added] = ObjectVitals{stored.age(), health};
    }
    return {};
}

Step add_animal(World& world, const Catalog& catalog, ObjectType type, Tile tile, const LegacyIndividual& stored) {
    Creature creature;
    creature.object_type = type;
    creature.tile = tile;
    set_motion(creature, stored, [&] { return draw_facing(world, catalog, type); });
    auto id = world.park.add_creature(creature);
    if (!id) return Fail(fmt::format("{} tile ({}, {}): no id left", "individual", stored.x(), stored.y()));
    world.object_vitals[*id] =
        ObjectVitals{stored.age(), static_cast<std::uint8_t>(std::min<std::uint16_t>(stored.health(), 255))};
    return {};
}

Step add_individual(World& world, const Catalog& catalog, const LegacyIndividual& stored) {
    const std::uint16_t x = stored.x();
    const std::uint16_t y = stored.y();
    // Must come before the casts to 8 bits below, where a coordinate of 256 would turn into 0 and
    // pass as valid.
    if (x >= MAP_SIZE || y >= MAP_SIZE) return Fail(fmt::format("{} tile ({}, {})", "individual", x, y));
    const ObjectType type = stored.object_type();
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr) return Fail(fmt::format("unknown object type {}", type));
    const Tile tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)};
    // Relies on the enum order: categories up to and including People become fixed objects, those
    // after it become creatures.
    if (record->category <= ObjectCategory::People) return add_fixed_object(world, *record, type, tile, stored);
    return add_animal(world, catalog, type, tile, stored);
}

Step add_visitors(World& world, const Catalog& catalog, std::span<const LegacyIndividual> visitors,
                  SubsystemList& subsystems) {
    std::vector<std::pair<ObjectId, std::uint32_t>> ages;
    for (const LegacyIndividual& stored : visitors) {
        if (stored.object_type() != VISITOR_TYPE)
            return Fail(fmt::format("visitor type {}, expected 0", stored.object_type()));
        const std::uint16_t x = stored.x();
        const std::uint16_t y = stored.y();
        if (x >= MAP_SIZE || y >= MAP_SIZE) return Fail(fmt::format("{} tile ({}, {})", "visitor", x, y));
        const std::uint32_t colour_set = stored.colour_set();
        if (colour_set >= VISITOR_COLOUR_SETS) return Fail(fmt::format("colour set {}", colour_set));

        Creature creature;
        creature.colour_set = static_cast<std::uint8_t>(colour_set);
        creature.object_type = VISITOR_TYPE;
        creature.tile = Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)};
        // The colour set is stored, so a visitor takes only the facing's draw.
        set_motion(creature, stored, [&] { return draw_facing(world, catalog, VISITOR_TYPE); });
        auto id = world.park.add_creature(creature);
        if (!id) return Fail(fmt::format("{} tile ({}, {}): no id left", "visitor", x, y));
        if (stored.age() != 0) ages.emplace_back(*id, stored.age());
    }
    if (ages.empty()) return {};

    // The ages go in as the visitors' own saved section.
    std::vector<std::uint8_t> section;
    // The section is a 32-bit count followed by an id and an age for each entry, all
    // little-endian. The layout has to match what the visitors subsystem reads in load_park.
    vale_base::append_le(section, vale_base::clamp_cast<std::uint32_t>(ages.size()));
    for (const auto& [id, age] : ages) {
        vale_base::append_le(section, id);
        vale_base::append_le(section, age);
    }
    // The section goes to the subsystem named visitors, whose result becomes the result of this
    // step. Without such a subsystem the ages are dropped and the import goes on.
    for (auto& subsystem : subsystems) {
        if (subsystem->name() != "visitors") continue;
        ByteCursor cursor(section);
        return subsystem->load_park(cursor);
    }
    return {};
}

Step add_species(World& world, const Catalog& catalog, std::span<const vale_formats::LegacySpecies> species) {
    for (const auto& stored : species) {
        const std::uint32_t t = stored.type_id;
        // Tested at full width before the cast, since a larger number would wrap to the id of
        // another type.
        if (t == 0 || t > std::numeric_limits<ObjectType>::max()) return Fail(fmt::format("species type {}", t));
        const auto type = static_cast<ObjectType>(t);
        if (catalog.object_type(type) == nullptr) return Fail(fmt::format("unknown species type {}", t));
        world.history_samples = std::max(world.history_samples, stored.sample_count);

        for (std::size_t j = 0; j < HISTORY_RING_COUNT; ++j) {
            const auto& ring = stored.rings[j];
            const std::size_t capacity = HISTORY_RING_LENGTHS[j];
            if (ring.samples.size() != capacity)
                return Fail(fmt::format("history ring length {}, expected {}", ring.samples.size(), capacity));
            if (ring.position >= capacity)
                return Fail(fmt::format("history ring position {} >= {}", ring.position, capacity));
        }
        // The stored rings run forwards from an insertion point; ours keep the
        // newest sample first.
        History history;
        for (std::size_t j = 0; j < HISTORY_RING_COUNT; ++j) {
            const auto& ring = stored.rings[j];
            const std::size_t c = HISTORY_RING_LENGTHS[j];
            const std::size_t q = ring.position;
            // The stored position is that of the newest sample, and the copy walks backwards from
            // it. With length 5 and position 1, the source indexes run 1, 0, 4, 3, 2. Adding c
            // first keeps the unsigned subtraction from going below zero.
            for (std::size_t l = 0; l < c; ++l) history.rings[j][l] = ring.samples[(q + c - l) % c];
        }
        // An all-zero history is left out, as record_history does; history_lookup gives zeros for
        // a missing type anyway.
        if (!history.all_zero()) world.histories.insert_or_assign(type, std::move(history));

        const auto& f = stored.tally_values;
        // A NaN or an infinity would survive every later halving in close_tally_period, so it must
        // not get in.
        if (!std::ranges::all_of(f, [](float v) { return std::isfinite(v); }))
            return Fail(fmt::format("non-finite tally for type {}", t));
        // Adding zero turns a negative zero into a positive one.
        const auto value = [](float v) { return v + 0.0f; };
        const auto& c = stored.tally_counters;
        Tally tally;
        // The file holds slots 1 and 2, and slots 3 and 4, the other way round. Counters and
        // smoothed values need the same swap, or a slot would mix two different counts.
        tally.counters = {c[0], c[2], c[1], c[4], c[3]};
        tally.smoothed = {value(f[0]), value(f[2]), value(f[1]), value(f[4]), value(f[3]), 0.0f};
        // As when our own saved parks are loaded, so an imported park saved and
        // loaded again keeps the same value.
        tally.rebuild_smoothed_sum();
        if (!tally.all_zero()) world.tallies.insert_or_assign(type, tally);

        // Bit 0 marks the type as identified; world.identifications is not raised for it.
        if ((stored.flags & 1) != 0) world.identified.insert(type);
    }
    return {};
}

Step add_mails(World& world, std::span<const vale_formats::LegacyMail> mails) {
    std::vector<Message> messages;
    // Ids start at 1 and go only to mails that are not marked deleted, so deleted ones leave no
    // gap.
    MailId counter = 1;
    for (const auto& mail : mails) {
        if (mail.deleted_flag != 0) continue;
        const auto kind = vale_formats::mail_index(mail.mail_id);
        if (!kind || *kind > MAX_MAIL_KIND) return Fail(fmt::format("email message id {}", mail.mail_id));
        const std::uint32_t sent = legacy_mail_step(mail.date_text, world.park.calendar.step);
        // Each mail goes in at the front, so the last record of the file ends up first.
        messages.insert(messages.begin(), Message{counter, sent, static_cast<std::uint16_t>(*kind), false, false});
        counter += 1;
        // Cuts from the back, which drops the mail added earliest. The mail just added stays at
        // the front, where the two lines below set its flags.
        if (messages.size() > MAX_MESSAGES) messages.resize(MAX_MESSAGES);
        messages.front().read = mail.read_flag != 0;
        messages.front().answered = mail.answered_flag != 0;
    }
    world.messages = std::move(messages);
    world.next_message_id = counter;
    return {};
}

std::expected<World, std::string> build_world(const Catalog& catalog, const LegacyPark& legacy,
                                              SubsystemList& subsystems) {
    World world = World::new_(stat_u32(legacy, STAT_SEED));
    world.tick_in_period = 0;
    world.running = true;
    // The lambda lets every step return at its first failure, and leaves one place below that
    // turns the error into this function's own result type.
    const auto steps = [&]() -> Step {
        if (auto done = read_map(legacy.map, world.park); !done) return done;
        if (auto done = read_stat(legacy, world); !done) return done;
        for (const LegacyIndividual& stored : legacy.individuals)
            if (auto done = add_individual(world, catalog, stored); !done) return done;
        if (auto done = add_visitors(world, catalog, legacy.visitors, subsystems); !done) return done;
        if (auto done = add_species(world, catalog, legacy.species); !done) return done;
        if (auto done = add_mails(world, legacy.mails); !done) return done;
        return check_graph_slots(catalog, world, legacy.graf);
    };
    if (auto done = steps(); !done) return std::unexpected(std::move(done.error()));
    return world;
}

}  // namespace

std::optional<LegacyMotion> legacy_motion(std::uint8_t motion, std::uint8_t progress) {
    // The upper four bits select the kind. 0x05 is turning with value 5, and 0x30 is standing with
    // facing 2, since facings are stored from 1. Values such as 0x00, 0x13 and 0x50 match neither
    // form and give no motion, so set_motion draws a facing.
    const auto kind = static_cast<std::uint8_t>(motion >> 4);
    const auto low = static_cast<std::uint8_t>(motion & 0x0F);
    // Progress beyond the maximum is cut to it rather than refused.
    const std::uint8_t at = std::min(progress, PROGRESS_MAX);
    if (kind == 0 && low >= 1 && low <= 8) return LegacyMotion{CreatureMotion::turning(low), at};
    if (kind >= 1 && kind <= 4 && low == 0)
        return LegacyMotion{CreatureMotion::standing(static_cast<Facing>(kind - 1)), at};
    return std::nullopt;
}

std::uint32_t legacy_mail_step(std::string_view date_text, std::uint32_t fallback) {
    const std::string_view text = vale_base::trim(date_text);
    if (text.size() < 3) return fallback;
    // Only the first three letters count, in either case, so March matches as well. Whatever
    // stands between them and the apostrophe is ignored.
    const auto month = std::ranges::find_if(
        MONTH_NAMES, [&](std::string_view name) { return vale_base::eq_ignore_ascii_case(text.substr(0, 3), name); });
    if (month == MONTH_NAMES.end()) return fallback;
    const std::size_t apostrophe = text.find('\'');
    if (apostrophe == std::string_view::npos) return fallback;
    const auto year = vale_formats::parse_decimal<std::uint32_t>(vale_base::trim(text.substr(apostrophe + 1)), true);
    if (!year) return fallback;
    const auto m = static_cast<std::uint32_t>(month - MONTH_NAMES.begin());
    // A text such as Mar '5 has month index 2 and year 5, which gives 5 * STEPS_PER_YEAR + 2 *
    // STEPS_PER_MONTH. A huge year stops at the largest value instead of wrapping round to an
    // early step.
    return vale_base::sat_add(vale_base::sat_mul(STEPS_PER_YEAR, *year), STEPS_PER_MONTH * m);
}

std::expected<void, std::string> check_graph_slots(const Catalog& catalog, World& world,
                                                   const std::array<std::uint32_t, 5>& values) {
    // Filled aside and written to the world only when every value has passed. A stored 0 means an
    // empty slot and is skipped, not looked up.
    GraphSlots slots{};
    for (std::size_t i = 0; i < GRAPH_SLOT_COUNT; ++i) {
        const std::uint32_t v = values[i];
        if (v == 0) continue;
        if (v > std::numeric_limits<ObjectType>::max()) return Fail(fmt::format("graph slot type {}", v));
        if (catalog.object_type(static_cast<ObjectType>(v)) == nullptr)
            return Fail(fmt::format("unknown graph slot type {}", v));
        slots[i] = static_cast<ObjectType>(v);
    }
    world.graph_slots = slots;
    return {};
}

std::expected<void, SaveError> convert_legacy_park(Simulation& sim, const LegacyPark& park) {
    // A new set, because the import loads visitor ages into it; if the build fails, the subsystems
    // that sim already has were not touched by it.
    SubsystemList subsystems = sim.factory_();
    auto world = build_world(sim.catalog_, park, subsystems);
    if (!world) return std::unexpected(SaveError::corrupt(std::move(world.error())));
    return sim.take_over(std::move(*world), std::move(subsystems), true);
}

std::expected<void, SaveError> legacy_import(Simulation& sim, std::span<const std::uint8_t> bytes) {
    // Separates a file of another kind from a damaged legacy park: this test gives not_saved_park,
    // while failures in parsing or building give corrupt with a message.
    if (!is_legacy_park(bytes)) return std::unexpected(SaveError::not_saved_park());
    auto park = LegacyPark::parse(bytes);
    if (!park) return std::unexpected(SaveError::corrupt(park.error().message()));
    return convert_legacy_park(sim, *park);
}

}  // namespace vale_sim
