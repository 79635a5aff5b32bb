/*
 * Puts things into the park and takes them out again, with the money, events and follow-up effects
 * that belong to it. A purchase enters through place, which settles the price and then goes to the
 * living or the people branch; either one pays only after its change has been made. Things that
 * appear without a purchase use place_object and spawn_creature, which charge nothing. New things
 * may queue an arrival in the world, and place_arrival later takes one entry off that queue.
 * Changes to fixed objects other than purchased plants and plants that die in place are followed
 * by refresh_tiles, which renews the shapes of nearby paths.
 */
#include "placement.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "queries.hpp"
#include "removal.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/object_types.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;


// The footprint side of a type: a facility's own, 1 for everything else.
std::uint8_t side_of(const ObjectRecord* record) {
    if (record == nullptr) return 1;
    const auto* people = record->body.get<ObjectBody::People>();
    if (people == nullptr) return 1;
    // The first people byte is the side; 0 is read as 1, as the registry does with sizes.
    return std::max<std::uint8_t>(people->people_bytes[0], 1);
}

// Ids are never reused, so once the counter is spent nothing new can enter.
bool ids_left(const Park& park) { return park.next_id() != std::numeric_limits<ObjectId>::max(); }

std::optional<CellCover> cover_at(const Park& park, Tile tile) { return park.cells()[tile.cell_index()]; }

// The health a new thing starts with; none for things that have no vitals.
std::optional<std::uint8_t> starting_health(const Catalog& catalog, ObjectType type) {
    const ObjectRecord* record = catalog.object_type(type);
    // Litter and dumps have vitals even without a catalogue record, and then start at 1. For other
    // types a missing record or a people record means no vitals.
    if (type == LITTER_TYPE || type == DUMP_TYPE) return record != nullptr ? record->max_health : std::uint8_t{1};
    if (record == nullptr || is_people(*record)) return std::nullopt;
    return record->max_health;
}

}  // namespace

Facing draw_facing(World& world, const Catalog& catalog, ObjectType type) {
    static constexpr std::array<Facing, 4> ALL = {Facing::MinusY, Facing::PlusX, Facing::PlusY, Facing::MinusX};
    static constexpr std::array<Facing, 2> UP_LEFT = {Facing::MinusY, Facing::MinusX};
    static constexpr std::array<Facing, 2> RIGHT_DOWN = {Facing::PlusX, Facing::PlusY};
    std::span<const Facing> facings = ALL;
    // Visitors may face all four ways whatever their record says; wildlife and birds are limited
    // to two facings.
    if (const ObjectRecord* record = catalog.object_type(type); type != VISITOR_TYPE && record != nullptr) {
        if (record->code == WILDLIFE_CODE) {
            facings = UP_LEFT;
        } else if (record->category == ObjectCategory::Bird) {
            // A bird that has frames flying away from the viewer starts facing away.
            const AnimationDef* def = catalog.animation(record->id);
            const bool flies_away = def != nullptr && def->away_frames && !def->away_frames->empty();
            facings = flies_away ? std::span<const Facing>(UP_LEFT) : std::span<const Facing>(RIGHT_DOWN);
        }
    }
    // One number is drawn whichever set applies. A value of 7 picks index 3 of the four facings,
    // MinusX, and index 1 of a pair, which is MinusX in UP_LEFT and PlusY in RIGHT_DOWN.
    const std::uint16_t value = world.next_random();
    return facings[value % facings.size()];
}

namespace {

Creature standing_creature(ObjectType type, Tile tile, Facing facing) {
    Creature creature;
    creature.object_type = type;
    creature.tile = tile;
    creature.motion = CreatureMotion::standing(facing);
    creature.progress = PROGRESS_CENTRE;
    return creature;
}

// The budget line a purchase of this kind is booked on.
Money& budget_line(Budget& budget, ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Plant: return budget.plants;
        case ObjectKind::PeopleStuff: return budget.people_stuff;
        case ObjectKind::Animal: break;
    }
    return budget.animals;
}

void charge(SimContext& ctx, ObjectKind kind, Money price) {
    Park& park = ctx.world.park;
    Money& line = budget_line(park.budget, kind);
    // The full price is booked on the budget line, while the event below depends on whether the
    // balance really moved.
    line = vale_base::sat_add(line, price);
    const Money before = park.money;
    park.money = vale_base::sat_sub(park.money, price);
    if (park.money != before) ctx.push(ev::MoneyChanged{park.money});
}

// Tells of a purchase, pays for it and lets the new thing attract another.
void push_placed(SimContext& ctx, ObjectId id, ObjectType type, ObjectKind kind, Money price) {
    ctx.push(ev::Placed{id, type});
    // A free item has price 0 and skips the books and the money event. The type passed on is the
    // one that was placed, which for plants can differ from the one bought.
    if (price != 0) charge(ctx, kind, price);
    queue_arrival(ctx, type);
}

void push_refused(SimContext& ctx, ObjectType type, RefusalReason reason) { ctx.push(ev::Refused{type, reason}); }

// A free item is used up here, before any check, even when the placement is
// then refused.
Money take_price(World& world, const Catalog& catalog, ObjectType type) {
    auto& free = world.park.free_items;
    if (auto it = free.find(type); it != free.end()) {
        if (it->second >= 1) {
            // The last free item removes its entry. An entry that holds no items is erased further
            // down, and the normal price then applies.
            if (--it->second == 0) free.erase(it);
            return 0;
        }
        free.erase(it);
    }
    // The special price replaces the catalogue price only while the unlock is set. A type without
    // a record costs 0.
    if (type == SPECIAL_TYPE && world.special_unlock) return static_cast<Money>(SPECIAL_PRICE);
    const ObjectRecord* record = catalog.object_type(type);
    return record != nullptr ? record->price : 0;
}

void remove_creatures_on(SimContext& ctx, Tile tile, RemovalCause cause) {
    const auto here = ctx.world.park.creatures_at(tile);
    // creatures_at returns a view of the live list, which remove_creature shortens, so the ids are
    // copied before the loop.
    const std::vector<ObjectId> ids(here.begin(), here.end());
    for (const ObjectId id : ids) {
        if (auto removed = ctx.world.park.remove_creature(id)) {
            ctx.world.object_vitals.erase(id);
            ctx.push(ev::Removed{id, removed->object_type, cause});
        }
    }
}

void refuse_for_terrain(SimContext& ctx, ObjectType type, Tile tile) {
    push_refused(ctx, type, RefusalReason::Terrain);
    World& world = ctx.world;
    // Only refusals on land count: water is no surprise to the player.
    if (level_at(world.park, tile) != TerrainLevel::Land) return;
    const RefusalConditions conditions = refusal_conditions(world.park, ctx.catalog, tile);
    // The streak counts refusals in a row under equal conditions, whatever type was bought.
    // Refusals under conditions A, A, B, B give 1, 2, 1, 2. A living thing that is placed resets
    // it, and a refusal on water leaves it unchanged.
    if (!world.refusal_terrain || *world.refusal_terrain != conditions) {
        world.refusal_streak = 1;
        world.refusal_terrain = conditions;
    } else {
        world.refusal_streak = vale_base::sat_add(world.refusal_streak, 1u);
    }
    world.last_refused_type = type;
    // The hint is sent when the streak reaches HINT_STREAK and again at each further refusal of
    // that streak.
    if (world.refusal_streak >= HINT_STREAK) ctx.push(ev::TerrainHint{type});
}

// Puts the chosen plant or animal q down for the purchase of u.
void place_living_thing(SimContext& ctx, ObjectType u, ObjectType q, ObjectKind kind, Tile tile, Money price) {
    World& world = ctx.world;
    Park& park = world.park;
    const ObjectRecord* record = ctx.catalog.object_type(q);
    if (record == nullptr) {
        push_refused(ctx, u, RefusalReason::NotAllowed);
        return;
    }
    std::optional<ObjectId> id;
    // Animals may share a cell with other things; plants need one without a fixed object.
    if (kind_of(*record) != ObjectKind::Plant) {
        // Leaves before a facing is drawn, so a spent id counter does not use up a random number.
        // No event is sent and nothing is charged.
        if (!ids_left(park)) return;
        id = park.add_creature(standing_creature(q, tile, draw_facing(ctx.world, ctx.catalog, q)));
    } else {
        if (cover_at(park, tile)) {
            push_refused(ctx, u, RefusalReason::Occupied);
            return;
        }
        FixedObject object;
        object.object_type = q;
        object.tile = tile;
        auto added = park.add_object_if_free(object);
        if (!added) {
            push_refused(ctx, u, RefusalReason::Occupied);
            return;
        }
        id = *added;
    }
    if (!id) return;
    // Vitals are kept in the world under the same id, apart from the registry, so each removal has
    // to erase them as well.
    world.object_vitals[*id] = ObjectVitals{0, record->max_health};
    world.refusal_streak = 0;
    world.last_refused_type.reset();
    world.refusal_terrain.reset();
    // Reached only once the thing is in the park, so the refusals above cost no money.
    push_placed(ctx, *id, q, kind, price);
}

// Trees, shrubs, flowers and animals.
void place_living(SimContext& ctx, const ObjectRecord& bought, ObjectType u, Tile tile, Money price) {
    const Catalog& catalog = ctx.catalog;
    const Park& park = ctx.world.park;
    const ObjectRecord* own = catalog.object_type(u);
    // The kind follows the type that was bought, even if a variant is placed, so the money goes to
    // the same budget line either way.
    const ObjectKind kind = kind_of(own != nullptr ? *own : bought);
    const std::uint8_t mask = level_mask(park, tile);
    const bool facility = park.people_facility_at(tile, catalog);
    // Fit is judged by the bought type's own mask. With a cell of level 1 the cell mask is 2, so a
    // terrain mask of 6 fits and one of 4 does not. A facility on the cell rules it out regardless
    // of terrain.
    const bool own_fits = u != 0 && own != nullptr && (own->terrain_mask & mask) != 0 && !facility;

    std::optional<ObjectType> chosen = u;
    if (const auto* plant = bought.body.plant_part()) {
        const ObjectRecord* spawn = catalog.get(plant->spawn_type);
        if (spawn != nullptr && spawn->id != u) {
            const ObjectType v = spawn->id;
            const ObjectRecord* variant = catalog.object_type(v);
            // A spawn type whose id is 0 leaves nothing to place. The purchase then ends as not
            // allowed, unless the terrain already refuses it.
            if (v == 0) {
                chosen.reset();
            } else if (variant == nullptr || variant->code != ALIAS_CODE) {
                chosen = v;
            } else {
                // The variant where it may stand, else the species itself.
                if ((variant->terrain_mask & mask) != 0 && !facility) {
                    place_living_thing(ctx, u, v, kind, tile, price);
                } else if (own_fits) {
                    place_living_thing(ctx, u, u, kind, tile, price);
                } else {
                    refuse_for_terrain(ctx, u, tile);
                }
                return;
            }
        }
    }
    // Terrain comes first, so an unsuitable cell counts towards the hint streak even when there
    // would be nothing to place.
    if (!own_fits) {
        refuse_for_terrain(ctx, u, tile);
    } else if (!chosen) {
        push_refused(ctx, u, RefusalReason::NotAllowed);
    } else {
        place_living_thing(ctx, u, *chosen, kind, tile, price);
    }
}

// People stuff: facilities and paths, and the digger.
void place_people(SimContext& ctx, ObjectType u, Tile tile, Money price) {
    World& world = ctx.world;
    Park& park = world.park;
    const ObjectRecord* record = ctx.catalog.object_type(u);
    // The digger leaves no object behind: it moves the cell one terrain level on and charges for
    // the work, without a Placed event or an arrival.
    if (record != nullptr && record->code == DIGGER_CODE) {
        const TerrainLevel level = level_at(park, tile);
        // Deep is the last level this accepts, as there is no further one to step to.
        if (level == TerrainLevel::Deep) {
            push_refused(ctx, u, RefusalReason::Terrain);
            return;
        }
        change_terrain(ctx, tile, static_cast<TerrainLevel>(static_cast<std::uint8_t>(level) + 1), RemovalCause::Terrain);
        if (price != 0) charge(ctx, ObjectKind::PeopleStuff, price);
        return;
    }

    // The clicked cell is the footprint's corner of largest y and largest x.
    const std::uint8_t side = side_of(record);
    std::vector<Tile> cells;
    cells.reserve(std::size_t{side} * side);
    for (std::int64_t r = 0; r < side; ++r) {
        for (std::int64_t c = 0; c < side; ++c) {
            // A cell off the map refuses the whole purchase, with Occupied as the reason. The
            // tests run in the order map, cover, terrain, and all of them come before the first
            // change.
            const auto cell = cell_at(std::int64_t{tile.y} - r, std::int64_t{tile.x} - c);
            if (!cell) {
                push_refused(ctx, u, RefusalReason::Occupied);
                return;
            }
            cells.push_back(*cell);
        }
    }
    for (const Tile cell : cells) {
        if (cover_at(park, cell)) {
            push_refused(ctx, u, RefusalReason::Occupied);
            return;
        }
    }
    if (footprint_on_forbidden_terrain(park, ctx.catalog, cells, u)) {
        push_refused(ctx, u, RefusalReason::Terrain);
        return;
    }
    FixedObject object;
    object.object_type = u;
    // The registry anchors a footprint at its smallest x, so the clicked cell is shifted. Side 3
    // clicked at y 10, x 8 gives the anchor y 10, x 6, and footprint_tiles then yields the same
    // cells, y 8 to 10 and x 6 to 8. The loop above has shown that the leftmost cell is on the
    // map, so the subtraction cannot go below 0.
    object.tile = Tile{tile.y, static_cast<std::uint8_t>(tile.x - side + 1)};
    object.size = side;
    auto added = park.add_object_if_free(object);
    if (!added) {
        push_refused(ctx, u, RefusalReason::Occupied);
        return;
    }
    // The footprint was free but no id was left. Nothing has been added, and no event or charge
    // follows.
    if (!*added) return;
    const ObjectId id = **added;

    // Creatures cannot stay under something they cannot walk through. Those on land cells of the
    // footprint are removed; creatures on water cells are left.
    if (!is_walk_through(u)) {
        for (const Tile cell : cells) {
            if (level_at(park, cell) == TerrainLevel::Land) remove_creatures_on(ctx, cell, RemovalCause::Terrain);
        }
    }
    // A path joins a building through its entry tile, so that tile is refreshed together with the
    // footprint.
    std::vector<Tile> touched = cells;
    if (auto entry = object_entry_tile(ctx.catalog, *park.object(id))) touched.push_back(*entry);
    refresh_tiles(ctx, touched);
    push_placed(ctx, id, u, ObjectKind::PeopleStuff, price);
}

void push_arrival(std::vector<ObjectType>& arrivals, ObjectType type) {
    // A type that is already waiting keeps its place. Otherwise the newest goes to the front, and
    // when the queue is full the entries at the back are cut to make room. With a limit of 3,
    // adding D to C, B, A gives D, C, B.
    if (std::ranges::find(arrivals, type) != arrivals.end()) return;
    if (arrivals.size() > MAX_ARRIVALS - 1) arrivals.resize(MAX_ARRIVALS - 1);
    arrivals.insert(arrivals.begin(), type);
}

}  // namespace

TerrainLevel level_at(const Park& park, Tile tile) { return park.tiles[tile.cell_index()].level; }

std::uint8_t level_mask(const Park& park, Tile tile) {
    // One bit for each terrain level: level 0 gives 1, level 1 gives 2 and level 2 gives 4.
    // Records hold the levels they accept in the same form.
    return static_cast<std::uint8_t>(1u << static_cast<std::uint8_t>(level_at(park, tile)));
}

void place(SimContext& ctx, ObjectType type, Tile tile) {
    World& world = ctx.world;
    const ObjectRecord* bought = ctx.catalog.object_type(type);
    // Tested before the price is taken, so a type that is not allowed does not use up a free item.
    if (bought == nullptr || !world.running || !world.is_available(ctx.catalog, type)) {
        push_refused(ctx, type, RefusalReason::NotAllowed);
        return;
    }
    const ObjectType u = bought->id;
    const Money price = take_price(world, ctx.catalog, u);
    if (price > world.park.money) {
        push_refused(ctx, u, RefusalReason::CantAfford);
        return;
    }
    if (bought->category != ObjectCategory::People) {
        place_living(ctx, *bought, u, tile, price);
    } else {
        place_people(ctx, u, tile, price);
    }
}

std::optional<ObjectId> place_object(SimContext& ctx, ObjectType type, Tile tile, Attract attract) {
    Park& park = ctx.world.park;
    FixedObject object;
    object.object_type = type;
    // Here the tile is the registry's anchor, the corner of smallest x, not the clicked corner
    // that place_people starts from. Terrain is not tested, so a caller that cares must do so
    // first, as place_arrival does.
    object.tile = tile;
    object.size = side_of(ctx.catalog.object_type(type));
    const auto added = park.add_object_if_free(object);
    // An unfit footprint and a spent id counter both end as no id, without an event.
    if (!added || !*added) return std::nullopt;
    const ObjectId id = **added;
    if (auto health = starting_health(ctx.catalog, type)) ctx.world.object_vitals[id] = ObjectVitals{0, *health};
    std::vector<Tile> touched = footprint_tiles(object.size, object.tile);
    if (auto entry = object_entry_tile(ctx.catalog, object)) touched.push_back(*entry);
    refresh_tiles(ctx, touched);
    ctx.push(ev::Spawned{id, type});
    if (attract == Attract::Yes) queue_arrival(ctx, type);
    return id;
}

std::optional<ObjectId> spawn_creature(SimContext& ctx, ObjectType type, Tile tile, Attract attract) {
    Park& park = ctx.world.park;
    // Visitors need no catalogue record; other types must be known animals. Terrain and facilities
    // are left to the caller.
    if (type != VISITOR_TYPE) {
        const ObjectRecord* record = ctx.catalog.object_type(type);
        if (record == nullptr || kind_of(*record) != ObjectKind::Animal) return std::nullopt;
    }
    if (!ids_left(park)) return std::nullopt;
    Creature creature = standing_creature(type, tile, draw_facing(ctx.world, ctx.catalog, type));
    if (type == VISITOR_TYPE) creature.colour_set = static_cast<std::uint8_t>(ctx.next_random() % VISITOR_COLOUR_SETS);
    const auto id = park.add_creature(creature);
    if (!id) return std::nullopt;
    if (auto health = starting_health(ctx.catalog, type)) ctx.world.object_vitals[*id] = ObjectVitals{0, *health};
    ctx.push(ev::Spawned{*id, type});
    if (attract == Attract::Yes) queue_arrival(ctx, type);
    return id;
}

void remove_object(SimContext& ctx, ObjectId id, RemovalCause cause) {
    Park& park = ctx.world.park;
    const FixedObject* object = park.object(id);
    if (object == nullptr) return;
    // The entry tile is worked out while the object is still registered, because the pointer must
    // not be used after the removal. The paths around it are refreshed last, when the cells are
    // already clear, so they lose their link to it.
    const auto entry = object_entry_tile(ctx.catalog, *object);
    const auto removed = park.remove_object(id);
    ctx.world.object_vitals.erase(id);
    ctx.push(ev::Removed{id, removed->object_type, cause});
    std::vector<Tile> touched = footprint_tiles(removed->size, removed->tile);
    if (entry) touched.push_back(*entry);
    refresh_tiles(ctx, touched);
}

void kill_object(SimContext& ctx, ObjectId id, RemovalCause cause) {
    World& world = ctx.world;
    Park& park = world.park;
    if (const FixedObject* object = park.object(id)) {
        // A plant that died in place is still an object, and killing it again must neither
        // announce a second death nor remove it.
        if (object->dead) return;
        const ObjectRecord* record = ctx.catalog.object_type(object->object_type);
        if (record != nullptr && kind_of(*record) == ObjectKind::Plant) {
            // A plant that has a look of its own for death stays where it stood.
            const auto flags = ctx.catalog.resource_flags.find(object->object_type);
            // The upper 16 bits decide: flags of 0x00020000 keep the dead plant on its cell, while
            // 0x00000003 or no entry at all lets it be removed like other objects.
            if (flags != ctx.catalog.resource_flags.end() && (flags->second & 0xFFFF0000u) != 0) {
                const auto type = park.mark_dead(id);
                if (auto vitals = world.object_vitals.find(id); vitals != world.object_vitals.end()) {
                    vitals->second.health = 0;
                }
                ctx.push(ev::PlantDied{id, *type});
                return;
            }
        }
        remove_object(ctx, id, cause);
        return;
    }
    // The id is tried as a creature only when no object has it; an id unknown to both changes
    // nothing and sends no event.
    if (auto removed = park.remove_creature(id)) {
        world.object_vitals.erase(id);
        ctx.push(ev::Removed{id, removed->object_type, cause});
    }
}

void refresh_tiles(SimContext& ctx, std::span<const Tile> tiles) {
    static constexpr std::array<std::array<std::int64_t, 2>, 4> NEIGHBOURS = {{{-1, 0}, {0, 1}, {1, 0}, {0, -1}}};
    std::vector<Tile> all;
    // Each tile brings up to four neighbours, because a change on a cell can alter the shape of
    // the paths beside it.
    all.reserve(tiles.size() * 5);
    for (const Tile tile : tiles) {
        if (!in_map(tile.y, tile.x)) continue;
        all.push_back(tile);
        for (const auto [dy, dx] : NEIGHBOURS) {
            if (const auto cell = cell_at(std::int64_t{tile.y} + dy, std::int64_t{tile.x} + dx)) all.push_back(*cell);
        }
    }
    // Equal tiles must be adjacent for unique to drop them. Two neighbouring cells away from the
    // edge give ten entries, of which eight are distinct.
    std::ranges::sort(all);
    all.erase(std::unique(all.begin(), all.end()), all.end());
    Park& park = ctx.world.park;
    for (const Tile tile : all) {
        const auto cover = cover_at(park, tile);
        if (!cover) continue;
        const FixedObject* object = park.object(cover->id);
        if (object == nullptr) continue;
        const ObjectRecord* record = ctx.catalog.object_type(object->object_type);
        if (record == nullptr || record->code != PATH_CODE) continue;
        // A shape depends on the objects around the path and not on their shapes, so the order in
        // which the tiles are handled does not matter.
        park.set_object_shape(cover->id, path_shape(park, ctx.catalog, tile));
    }
}

std::uint8_t path_shape(const Park& park, const Catalog& catalog, Tile here) {
    struct Side {
        std::int64_t dy;
        std::int64_t dx;
        std::uint8_t bit;
    };
    // Bits 1, 2, 4 and 8 stand for the neighbours at smaller y, larger x, larger y and smaller x.
    // A path with path cells at larger and smaller x gets 2 + 8 = 10, and one without links gets
    // 0.
    static constexpr std::array<Side, 4> SIDES = {{{-1, 0, 1}, {0, 1, 2}, {1, 0, 4}, {0, -1, 8}}};
    std::uint8_t shape = 0;
    for (const Side side : SIDES) {
        const auto cell = cell_at(std::int64_t{here.y} + side.dy, std::int64_t{here.x} + side.dx);
        if (!cell) continue;
        const auto cover = cover_at(park, *cell);
        if (!cover) continue;
        const FixedObject* object = park.object(cover->id);
        if (object == nullptr) continue;
        const ObjectRecord* record = catalog.object_type(object->object_type);
        const bool path = record != nullptr && record->code == PATH_CODE;
        // Another path links from any of the four sides, but a building links only if its entry
        // tile is this very cell. A building without an entry never matches.
        if (path || object_entry_tile(catalog, *object) == here) shape |= side.bit;
    }
    return shape;
}

bool footprint_on_forbidden_terrain(const Park& park, const Catalog& catalog, std::span<const Tile> tiles,
                                    ObjectType type) {
    // No tiles means nothing is forbidden, even for an unknown type; with tiles, an unknown type
    // is forbidden everywhere. One unsuitable tile is enough to refuse the whole footprint.
    if (tiles.empty()) return false;
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr) return true;
    return std::ranges::any_of(tiles, [&](Tile tile) { return (record->terrain_mask & level_mask(park, tile)) == 0; });
}

RefusalConditions refusal_conditions(const Park& park, const Catalog& catalog, Tile tile) {
    RefusalConditions conditions;
    const TileTerrain& terrain = park.tiles[tile.cell_index()];
    conditions.low = terrain.low;
    conditions.level = terrain.level;
    conditions.shore = terrain.shore;
    // people_object is looked up on land only and includes paths, which facility leaves out. A
    // path on land therefore gives true and false, which refuse_for_terrain tells apart from bare
    // ground.
    if (conditions.level == TerrainLevel::Land) {
        if (const auto cover = cover_at(park, tile)) {
            const ObjectRecord* record = catalog.object_type(cover->object_type);
            conditions.people_object = record != nullptr && record->category == ObjectCategory::People;
        }
    }
    conditions.facility = park.people_facility_at(tile, catalog);
    return conditions;
}

void queue_arrival(SimContext& ctx, ObjectType type) {
    const ObjectRecord* record = ctx.catalog.object_type(type);
    if (record == nullptr) return;
    World& world = ctx.world;
    // A plant can queue the species it attracts, and a facility whose second people byte is not 0
    // queues type 0. Other things queue nothing.
    if (const auto* plant = record->body.plant_part()) {
        const ObjectRecord* attracted = ctx.catalog.get(plant->attracts);
        if (attracted == nullptr) return;
        // Only a species the park does not have yet is awaited.
        if (latest_history_sample(world.histories, ctx.catalog, attracted->id) != 0) return;
        push_arrival(world.arrivals, attracted->id);
    } else if (const auto* people = record->body.get<ObjectBody::People>(); people != nullptr && people->people_bytes[1] != 0) {
        push_arrival(world.arrivals, 0);
    }
}

void place_arrival(SimContext& ctx, SubsystemList& subsystems) {
    World& world = ctx.world;
    if (world.arrivals.empty()) return;
    const ObjectType type = world.arrivals.front();
    // The entry is used up whatever happens next: an arrival that meets unsuitable terrain or a
    // taken cell is not put back.
    world.arrivals.erase(world.arrivals.begin());
    for (auto& subsystem : subsystems) {
        // Subsystems are asked in list order, and the first to accept ends the search. The general
        // placement below handles what none of them takes.
        if (subsystem->offer_arrival(ctx, type)) return;
    }
    const ObjectRecord* record = ctx.catalog.object_type(type);
    if (record == nullptr || is_people(*record)) return;
    // Never on the edge rows and columns.
    const auto x = static_cast<std::uint8_t>(ctx.next_random() % (MAP_SIZE - 2) + 1);
    const auto y = static_cast<std::uint8_t>(ctx.next_random() % (MAP_SIZE - 2) + 1);
    const Tile tile{y, x};
    if ((record->terrain_mask & level_mask(world.park, tile)) == 0) return;
    if (world.park.people_facility_at(tile, ctx.catalog)) return;
    if (kind_of(*record) != ObjectKind::Plant) {
        // Arrivals attract in their turn, so one that is placed can queue the next. Animals may
        // land on a covered cell, while plants need a free one.
        spawn_creature(ctx, type, tile, Attract::Yes);
    } else if (!cover_at(world.park, tile)) {
        place_object(ctx, type, tile, Attract::Yes);
    }
}

}  // namespace vale_sim
