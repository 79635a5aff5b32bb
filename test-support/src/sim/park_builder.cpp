/*
 * Builds small parks for tests and checks that a park's lookup tables agree with its records. The
 * builder methods write into one park_, and the short overloads fill a record and hand it to the
 * overload that takes a full record. A call that cannot be carried out prints a message and
 * aborts, so a returned id is one the park gave out. registry_faults works the other way: it
 * recomputes cover, ids, counts and population from the records and returns one text for each
 * difference, or an empty list.
 */
#include "vale_test/sim/park_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include <fmt/format.h>

#include "terrain.hpp"

namespace vale_test {

namespace {

using vale_sim::CELL_COUNT;
using vale_sim::MAP_SIZE;
using vale_sim::ObjectId;
using vale_sim::ObjectType;
using vale_sim::TerrainLevel;
using vale_sim::Tile;

[[noreturn]] void misuse(const std::string& what) {
    std::fprintf(stderr, "ParkBuilder: %s\n", what.c_str());
    std::abort();
}

}  // namespace

// Draws rows downwards from origin, one character to a cell. A space moves on without touching its
// cell, so a later call can overlay part of an earlier drawing. Rows may differ in length.
ParkBuilder& ParkBuilder::terrain(std::initializer_list<std::string_view> rows, Tile origin) {
    std::uint32_t y = origin.y;
    for (std::string_view row : rows) {
        std::uint32_t x = origin.x;
        for (char ch : row) {
            if (ch != ' ') {
                // Checked for drawn cells only, so spaces may run past the edge. Both coordinates
                // are tested, because an x beyond the row would otherwise land in the next row of
                // the flat table.
                if (y >= MAP_SIZE || x >= MAP_SIZE) misuse(fmt::format("terrain cell ({}, {}) outside the map", y, x));
                auto& cell = park_.tiles[y * MAP_SIZE + x];
                switch (ch) {
                    case '.': cell.level = TerrainLevel::Land; cell.low = false; break;
                    case ',': cell.level = TerrainLevel::Land; cell.low = true; break;
                    case '~': cell.level = TerrainLevel::Shallow; cell.low = true; break;
                    case '#': cell.level = TerrainLevel::Deep; cell.low = true; break;
                    default: misuse(fmt::format("unknown terrain character '{}'", ch));
                }
            }
            ++x;
        }
        ++y;
    }
    // Runs after the last row, since the shape is worked out from the whole tile table. All cells
    // are redone, not only the drawn ones, so undrawn cells are brought up to date as well.
    for (std::uint32_t i = 0; i < CELL_COUNT; ++i) park_.tiles[i].shore = vale_sim::terrain_shape_at(park_.tiles, i);
    return *this;
}

ObjectId ParkBuilder::object(ObjectType type, Tile anchor, std::uint8_t size) {
    vale_sim::FixedObject record;
    record.object_type = type;
    record.tile = anchor;
    record.size = size;
    return object(record);
}

ObjectId ParkBuilder::object(const vale_sim::FixedObject& object) {
    // The result has two layers: the outer one holds an error when the object cannot be placed,
    // the inner one is empty when no id is left. Both are ruled out before the double dereference.
    auto added = park_.add_object_if_free(object);
    if (!added) misuse(fmt::format("object of type {} at {}: {}", object.object_type, object.tile, added.error().message()));
    if (!*added) misuse("no object id left");
    return **added;
}

// Placed as a living object first, then marked, so the anchor must be free just as for object().
ObjectId ParkBuilder::dead_object(ObjectType type, Tile anchor) {
    const ObjectId id = object(type, anchor);
    park_.mark_dead(id);
    return id;
}

ObjectId ParkBuilder::creature(ObjectType type, Tile tile) {
    vale_sim::Creature record;
    record.object_type = type;
    record.tile = tile;
    return creature(record);
}

ObjectId ParkBuilder::creature(const vale_sim::Creature& creature) {
    auto id = park_.add_creature(creature);
    if (!id) misuse("no creature id left");
    return *id;
}

ObjectId ParkBuilder::visitor(Tile tile, std::optional<std::uint8_t> colour_set) {
    vale_sim::Creature record;
    record.colour_set = colour_set;
    record.tile = tile;
    return creature(record);
}

// Faults are collected rather than stopping at the first, so one broken record can show up under
// several headings.
std::vector<std::string> registry_faults(const vale_sim::Park& park) {
    std::vector<std::string> faults;
    auto fault = [&](std::string text) { faults.push_back(std::move(text)); };

    // The loops below index these tables by cell, so a wrong length ends the check here.
    if (park.cells().size() != CELL_COUNT || park.creature_counts().size() != CELL_COUNT || park.tiles.size() != CELL_COUNT) {
        fault("a per-cell table does not have 16384 entries");
        return faults;
    }

    // Cover and indexes as the records say they should be.
    std::vector<vale_sim::CellSlot> cover(CELL_COUNT);
    std::map<ObjectType, std::set<ObjectId>> ids;
    std::map<ObjectType, std::uint64_t> population;
    for (const auto& [id, object] : park.objects()) {
        if (id >= park.next_id()) fault(fmt::format("object {} is not below next_id {}", id, park.next_id()));
        if (park.creatures().contains(id)) fault(fmt::format("id {} is both an object and a creature", id));
        // Objects and creatures go into the same map of ids by type. Dead objects are included
        // here but left out of the population below.
        ids[object.object_type].insert(id);
        if (park.object(id) != &object) fault(fmt::format("object {} is not found by its id", id));
        if (!object.dead) ++population[object.object_type];
        // Size 0 takes one cell, like size 1; size 2 must give 2 * 2 = 4 tiles. Fewer tiles than
        // the square are reported as leaving the map.
        const std::size_t side = std::max<std::uint8_t>(object.size, 1);
        const auto footprint = vale_sim::footprint_tiles(object.size, object.tile);
        if (footprint.size() != side * side) fault(fmt::format("object {} leaves the map", id));
        for (const Tile tile : footprint) {
            auto& slot = cover[tile.cell_index()];
            if (slot) fault(fmt::format("objects {} and {} share {}", slot->id, id, tile));
            // After a clash the later object keeps the slot, so the comparison below expects that
            // one.
            slot = vale_sim::CellCover{id, object.object_type};
        }
    }
    const bool cover_differs = park.cells() != cover;
    for (std::uint32_t i = 0; cover_differs && i < CELL_COUNT; ++i) {
        if (park.cells()[i] == cover[i]) continue;
        const auto text = [](const vale_sim::CellSlot& slot) {
            return slot ? fmt::format("({}, {})", slot->id, slot->object_type) : std::string("empty");
        };
        fault(fmt::format("cell {} holds {}, expected {}", Tile::from_cell_index(i), text(park.cells()[i]), text(cover[i])));
    }

    const vale_sim::TileLists lists = park.creatures_by_tile();
    std::map<Tile, std::size_t> expected_lengths;
    for (const auto& [id, creature] : park.creatures()) {
        if (id >= park.next_id()) fault(fmt::format("creature {} is not below next_id {}", id, park.next_id()));
        ids[creature.object_type].insert(id);
        if (park.creature(id) != &creature) fault(fmt::format("creature {} is not found by its id", id));
        ++population[creature.object_type];
        ++expected_lengths[creature.tile];
        auto list = lists.find(creature.tile);
        // Must be exactly 1: 0 means the creature is missing from its tile's list, 2 that it was
        // entered twice.
        const auto times = list == lists.end() ? 0 : std::ranges::count(list->second, id);
        if (times != 1) fault(fmt::format("creature {} stands {} times in the list of {}", id, times, creature.tile));
    }
    for (const auto& [tile, list] : lists) {
        if (list.empty()) fault(fmt::format("empty creature list kept for {}", tile));
        auto expected = expected_lengths.find(tile);
        // The reverse check, which finds ids in a list that no creature on that tile accounts for:
        // a list of 2 ids on a tile with 1 creature is reported here.
        if (expected == expected_lengths.end() || expected->second != list.size()) {
            fault(fmt::format("the list of {} holds {} ids for {} creatures", tile, list.size(),
                              expected == expected_lengths.end() ? 0 : expected->second));
        }
    }
    // Expected counts come from the lists, which were compared with the records above. A count
    // stops at 65535, the most its 16 bits hold.
    std::vector<std::uint16_t> counts(CELL_COUNT, 0);
    for (const auto& [tile, list] : lists) {
        if (tile.y < MAP_SIZE && tile.x < MAP_SIZE) {
            counts[tile.cell_index()] = static_cast<std::uint16_t>(std::min<std::size_t>(list.size(), 65535));
        }
    }
    if (park.creature_counts() != counts) {
        for (std::uint32_t i = 0; i < CELL_COUNT; ++i) {
            if (park.creature_counts()[i] == counts[i]) continue;
            fault(fmt::format("creature count of {} is {}, expected {}", Tile::from_cell_index(i), park.creature_counts()[i], counts[i]));
        }
    }

    vale_sim::IdsByType ids_by_type;
    // The sets hand over their ids in ascending order, so the park's own lists must be ascending
    // too to compare equal.
    for (const auto& [type, set] : ids) ids_by_type[type].assign(set.begin(), set.end());
    if (park.ids_by_type() != ids_by_type) fault("ids_by_type differs from the records");
    // A type whose objects are all dead has no entry in the expected map, so an entry of zero in
    // the park counts as a difference.
    if (park.population() != population) fault("population differs from the records");
    return faults;
}

}  // namespace vale_test
