/*
 * Keeps the park's fixed objects and creatures under ids and holds derived indexes in step with
 * them: which object covers a cell, which creatures stand on a tile, which ids a type has, and how
 * many of those are living. Adding, removing, retyping and moving go through methods that update
 * the store and the affected indexes in the same call, so the lookups agree between calls.
 * Footprints and ids are checked before the first write, so a refused addition leaves the registry
 * as it was. Fixed objects exclude each other from a cell, while creatures may share a tile or
 * stand outside the map.
 */
#include "vale_sim/park.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/object_types.hpp"

namespace vale_sim {

namespace {

constexpr std::uint16_t MAX_CREATURE_COUNT = std::numeric_limits<std::uint16_t>::max();
// Marks a spent id counter: take_id stops here, so this value itself is not handed out.
constexpr ObjectId LAST_ID = std::numeric_limits<ObjectId>::max();
constexpr std::uint16_t PATH_CODE = 1;

// A stored size of 0 counts as one cell, so a footprint is never empty.
std::uint8_t footprint_side(std::uint8_t size) { return std::max<std::uint8_t>(size, 1); }

// Anchor plus an offset from the data, which may be any 32-bit value.
std::optional<Tile> offset_tile(Tile anchor, std::int64_t dy, std::int64_t dx) {
    return cell_at(std::int64_t{anchor.y} + dy, std::int64_t{anchor.x} + dx);
}

// The per-cell counts are 16 bits wide. A list of 70000 creatures is counted as 65535 instead of
// wrapping round to 4464, and the list itself still holds them all.
std::uint16_t clamp_count(std::size_t length) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(length, MAX_CREATURE_COUNT));
}

// Guards the flat per-cell tables: a coordinate past the side would index a wrong cell or run off
// the end.
bool cell_in_table(Tile tile) { return tile.y < MAP_SIZE && tile.x < MAP_SIZE; }

}  // namespace

std::string FootprintError::message() const {
    switch (kind) {
        case Kind::LeavesMap: return "footprint leaves the map";
        case Kind::TileTaken: return fmt::format("tile {} already has a fixed object", tile);
        case Kind::IdTaken: return "id already taken";
    }
    return {};
}

// ---------------------------------------------------------------- TypeIds

void TypeIds::iterator::settle() {
    // Moves past dead fixed objects until a living member or the end is reached. Without a park,
    // or when dead members are wanted, the iterator stays where it is and does no lookups.
    if (owner_ == nullptr || !owner_->skip_dead_ || owner_->park_ == nullptr) return;
    while (it_ != end_) {
        const FixedObject* found = owner_->park_->object(*it_);
        // Ids that are no fixed object are creatures, which are always alive.
        if (found == nullptr || !found->dead) return;
        ++it_;
    }
}

TypeIds::iterator& TypeIds::iterator::operator++() {
    ++it_;
    // Stepping once may land on a dead object, so the skip runs again after each step.
    settle();
    return *this;
}

std::vector<ObjectId> collect_ids(const TypeIds& ids) { return std::vector<ObjectId>(ids.begin(), ids.end()); }

// ---------------------------------------------------------------- free functions

std::vector<Tile> footprint_tiles(std::uint8_t size, Tile anchor) {
    // The anchor is the corner of largest y and smallest x; rows run towards smaller y and columns
    // towards larger x. Size 2 at y 5, x 7 gives (5,7), (5,8), (4,7), (4,8) as y, x pairs. Cells
    // off the map are left out, so a list shorter than side times side tells the caller that the
    // footprint does not fit.
    const std::uint8_t side = footprint_side(size);
    std::vector<Tile> tiles;
    tiles.reserve(std::size_t{side} * side);
    for (std::int64_t r = 0; r < side; ++r) {
        for (std::int64_t c = 0; c < side; ++c) {
            if (auto tile = offset_tile(anchor, -r, c)) tiles.push_back(*tile);
        }
    }
    return tiles;
}

std::optional<Tile> object_entry_tile(const Catalog& catalog, const FixedObject& object) {
    // An entry tile in the animation data decides alone, even when it says there is none; the
    // offset in the people record is consulted only when the animation data has no entry tile.
    // Both sources store x before y, while offset_tile takes y first, hence the swapped arguments.
    if (const auto* def = catalog.animation(object.object_type); def != nullptr && def->entry_tile) {
        // An entry tile of (0, 0) marks a building that has no entrance.
        const auto [dx, dy] = *def->entry_tile;
        if (dx == 0 && dy == 0) return std::nullopt;
        return offset_tile(object.tile, dy, dx);
    }
    if (object.object_type == 0) return std::nullopt;
    const auto* record = catalog.object_type(object.object_type);
    if (record == nullptr) return std::nullopt;
    const auto* people = record->body.get<vale_formats::ObjectBody::People>();
    if (people == nullptr) return std::nullopt;
    const auto offset = vale_formats::people_offset(*people);
    if (!offset) return std::nullopt;
    return offset_tile(object.tile, offset->second, offset->first);
}

std::optional<std::uint8_t> direction_after_turn(std::uint8_t from, std::uint8_t to) {
    // A facing outside 0 to 3 is read as 0, which also keeps the table lookups below in range.
    if (from > 3) from = 0;
    // One quarter turn forward (0 → 1 → 2 → 3 → 0) gives codes 1..4, one back 5..8.
    static constexpr std::uint8_t FORWARD[4] = {1, 2, 3, 4};
    // Indexed by the old facing: 0 to 3 gives 5, 3 to 2 gives 6, 2 to 1 gives 7 and 1 to 0 gives
    // 8. A half turn, no turn at all or a target above 3 matches neither test and has no code.
    static constexpr std::uint8_t BACK[4] = {5, 8, 7, 6};
    if (to == (from + 1) % 4) return FORWARD[from];
    if (to == (from + 3) % 4) return BACK[from];
    return std::nullopt;
}

// ---------------------------------------------------------------- the registry

Park::Park() = default;
Park::Park(const Park& other) = default;
Park& Park::operator=(const Park& other) = default;

FixedObject* Park::find_object(ObjectId id) { return registry_.objects.get(id); }

Creature* Park::find_creature(ObjectId id) { return registry_.creatures.get(id); }

// ---------------------------------------------------------------- queries

const FixedObject* Park::object(ObjectId id) const { return registry_.objects.get(id); }

const Creature* Park::creature(ObjectId id) const { return registry_.creatures.get(id); }

TileLists Park::creatures_by_tile() const {
    TileLists lists;
    // The hint at the end suits tiles that come in ascending order; another order would still give
    // a correct map, only more slowly.
    for_each_tile_list([&](Tile tile, std::span<const ObjectId> ids) {
        lists.emplace_hint(lists.end(), tile, std::vector<ObjectId>(ids.begin(), ids.end()));
    });
    return lists;
}

std::span<const ObjectId> Park::creatures_at(Tile tile) const {
    // Off the map the answer is empty, even if creatures are listed there. Otherwise the span
    // points into the live list, so a caller that adds, moves or removes creatures while walking
    // it must copy the ids first.
    if (tile.y >= MAP_SIZE || tile.x >= MAP_SIZE) return {};
    return registry_.tile_lists[tile.cell_index()];
}

std::span<const ObjectId> Park::type_ids(ObjectType type) const {
    // The span views the index itself and does not outlast a change to the ids of this type.
    auto it = registry_.ids_by_type.find(type);
    if (it == registry_.ids_by_type.end()) return {};
    return it->second;
}

// Dead objects are included here, unlike in ids_of_type.
TypeIds Park::objects_of_type(ObjectType type) const { return TypeIds(type_ids(type), this, false); }

TypeIds Park::ids_of_type(ObjectType type) const {
    const auto ids = type_ids(type);
    // When every member is counted as living none can be dead: no lookups.
    const bool all_alive = ids.size() == population_of(type);
    return TypeIds(ids, this, !all_alive);
}

std::optional<ObjectId> Park::first_of_type(ObjectType type) const {
    const auto ids = type_ids(type);
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

std::uint64_t Park::population_of(ObjectType type) const {
    auto it = registry_.population.find(type);
    // Types without living members have no entry, because take_from_population erases a count that
    // would reach zero.
    return it == registry_.population.end() ? 0 : it->second;
}

bool Park::people_facility_at(Tile tile, const Catalog& catalog) const {
    if (tile.y >= MAP_SIZE || tile.x >= MAP_SIZE) return false;
    const std::uint32_t index = tile.cell_index();
    if (index >= CELL_COUNT || index >= tiles.size() || index >= registry_.cells.size()) return false;
    // A facility counts only on land, and paths and walk-through types do not count as one.
    // Missing data at any step, such as an empty cell or an unknown type, answers false.
    if (tiles[index].level != TerrainLevel::Land) return false;
    const auto& slot = registry_.cells[index];
    if (!slot) return false;
    const auto* found = object(slot->id);
    if (found == nullptr) return false;
    const ObjectType type = found->object_type;
    if (is_walk_through(type)) return false;
    const auto* record = catalog.object_type(type);
    if (record == nullptr) return false;
    return record->category == vale_formats::ObjectCategory::People && record->code != PATH_CODE;
}

std::optional<Tile> Park::cell_index_to_tile(std::uint32_t index) {
    if (index >= CELL_COUNT) return std::nullopt;
    return Tile::from_cell_index(index);
}

// ---------------------------------------------------------------- changes

bool Park::restore_next_id(ObjectId next) {
    // The counter must lie above the largest id of both stores, or take_id would hand out an id in
    // use. With 41 as the largest id, 41 is refused and 42 accepted; a refusal leaves the counter
    // alone.
    for (const auto largest : {registry_.objects.largest_id(), registry_.creatures.largest_id()}) {
        if (largest && *largest >= next) return false;
    }
    next_id_ = next;
    return true;
}

std::optional<ObjectId> Park::take_id() {
    if (next_id_ == LAST_ID) return std::nullopt;
    return next_id_++;
}

std::expected<std::vector<Tile>, FootprintError> Park::footprint_free(const FixedObject& object) const {
    const std::size_t side = footprint_side(object.size);
    auto tiles = footprint_tiles(object.size, object.tile);
    // Off-map cells were dropped from the list, so a 3 by 3 footprint with fewer than 9 tiles
    // crosses the edge. This is tested before occupancy, so leaving the map is the error reported
    // when both apply.
    if (tiles.size() < side * side) return std::unexpected(FootprintError::leaves_map());
    for (const Tile tile : tiles) {
        if (registry_.cells[tile.cell_index()]) return std::unexpected(FootprintError::tile_taken(tile));
    }
    return tiles;
}

void Park::add_object(ObjectId id, const FixedObject& object, std::span<const Tile> footprint) {
    // Writes without checking: the callers have already made sure that the id and the cells are
    // free.
    for (const Tile tile : footprint) {
        if (cell_in_table(tile)) registry_.cells[tile.cell_index()] = CellCover{id, object.object_type};
    }
    index_type(object.object_type, id);
    // A dead object is still listed under its type and still covers its cells, but it is not
    // counted as living.
    if (!object.dead) add_to_population(object.object_type);
    registry_.objects.insert_or_assign(id, object);
}

std::expected<void, FootprintError> Park::check_object(ObjectId id, const FixedObject& object) {
    // Despite its name this also adds the object, under an id chosen by the caller. It does not
    // advance the id counter; restore_next_id sets that.
    if (id_taken(id)) return std::unexpected(FootprintError::id_taken());
    // The common single cell without building a list of tiles.
    if (footprint_side(object.size) == 1) {
        const Tile tile = object.tile;
        if (!cell_in_table(tile)) return std::unexpected(FootprintError::leaves_map());
        if (registry_.cells[tile.cell_index()]) return std::unexpected(FootprintError::tile_taken(tile));
        add_object(id, object, std::span<const Tile>(&tile, 1));
        return {};
    }
    auto footprint = footprint_free(object);
    if (!footprint) return std::unexpected(footprint.error());
    add_object(id, object, *footprint);
    return {};
}

std::expected<std::optional<ObjectId>, FootprintError> Park::add_object_if_free(const FixedObject& object) {
    auto footprint = footprint_free(object);
    if (!footprint) return std::unexpected(footprint.error());
    // The id is taken after the footprint has passed, so a refused object spends none. An error
    // means the place is unfit, while an empty optional inside a successful result means the ids
    // have run out.
    const auto id = take_id();
    if (!id) return std::optional<ObjectId>{};
    add_object(*id, object, *footprint);
    return id;
}

std::optional<FixedObject> Park::remove_object(ObjectId id) {
    auto taken = registry_.objects.take(id);
    if (!taken) return std::nullopt;
    const FixedObject& removed = *taken;
    unindex_type(removed.object_type, id);
    // A dead object left the count in mark_dead, and subtracting it again would lower the number
    // of its living fellows.
    if (!removed.dead) take_from_population(removed.object_type);
    for (const Tile tile : footprint_tiles(removed.size, removed.tile)) {
        auto& slot = registry_.cells[tile.cell_index()];
        // Clears a cell only while it names this object, so cover that belongs to another id
        // stays.
        if (slot && slot->id == id) slot.reset();
    }
    return taken;
}

std::optional<ObjectType> Park::mark_dead(ObjectId id) {
    FixedObject* object = find_object(id);
    if (object == nullptr) return std::nullopt;
    // The test lets repeated calls lower the count just once. The object keeps its cells and its
    // place in the type index, which is what allows revive to undo this.
    if (!object->dead) {
        object->dead = true;
        take_from_population(object->object_type);
    }
    return object->object_type;
}

bool Park::revive(ObjectId id) {
    FixedObject* object = find_object(id);
    if (object == nullptr) return false;
    if (object->dead) {
        object->dead = false;
        add_to_population(object->object_type);
    }
    return true;
}

bool Park::set_object_type(ObjectId id, ObjectType type) {
    FixedObject* found = find_object(id);
    if (found == nullptr) return false;
    FixedObject& changed = *found;
    if (changed.object_type == type) return true;
    unindex_type(changed.object_type, id);
    index_type(type, id);
    if (!changed.dead) {
        take_from_population(changed.object_type);
        add_to_population(type);
    }
    // The cover of a cell carries a copy of the type, which must change along with the object, or
    // readers such as refusal_conditions would see the old one.
    for (const Tile tile : footprint_tiles(changed.size, changed.tile)) {
        auto& slot = registry_.cells[tile.cell_index()];
        if (slot && slot->id == id) slot->object_type = type;
    }
    changed.object_type = type;
    return true;
}

bool Park::set_object_use(ObjectId id, ObjectUse use) {
    FixedObject* object = find_object(id);
    if (object == nullptr) return false;
    object->use = use;
    return true;
}

std::optional<ObjectId> Park::add_creature(const Creature& creature) {
    const auto id = take_id();
    if (id) add_creature_with_id(*id, creature);
    return id;
}

bool Park::add_creature_with_id(ObjectId id, const Creature& creature) {
    if (id_taken(id)) return false;
    link_creature_tile(id, creature.tile);
    index_type(creature.object_type, id);
    add_to_population(creature.object_type);
    registry_.creatures.insert_or_assign(id, creature);
    return true;
}

// Adds all of the creatures or none. Nothing returned means success; otherwise the result is the
// id of the earliest entry that clashes with the park or repeats an earlier entry.
std::optional<ObjectId> Park::add_saved_creatures(std::span<const std::pair<ObjectId, Creature>> saved) {
    // Sorted by id, then by position, so that a repeated id's later entries
    // follow its first.
    std::vector<std::pair<ObjectId, std::size_t>> by_id;
    by_id.reserve(saved.size());
    for (std::size_t at = 0; at < saved.size(); ++at) by_id.emplace_back(saved[at].first, at);
    std::ranges::sort(by_id);
    std::size_t first_taken = saved.size();
    for (std::size_t k = 0; k < by_id.size(); ++k) {
        const auto [id, at] = by_id[k];
        // For ids 5, 9, 5 the sorted pairs are (5,0), (5,2), (9,1). The second pair repeats the
        // first, so position 2 is at fault and 5 is returned.
        const bool repeated = k > 0 && by_id[k - 1].first == id;
        if (repeated || id_taken(id)) first_taken = std::min(first_taken, at);
    }
    if (first_taken < saved.size()) return saved[first_taken].first;

    // Saved order is kept here because it sets the order of ids within each tile's list.
    for (const auto& [id, creature] : saved) {
        link_creature_tile(id, creature.tile);
        add_to_population(creature.object_type);
        registry_.creatures.insert_or_assign(id, creature);
    }
    // Going through the ids in ascending order lets index_type append in the usual case instead of
    // inserting into the middle.
    for (const auto& [id, at] : by_id) index_type(saved[at].second.object_type, id);
    return std::nullopt;
}

std::optional<Creature> Park::remove_creature(ObjectId id) {
    auto taken = registry_.creatures.take(id);
    if (!taken) return std::nullopt;
    const Creature& removed = *taken;
    unlink_creature_tile(id, removed.tile);
    unindex_type(removed.object_type, id);
    take_from_population(removed.object_type);
    return taken;
}

void Park::move_creature(ObjectId id, const Creature& creature) {
    Creature* moved = find_creature(id);
    if (moved == nullptr) return;
    // The old tile and type are needed below to leave the old indexes, so they are copied before
    // the record is overwritten. An unchanged tile keeps the creature's position in its list; a
    // new tile puts it last.
    const Creature old = *moved;
    *moved = creature;
    if (old.tile != creature.tile) {
        unlink_creature_tile(id, old.tile);
        link_creature_tile(id, creature.tile);
    }
    if (old.object_type != creature.object_type) {
        unindex_type(old.object_type, id);
        index_type(creature.object_type, id);
        take_from_population(old.object_type);
        add_to_population(creature.object_type);
    }
}

// ---------------------------------------------------------------- index upkeep

void Park::add_to_population(ObjectType type) { ++registry_.population[type]; }

void Park::take_from_population(ObjectType type) {
    auto it = registry_.population.find(type);
    if (it == registry_.population.end()) return;
    if (it->second <= 1) {
        registry_.population.erase(it);
    } else {
        --it->second;
    }
}

void Park::index_type(ObjectType type, ObjectId id) {
    auto& ids = registry_.ids_by_type[type];
    // Lists stay ascending and free of duplicates. New ids are normally the largest and are
    // appended at once.
    if (ids.empty() || ids.back() < id) {
        ids.push_back(id);
        return;
    }
    // The last id is at least the new one here, so the search cannot end past the list and reading
    // it is valid. Adding 8 to 3, 7, 9 finds 9 and inserts before it; adding 7 again changes
    // nothing.
    const auto at = std::ranges::lower_bound(ids, id);
    if (*at != id) ids.insert(at, id);
}

void Park::unindex_type(ObjectType type, ObjectId id) {
    auto it = registry_.ids_by_type.find(type);
    if (it == registry_.ids_by_type.end()) return;
    auto& ids = it->second;
    const auto at = std::ranges::lower_bound(ids, id);
    if (at != ids.end() && *at == id) ids.erase(at);
    // Empty lists are dropped, so the index holds only types that have members.
    if (ids.empty()) registry_.ids_by_type.erase(it);
}

std::vector<ObjectId>* Park::tile_list(Tile tile) {
    if (cell_in_table(tile)) return &registry_.tile_lists[tile.cell_index()];
    auto it = registry_.off_map_lists.find(tile);
    return it == registry_.off_map_lists.end() ? nullptr : &it->second;
}

void Park::link_creature_tile(ObjectId id, Tile tile) {
    // Creatures outside the map go to a separate map of lists, because the flat tables have no
    // cell for them.
    if (!cell_in_table(tile)) {
        registry_.off_map_lists[tile].push_back(id);
        return;
    }
    auto& list = registry_.tile_lists[tile.cell_index()];
    list.push_back(id);
    registry_.creature_counts[tile.cell_index()] = clamp_count(list.size());
}

void Park::unlink_creature_tile(ObjectId id, Tile tile) {
    std::vector<ObjectId>* list = tile_list(tile);
    if (list == nullptr || list->empty()) return;
    std::erase(*list, id);
    // The count is renewed from the list's length rather than decremented, which keeps it right
    // for lists longer than the 16-bit limit. Off-map lists are erased once they are empty.
    if (cell_in_table(tile)) {
        registry_.creature_counts[tile.cell_index()] = clamp_count(list->size());
    } else if (list->empty()) {
        registry_.off_map_lists.erase(tile);
    }
}

bool Park::set_object_shape(ObjectId id, std::uint8_t shape) {
    FixedObject* object = find_object(id);
    if (object == nullptr) return false;
    object->shape = shape;
    return true;
}

}  // namespace vale_sim
