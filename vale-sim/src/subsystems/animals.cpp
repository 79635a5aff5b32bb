/*
 * Ties the animal rules to the simulation's phases and holds the state they share: a target tile
 * for individual animals and the food census. Once a period, after arrivals, wildlife is spawned,
 * the census is retaken and targets of vanished creatures are dropped. Tending and breeding visits
 * then work from that census, while the ticks move animals by the targets. Both pieces of state go
 * into the park save and are read back field by field in the same order, so a change to one side
 * needs the same change on the other.
 */
#include "subsystems/animals.hpp"

#include <set>
#include <utility>

#include <fmt/format.h>

#include "save_reader.hpp"
#include "save_writer.hpp"
#include "vale_base/bytes.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

namespace {

// Target records are an id and two coordinates; census entries a type and a count.
constexpr std::uint32_t TARGET_RECORD_SIZE = 6;
// Two bytes of type and four of count. Both sizes must match the fields load_park reads per
// record, because it hands them to read_count.
constexpr std::uint32_t CENSUS_RECORD_SIZE = 6;

template <class T>
std::string join(const T& values) {
    std::string text;
    for (const auto& value : values) {
        if (!text.empty()) text += ", ";
        // fmt prints a std::uint8_t as a number, not as a character, so the coarse cell lists come
        // out as digits.
        text += fmt::format("{}", value);
    }
    return text;
}

// Counterpart of the append_le calls in save_park: eight bytes, lowest first.
ReadResult<std::uint64_t> read_u64(ByteCursor& in) {
    auto bytes = read_bytes(in, 8);
    if (!bytes) return std::unexpected(bytes.error());
    return vale_base::load_le<std::uint64_t>(bytes->data());
}

// Fills the array in place, so a failed read leaves it partly written; load_park passes arrays of
// a local census that is dropped on failure.
LoadResult read_classes(ByteCursor& in, std::array<std::uint64_t, FOOD_CLASSES>& classes) {
    for (auto& value : classes) {
        auto read = read_u64(in);
        if (!read) return std::unexpected(read.error());
        value = *read;
    }
    return {};
}

}  // namespace

std::string Animals::fmt() const {
    std::string target_text;
    for (const auto& [id, tile] : targets) {
        if (!target_text.empty()) target_text += ", ";
        target_text += fmt::format("{}: {}", object_id_text(id), tile);
    }
    std::string population_text;
    for (const auto& [type, count] : census.populations) {
        if (!population_text.empty()) population_text += ", ";
        population_text += fmt::format("{}: {}", object_type_text(type), count);
    }
    // Doubled braces print one literal brace, so {{{}}} puts the argument abc out as {abc}.
    return fmt::format(
        "Animals {{ targets: {{{}}}, census: FoodCensus {{ populations: {{{}}}, supply: [{}], demand: [{}], "
        "insect_cells: [{}], fish_cells: [{}], insects: {}, fish: {} }} }}",
        target_text, population_text, join(census.supply), join(census.demand), join(census.insect_cells),
        join(census.fish_cells), census.insects, census.fish);
}

std::unique_ptr<Subsystem> Animals::clone_box() const { return std::make_unique<Animals>(*this); }

// Types without an animal profile are passed over. Tending gets the whole object because it may
// change targets and census; breeding only reads the census, and ageing needs neither.
void Animals::visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) {
    const auto profile = animal_profile(ctx.catalog, type);
    if (!profile) return;
    switch (phase) {
        case VisitPhase::Tend: step_species(ctx, *profile, *this); break;
        case VisitPhase::Breed: breed_species(ctx, *profile, census); break;
        case VisitPhase::Age: age_species(ctx, *profile); break;
        default: break;
    }
}

void Animals::period_step(SimContext& ctx, PeriodPhase phase) {
    if (phase != PeriodPhase::AfterArrival) return;
    // Spawning comes first so that the census is taken from a park that already holds the
    // newcomers. The pruning comes last and keeps entries of creatures that are gone out of later
    // saves.
    spawn_wildlife(ctx);
    census = take_food_census(ctx.catalog, ctx.world);
    std::erase_if(targets, [&](const auto& entry) { return ctx.world.park.creature(entry.first) == nullptr; });
}

void Animals::tick_type(SimContext& ctx, ObjectType type) {
    const auto profile = animal_profile(ctx.catalog, type);
    if (!profile) return;
    move_animals(ctx, *profile, targets);
}

void Animals::save_park(std::vector<std::uint8_t>& out) const {
    write_count(out, targets.size());
    for (const auto& [id, tile] : targets) {
        write_u32(out, id);
        write_tile(out, tile);
    }
    // The map yields the types in ascending order, which load_park insists on.
    write_count(out, census.populations.size());
    for (const auto& [type, count] : census.populations) {
        write_u16(out, type);
        write_u32(out, count);
    }
    for (std::uint64_t value : census.supply) vale_base::append_le(out, value);
    for (std::uint64_t value : census.demand) vale_base::append_le(out, value);
    // Both cell lists are made by the same census: both empty or both full.
    const bool cells = !census.insect_cells.empty();
    write_bool(out, cells);
    if (cells) {
        std::vector<std::uint8_t> insects = census.insect_cells;
        std::vector<std::uint8_t> fish = census.fish_cells;
        // Works on copies, since this method is const. Each list is padded with zeros or cut to
        // exactly COARSE_CELLS bytes, because the save holds no length for them and load_park
        // reads that fixed number.
        insects.resize(COARSE_CELLS);
        fish.resize(COARSE_CELLS);
        write_bytes(out, insects);
        write_bytes(out, fish);
    }
    write_u32(out, census.insects);
    write_u32(out, census.fish);
}

// Reads everything into locals and replaces the members only at the end, so a failed load leaves
// targets and census as they were, though the cursor has moved on.
LoadResult Animals::load_park(ByteCursor& in) {
    std::map<ObjectId, Tile> new_targets;
    FoodCensus new_census;

    auto target_count = read_count(in, TARGET_RECORD_SIZE);
    if (!target_count) return std::unexpected(target_count.error());
    for (std::uint32_t i = 0; i < *target_count; ++i) {
        auto id = read_u32(in);
        if (!id) return std::unexpected(id.error());
        auto x = read_u8(in);
        if (!x) return std::unexpected(x.error());
        auto y = read_u8(in);
        if (!y) return std::unexpected(y.error());
        // The save holds x before y, while Tile takes y first. Coordinates from MAP_SIZE upwards
        // are refused here, before a Tile is made of them.
        if (*x >= MAP_SIZE || *y >= MAP_SIZE) return std::unexpected(fmt::format("animal target {},{}", *x, *y));
        // emplace reports false when the id is already there, so a second target for the same
        // animal fails the load instead of being dropped silently.
        if (!new_targets.emplace(*id, Tile{*y, *x}).second)
            return std::unexpected(fmt::format("animal target {} twice", *id));
    }

    auto census_count = read_count(in, CENSUS_RECORD_SIZE);
    if (!census_count) return std::unexpected(census_count.error());
    ObjectType previous = 0;
    for (std::uint32_t i = 0; i < *census_count; ++i) {
        auto type = read_u16(in);
        if (!type) return std::unexpected(type.error());
        auto count = read_u32(in);
        if (!count) return std::unexpected(count.error());
        // Types must rise strictly and counts must be above 0. With previous starting at 0, types
        // 5 then 9 pass, while 5 then 5, 9 then 5, or a leading 0 are refused.
        if (*type <= previous || *count == 0) return std::unexpected(fmt::format("animal census entry {}", *type));
        // The check above makes each type the largest so far, so the end of the map is the right
        // hint and no search is needed.
        new_census.populations.emplace_hint(new_census.populations.end(), *type, *count);
        previous = *type;
    }

    if (auto read = read_classes(in, new_census.supply); !read) return read;
    if (auto read = read_classes(in, new_census.demand); !read) return read;

    auto cells = read_bool(in);
    if (!cells) return std::unexpected(cells.error());
    // Without the flag no cell bytes follow, and both lists stay empty as in a fresh census.
    if (*cells) {
        auto insects = read_bytes(in, COARSE_CELLS);
        if (!insects) return std::unexpected(insects.error());
        auto fish = read_bytes(in, COARSE_CELLS);
        if (!fish) return std::unexpected(fish.error());
        new_census.insect_cells.assign(insects->begin(), insects->end());
        new_census.fish_cells.assign(fish->begin(), fish->end());
    }

    auto insects = read_u32(in);
    if (!insects) return std::unexpected(insects.error());
    auto fish = read_u32(in);
    if (!fish) return std::unexpected(fish.error());
    new_census.insects = *insects;
    new_census.fish = *fish;

    targets = std::move(new_targets);
    census = std::move(new_census);
    return {};
}

}  // namespace vale_sim
