#pragma once
// The map half of the world: terrain, fixed objects with their footprints,
// creatures with their tiles, the per-type indexes every subsystem reads, and
// the park's scalar state.

#include <cstdint>
#include <expected>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vale_sim/id_map.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;

struct TileTerrain {
    // Low ground; once set it is never cleared.
    bool low = false;
    TerrainLevel level = TerrainLevel::Land;
    // Sides of a water cell that border less water: bit 0 towards y − 1, bit 1
    // x + 1, bit 2 y + 1, bit 3 x − 1. 0 on land.
    std::uint8_t shore = 0;
    friend bool operator==(const TileTerrain&, const TileTerrain&) = default;
};

// The fixed object whose footprint covers a cell.
struct CellCover {
    ObjectId id = 0;
    ObjectType object_type = 0;
    friend bool operator==(const CellCover&, const CellCover&) = default;
};
using CellSlot = std::optional<CellCover>;

inline constexpr std::uint8_t USE_FREE = 255;

// Who is using a visitor facility; every new object is free.
struct ObjectUse {
    std::uint8_t phase = USE_FREE;
    std::uint8_t colour_set = 0;
    std::uint8_t value = 0;
    friend bool operator==(const ObjectUse&, const ObjectUse&) = default;
};

struct FixedObject {
    ObjectType object_type = 0;
    // The footprint's anchor; the footprint grows towards smaller y and larger x.
    Tile tile;
    // Footprint side; 0 counts as 1.
    std::uint8_t size = 1;
    // Which neighbours a path connects to, bits as in `TileTerrain::shore`.
    std::uint8_t shape = 0;
    ObjectUse use;
    // A plant that died standing.
    bool dead = false;
    friend bool operator==(const FixedObject&, const FixedObject&) = default;
};

// A creature's still facing, named by the neighbour it leads to and numbered
// as the bits of a path's `shape`.
enum class Facing : std::uint8_t { MinusY, PlusX, PlusY, MinusX };

struct CreatureMotion {
    // 1 while the creature turns on its tile.
    std::uint8_t moving = 0;
    // The stored byte, kept as saved parks hold it: a facing 0..3 while not
    // turning, else the turn code 1..8 of `direction_after_turn`. Readers go
    // through `facing()` and `turn()`, which say which meaning they want.
    std::uint8_t direction = 0;
    // Ticks the turn has lasted.
    std::uint8_t step = 0;

    static constexpr CreatureMotion standing(Facing facing) { return {0, std::to_underlying(facing), 0}; }
    static constexpr CreatureMotion turning(std::uint8_t turn_code) { return {1, turn_code, 0}; }

    // The still facing; meaningful only while not turning.
    constexpr Facing facing() const { return static_cast<Facing>(direction); }
    // The turn code 1..8 while turning, else 0.
    constexpr std::uint8_t turn() const { return moving != 0 ? direction : 0; }

    friend bool operator==(const CreatureMotion&, const CreatureMotion&) = default;
};

inline constexpr std::uint8_t PROGRESS_CENTRE = 24;
inline constexpr std::uint8_t PROGRESS_MAX = 48;

struct Creature {
    // A visitor's colour set (0 is a colour set too); animals have none.
    std::optional<std::uint8_t> colour_set;
    // 0 for a visitor.
    ObjectType object_type = 0;
    Tile tile;
    CreatureMotion motion;
    // Position along the axis of its facing within the tile.
    std::uint8_t progress = PROGRESS_CENTRE;
    friend bool operator==(const Creature&, const Creature&) = default;
};

// Kept by the world for every living thing, by id.
struct ObjectVitals {
    std::uint32_t age = 0;
    std::uint8_t health = 0;
    friend bool operator==(const ObjectVitals&, const ObjectVitals&) = default;
};

struct Entrance {
    std::uint32_t x = 60;
    std::uint32_t y = 60;
    friend bool operator==(const Entrance&, const Entrance&) = default;
};

struct FootprintError {
    enum class Kind : std::uint8_t { LeavesMap, TileTaken, IdTaken };
    Kind kind = Kind::LeavesMap;
    // The first taken footprint tile (TileTaken only).
    Tile tile;

    static FootprintError leaves_map() { return {Kind::LeavesMap, {}}; }
    static FootprintError tile_taken(Tile tile) { return {Kind::TileTaken, tile}; }
    static FootprintError id_taken() { return {Kind::IdTaken, {}}; }
    std::string message() const;
    friend bool operator==(const FootprintError&, const FootprintError&) = default;
};

// The ids of one type in ascending order; with `skip_dead` a fixed object
// marked dead is left out. Views the park: do not change the park while
// walking it (gather the ids with `collect_ids` first).
class Park;
class TypeIds {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ObjectId;
        using difference_type = std::ptrdiff_t;
        using pointer = const ObjectId*;
        using reference = ObjectId;

        iterator() = default;
        ObjectId operator*() const { return *it_; }
        iterator& operator++();
        iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

    private:
        friend class TypeIds;
        iterator(const ObjectId* it, const ObjectId* end, const TypeIds* owner) : it_(it), end_(end), owner_(owner) {
            settle();
        }
        void settle();
        const ObjectId* it_ = nullptr;
        const ObjectId* end_ = nullptr;
        const TypeIds* owner_ = nullptr;
    };

    TypeIds() = default;
    TypeIds(std::span<const ObjectId> ids, const Park* park, bool skip_dead)
        : ids_(ids), park_(park), skip_dead_(skip_dead) {}

    iterator begin() const { return iterator(ids_.data(), ids_.data() + ids_.size(), this); }
    iterator end() const { return iterator(ids_.data() + ids_.size(), ids_.data() + ids_.size(), this); }
    bool empty() const { return begin() == end(); }

private:
    std::span<const ObjectId> ids_;
    const Park* park_ = nullptr;
    bool skip_dead_ = false;
};

// The ids gathered into a list, so that the caller may change the park while
// it goes through them.
std::vector<ObjectId> collect_ids(const TypeIds& ids);

// The footprint cells of side s (0 counts as 1) from an anchor: (y − r, x + c)
// with r outer and c inner, both 0..s−1, leaving out cells outside the map.
std::vector<Tile> footprint_tiles(std::uint8_t size, Tile anchor);

// The tile from which visitors enter an object: the building's entry tile from
// its animation definition, else a people facility's tile offset; none when
// there is neither or the tile lies outside the map.
std::optional<Tile> object_entry_tile(const Catalog& catalog, const FixedObject& object);

// The code of a quarter turn on the spot from one facing to another; none for
// the same or the opposite facing. A from-facing above 3 counts as 0.
std::optional<std::uint8_t> direction_after_turn(std::uint8_t from, std::uint8_t to);

// Each id of a type, ascending, in one contiguous list: the subsystems walk a
// type's ids from some id on every tick, and new ids are the largest, so an
// addition is nearly always an append.
using IdsByType = std::map<ObjectType, std::vector<ObjectId>>;
// A tile's creatures in arrival order.
using TileLists = std::map<Tile, std::vector<ObjectId>>;

// The park. Its registry (the cover of each cell, the creature counts, the
// records of fixed objects and creatures, the tile lists, the ids of each type
// and the population) is private: read it through the const views and queries,
// change it only through the operations below, which keep these invariants and
// the indexes that find ids and tiles without a search:
// 1. `cells` holds (id, type) exactly on the footprint cells of fixed object id;
//    two fixed objects never share a cell.
// 2. `creature_counts` of a cell = min(length of its list of creatures,
//    65535); emptied lists are dropped; a creature stands once in its tile's list.
// 3. `ids_by_type` holds every fixed object and creature of each type, dead
//    plants included; emptied lists are dropped.
// 4. `population` counts the creatures and the fixed objects that are not dead;
//    no entry is ever 0.
// 5. Every id in `objects` and `creatures` is below `next_id`.
// A const park is never written, not even by a lookup, so any number of
// readers may share one.
class Park {
public:
    std::string ranger_name;
    std::vector<TileTerrain> tiles = std::vector<TileTerrain>(CELL_COUNT);
    // Free placements granted by mail.
    std::map<ObjectType, std::uint16_t> free_items;
    Entrance entrance;
    Calendar calendar{17};
    std::uint32_t temperature = 0;
    Money money = 0;
    Budget budget;
    bool alt_colours = false;
    bool paused = false;
    std::uint8_t difficulty = 0;
    Vegetation vegetation = Vegetation::Green;
    RangerClass ranger_class = RangerClass::Skink;
    std::uint8_t climate = 5;
    std::uint8_t cold_level = 0;
    std::uint8_t map_categories = 127;

    Park();
    Park(const Park& other);
    Park& operator=(const Park& other);
    Park(Park&&) noexcept = default;
    Park& operator=(Park&&) noexcept = default;
    ~Park() = default;

    static Park new_() { return Park{}; }

    // Views of the registry.
    const std::vector<CellSlot>& cells() const { return registry_.cells; }
    const CellSlot& cell(Tile tile) const { return registry_.cells[tile.cell_index()]; }
    const std::vector<std::uint16_t>& creature_counts() const { return registry_.creature_counts; }
    const IdMap<FixedObject>& objects() const { return registry_.objects; }
    const IdMap<Creature>& creatures() const { return registry_.creatures; }
    const IdsByType& ids_by_type() const { return registry_.ids_by_type; }
    const std::map<ObjectType, std::uint64_t>& population() const { return registry_.population; }
    // Every tile's list of creatures, gathered; for inspection, not for ticks.
    TileLists creatures_by_tile() const;
    // Calls `visit(tile, ids)` for each tile that has creatures, in tile order.
    template <typename Visit>
    void for_each_tile_list(Visit&& visit) const;

    // Queries.
    const FixedObject* object(ObjectId id) const;
    const Creature* creature(ObjectId id) const;
    // The creatures on a tile in arrival order. Valid until the park changes.
    std::span<const ObjectId> creatures_at(Tile tile) const;
    // Every id of the type, dead plants included.
    TypeIds objects_of_type(ObjectType type) const;
    // The living ids of the type.
    TypeIds ids_of_type(ObjectType type) const;
    // Every id of the type, dead plants included, ascending.
    std::span<const ObjectId> type_ids(ObjectType type) const;
    // The smallest id of the type, dead plants included.
    std::optional<ObjectId> first_of_type(ObjectType type) const;
    std::uint64_t population_of(ObjectType type) const;
    // A land cell covered by a people facility that is neither a path nor one of
    // the types visitors walk through.
    bool people_facility_at(Tile tile, const Catalog& catalog) const;
    static std::optional<Tile> cell_index_to_tile(std::uint32_t index);

    // The id the next fresh one will be; every stored id lies below it.
    ObjectId next_id() const { return next_id_; }
    // Sets the id counter as a saved park gives it; refused (false, nothing
    // changed) when a stored id is not below it.
    bool restore_next_id(ObjectId next);
    // The next fresh id, then `next_id` is raised; none once `next_id` has
    // reached the largest id, so that ids are never reused.
    std::optional<ObjectId> take_id();

    // Changes. The footprint tiles of an object when all lie in the map and are
    // free; changes nothing.
    std::expected<std::vector<Tile>, FootprintError> footprint_free(const FixedObject& object) const;
    // `footprint_free`, then the object is stored under the given id, which
    // no object or creature may hold.
    std::expected<void, FootprintError> check_object(ObjectId id, const FixedObject& object);
    // `footprint_free`, then `add_object` with a fresh id; a free footprint but
    // no id left gives none and changes nothing.
    std::expected<std::optional<ObjectId>, FootprintError> add_object_if_free(const FixedObject& object);
    std::optional<FixedObject> remove_object(ObjectId id);
    // The object's type; the first call also takes it out of the population.
    std::optional<ObjectType> mark_dead(ObjectId id);
    // A dead plant that sprouts again where it stands rejoins the population;
    // false when the id is no fixed object.
    bool revive(ObjectId id);
    bool set_object_type(ObjectId id, ObjectType type);
    bool set_object_use(ObjectId id, ObjectUse use);
    // A path's connections to its neighbours.
    bool set_object_shape(ObjectId id, std::uint8_t shape);
    // With a fresh id; none when no id is left.
    std::optional<ObjectId> add_creature(const Creature& creature);
    // Refused (false, nothing changed) when an object or a creature holds the id.
    bool add_creature_with_id(ObjectId id, const Creature& creature);
    // Creatures as a saved park lists them, tile by tile: each tile's list
    // keeps the given order, and each type's ids are indexed in one ascending
    // pass rather than by a sorted insert per creature. When an id is taken,
    // by the park or by an earlier entry, nothing is added and the first such
    // entry's id (in the given order) is returned.
    std::optional<ObjectId> add_saved_creatures(std::span<const std::pair<ObjectId, Creature>> saved);
    std::optional<Creature> remove_creature(ObjectId id);
    void move_creature(ObjectId id, const Creature& creature);

private:
    friend struct ParkTestAccess;

    struct Registry {
        std::vector<CellSlot> cells = std::vector<CellSlot>(CELL_COUNT);
        std::vector<std::uint16_t> creature_counts = std::vector<std::uint16_t>(CELL_COUNT);
        IdMap<FixedObject> objects;
        IdMap<Creature> creatures;
        // The tile lists of the cells of the map, by cell index; an emptied
        // list keeps its storage for the next creature.
        std::vector<std::vector<ObjectId>> tile_lists = std::vector<std::vector<ObjectId>>(CELL_COUNT);
        // Lists of tiles outside the map, which only a stray record makes.
        TileLists off_map_lists;
        IdsByType ids_by_type;
        std::map<ObjectType, std::uint64_t> population;
    };

    // Covers the given tiles, indexes and counts the object and stores it under id.
    void add_object(ObjectId id, const FixedObject& object, std::span<const Tile> footprint);
    bool id_taken(ObjectId id) const { return registry_.objects.contains(id) || registry_.creatures.contains(id); }
    FixedObject* find_object(ObjectId id);
    Creature* find_creature(ObjectId id);
    void add_to_population(ObjectType type);
    void take_from_population(ObjectType type);
    void index_type(ObjectType type, ObjectId id);
    void unindex_type(ObjectType type, ObjectId id);
    std::vector<ObjectId>* tile_list(Tile tile);
    void link_creature_tile(ObjectId id, Tile tile);
    void unlink_creature_tile(ObjectId id, Tile tile);

    Registry registry_;
    ObjectId next_id_ = 1;
};

template <typename Visit>
void Park::for_each_tile_list(Visit&& visit) const {
    auto off_map = registry_.off_map_lists.begin();
    const auto off_map_end = registry_.off_map_lists.end();
    // A tile outside the map sorts after the cells of its row, or after all
    // rows when its row lies outside too.
    for (std::uint32_t y = 0; y < MAP_SIZE; ++y) {
        for (std::uint32_t x = 0; x < MAP_SIZE; ++x) {
            const auto& list = registry_.tile_lists[y * MAP_SIZE + x];
            if (!list.empty()) visit(Tile{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)}, std::span<const ObjectId>(list));
        }
        for (; off_map != off_map_end && off_map->first.y == y; ++off_map) visit(off_map->first, std::span<const ObjectId>(off_map->second));
    }
    for (; off_map != off_map_end; ++off_map) visit(off_map->first, std::span<const ObjectId>(off_map->second));
}

}  // namespace vale_sim
