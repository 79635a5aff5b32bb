/*
 * Moves visitors over the map, lets them into facilities and out again, admits new ones, and drops
 * litter where they stand. tick moves the visitors while tick_type advances the visits of one
 * facility type; once a period the visitors are aged and may litter. A facility's use record links
 * the two sides: a walker reserves it with phase 0, arriving sets phase 1 and takes the visitor
 * off the map, and serve_facility carries the visit through to let_out, which spawns a new
 * visitor. The subsystem itself keeps only the ages by visitor id, and those are what it saves.
 */
#include "subsystems/visitors.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "placement.hpp"
#include "random_type_walk.hpp"
#include "save_reader.hpp"
#include "save_writer.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"
#include "walk.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;

// The facility codes whose visitors the tick serves.
constexpr std::uint16_t SERVED_CODES[] = {0, 9};
// Out of 100: how often a visitor at a path's centre follows the path.
constexpr std::uint32_t FOLLOW_PATH_PERCENT = 94;
// Out of 1000: a visitor drops litter when a draw lands at or below this.
constexpr std::uint32_t LITTER_PER_THOUSAND = 19;
// A bin this close (squared distance) always keeps the litter down; up to the
// reach it weighs in by distance, farther it does nothing.
constexpr std::int64_t BIN_SURE_DISTANCE2 = 64;
constexpr std::int64_t BIN_REACH_DISTANCE2 = 1023;
// Divided by the squared distance this gives a bin's share. At 64 it is 1000, the certain value,
// so protection meets the sure distance without a jump; at 1023 it is down to 62.
constexpr std::int64_t BIN_WEIGHT = 64000;
constexpr std::int64_t BIN_CERTAIN = 1000;
constexpr std::uint32_t DEFAULT_STEP = 3;
constexpr std::uint32_t DEFAULT_LINGER = 3;
constexpr std::uint32_t MAX_TURN_FRAMES = 1023;
constexpr std::int32_t ADMIT_SPREAD = 7;
constexpr std::uint32_t ADMIT_RANGE = 126;

// The record of a people object that visitors go into: not a path, not one
// they walk through.
const ObjectRecord* facility_record(const Catalog& catalog, ObjectType type) {
    // arrive also uses this test to decide whether a tile takes the visitor in, so a type let
    // through here makes visitors vanish into it.
    if (type == VISITOR_TYPE || is_walk_through(type)) return nullptr;
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr || record->category != ObjectCategory::People || record->code == PATH_CODE) return nullptr;
    return record;
}

bool is_path(const Catalog& catalog, ObjectType type) {
    const ObjectRecord* record = catalog.object_type(type);
    return record != nullptr && record->code == PATH_CODE;
}

// Holds a copy of the object, so the fields stay usable after the registry has been changed.
struct CellObject {
    ObjectId id = 0;
    FixedObject object;
};

// The fixed object on a cell, when the registry knows it.
std::optional<CellObject> object_at(const Park& park, Tile tile) {
    const CellSlot& slot = park.cells()[tile.cell_index()];
    if (!slot) return std::nullopt;
    const FixedObject* object = park.object(slot->id);
    if (object == nullptr) return std::nullopt;
    return CellObject{slot->id, *object};
}

std::optional<Tile> neighbour(Tile tile, std::uint8_t facing) {
    // Facing 0 leads to lower y, 1 to higher x, 2 to higher y and 3 to lower x. The path shape
    // bits use the same numbering. A tile off the map comes back as none.
    switch (facing) {
        case 0: return cell_at(tile.y - 1, tile.x);
        case 1: return cell_at(tile.y, tile.x + 1);
        case 2: return cell_at(tile.y + 1, tile.x);
        case 3: return cell_at(tile.y, tile.x - 1);
        default: return std::nullopt;
    }
}

// The facing a turn ends in.
Facing turn_target(std::uint8_t turn) {
    using enum Facing;
    // Indexed by turn code less one: codes 1 to 8 have an entry, and any other code ends facing
    // PlusX.
    static constexpr std::array<Facing, 8> TARGETS = {PlusX, PlusY, MinusX, MinusY, MinusX, PlusY, PlusX, MinusY};
    return turn >= 1 && turn <= 8 ? TARGETS[turn - 1] : PlusX;
}

bool facility_has_entry(const Catalog& catalog, const FixedObject& object) {
    const ObjectRecord* record = facility_record(catalog, object.object_type);
    if (record == nullptr) return false;
    if (const AnimationDef* def = catalog.animation(object.object_type); def != nullptr && def->entry_tile) {
        // An entry tile in the animation settles the matter, and an offset of 0, 0 there means no
        // entry. The record's own offset is asked only when the animation names no entry tile.
        return def->entry_tile->x != 0 || def->entry_tile->y != 0;
    }
    const auto* people = record->body.get<ObjectBody::People>();
    return people != nullptr && vale_formats::people_offset(*people).has_value();
}

// Carries one visitor through one tick: a tick of turning, a stretch of walking, or a choice of
// way at a tile's centre. The methods change a copy of the creature and write it back with
// move_creature, so a path that forgets the write loses the change.
class Walker {
public:
    Walker(SimContext& ctx, VisitorGait gait) : ctx_(ctx), park_(ctx.world.park), gait_(gait) {}

    void walk(ObjectId id) {
        const Creature* found = park_.creature(id);
        if (found == nullptr) return;
        Creature c = *found;
        // Turning comes first because a turning visitor stands still. Otherwise only a progress of
        // exactly PROGRESS_CENTRE leads to a new choice of way; any other value keeps the visitor
        // walking.
        if (c.motion.moving != 0) {
            turn(id, c);
        } else if (c.progress != PROGRESS_CENTRE) {
            walk_off_centre(id, c);
        } else {
            leave_centre(id, c);
        }
    }

private:
    void turn(ObjectId id, Creature c) {
        const std::uint32_t lasted = std::min<std::uint32_t>(c.motion.step + 1u, 255u);
        c.motion.step = static_cast<std::uint8_t>(c.motion.step + 1u);
        // With turn_ticks of 3 the steps count 1, 2 and the third tick ends the turn, leaving the
        // visitor standing in its new facing.
        if (lasted >= gait_.turn_ticks) c.motion = CreatureMotion::standing(turn_target(c.motion.turn()));
        park_.move_creature(id, c);
    }

    // Facings 0 and 3 change tile at the far edge; 1 and 2 changed it on
    // leaving the centre and now walk towards the new tile's centre.
    void walk_off_centre(ObjectId id, Creature c) {
        const std::int32_t s = gait_.step;
        if (c.motion.facing() <= Facing::PlusX) {
            const std::int32_t p = c.progress + s;
            if (p < PROGRESS_MAX) {
                c.progress = static_cast<std::uint8_t>(p);
                park_.move_creature(id, c);
                return;
            }
            c.progress = PROGRESS_CENTRE;
            // At the map's edge the visitor goes back to the centre of its tile. Subtracting from
            // 0 would wrap the unsigned coordinate round to the far side.
            if (c.tile.y == 0) {
                park_.move_creature(id, c);
                return;
            }
            c.tile.y = static_cast<std::uint8_t>(c.tile.y - 1);
        } else {
            const std::int32_t p = c.progress - s;
            if (p > 0) {
                c.progress = static_cast<std::uint8_t>(p);
                park_.move_creature(id, c);
                return;
            }
            c.progress = PROGRESS_CENTRE;
            if (c.tile.x == 0) {
                park_.move_creature(id, c);
                return;
            }
            c.tile.x = static_cast<std::uint8_t>(c.tile.x - 1);
        }
        // The new tile is written before arrive runs, since arrive may remove the creature.
        park_.move_creature(id, c);
        arrive(id, c.tile, c.colour_set);
    }

    void leave_centre(ObjectId id, const Creature& c) {
        const auto cell = object_at(park_, c.tile);
        // The draw is made only on a path with a shape; elsewhere the visitor wanders without it.
        // On such a path 94 in 100 choices follow the path.
        if (cell && is_path(ctx_.catalog, cell->object.object_type) && cell->object.shape != 0 &&
            ctx_.next_random() % 100 < FOLLOW_PATH_PERCENT) {
            follow_path(id, c, cell->object.shape);
            return;
        }
        wander(id, c);
    }

    void follow_path(ObjectId id, const Creature& c, std::uint8_t shape) {
        const std::uint8_t f = std::to_underlying(c.motion.facing());
        // Bit n of the shape tells whether the path goes on towards facing n. For facing 0 and a
        // shape of 0b0011 the path runs ahead and off to side 1.
        const bool ahead = f < 8 && (shape >> f & 1u) != 0;
        std::array<std::uint8_t, 2> sides{};
        std::size_t side_count = 0;
        const std::array<std::uint8_t, 2> beside = f % 2 == 0 ? std::array<std::uint8_t, 2>{3, 1}
                                                              : std::array<std::uint8_t, 2>{0, 2};
        for (std::uint8_t side : beside) {
            if ((shape >> side & 1u) != 0) sides[side_count++] = side;
        }
        // Where the path runs ahead and to both sides, straight on has a chance of 1/2 and each
        // side 1/4. With nothing beside, the visitor goes on without a draw.
        if (ahead && (side_count == 0 || ctx_.next_random() % 2 == 0)) {
            advance(id, c);
            return;
        }
        // Neither ahead nor to a side: the path leads back at most, so the visitor chooses as if
        // off the path.
        if (side_count == 0) {
            wander(id, c);
            return;
        }
        const std::uint8_t side = side_count == 1 || ctx_.next_random() % 2 == 0 ? sides[0] : sides[1];
        start_turn(id, c, side);
    }

    // Off a path, at a dead end or when the visitor ignores the path: mostly
    // straight on, sometimes a turn.
    void wander(ObjectId id, const Creature& c) {
        if (ctx_.next_random() % 3 != 0) {
            advance(id, c);
        } else {
            random_turn(id, c);
        }
    }

    void random_turn(ObjectId id, const Creature& c) {
        const bool even = std::to_underlying(c.motion.facing()) % 2 == 0;
        const bool odd_draw = ctx_.next_random() % 2 != 0;
        // An even facing turns to 1 or 3 and an odd one to 2 or 0, so this is a quarter turn
        // either way and never a reversal.
        const std::uint8_t to = odd_draw ? (even ? 1 : 2) : (even ? 3 : 0);
        start_turn(id, c, to);
    }

    void start_turn(ObjectId id, Creature c, std::uint8_t to) {
        // When no turn code fits the pair of facings, the motion stays as it was and the visitor
        // chooses again next tick.
        if (auto turn_code = direction_after_turn(std::to_underlying(c.motion.facing()), to))
            c.motion = CreatureMotion::turning(*turn_code);
        park_.move_creature(id, c);
    }

    void advance(ObjectId id, Creature c) {
        const std::uint8_t f = std::to_underlying(c.motion.facing());
        const auto target = neighbour(c.tile, f);
        // The map's edge and a closed tile are treated alike: the visitor turns on the spot and
        // tries another way later.
        if (!target) {
            random_turn(id, c);
            return;
        }
        const bool open_land = level_at(park_, *target) == TerrainLevel::Land &&
                               !park_.people_facility_at(*target, ctx_.catalog);
        // may_enter is asked only when the tile is not open land, and it must come last: a true
        // answer may already have reserved a facility for this visitor.
        if (!open_land && !may_enter(c, *target)) {
            random_turn(id, c);
            return;
        }
        const std::int32_t s = gait_.step;
        // Facings 0 and 3 stay on their tile and walk out from the centre. Facings 1 and 2 move to
        // the next tile at once and start one step in from its near edge.
        switch (f) {
            case 0: c.progress = static_cast<std::uint8_t>(std::min<std::int32_t>(PROGRESS_CENTRE + s, PROGRESS_MAX)); break;
            case 3: c.progress = static_cast<std::uint8_t>(std::max<std::int32_t>(PROGRESS_CENTRE - s, 0)); break;
            case 1:
                c.tile = *target;
                c.progress = static_cast<std::uint8_t>(std::min<std::int32_t>(s, PROGRESS_MAX));
                break;
            default:
                c.tile = *target;
                c.progress = static_cast<std::uint8_t>(std::max<std::int32_t>(PROGRESS_MAX - s, 0));
                break;
        }
        park_.move_creature(id, c);
        // Only these two facings have changed tile already; for the others walk_off_centre calls
        // arrive when they cross over.
        if (f == 1 || f == 2) arrive(id, c.tile, c.colour_set);
    }

    // Water or a facility ahead: paths and walk-through pieces are open; a free
    // facility is open only from its entry tile, and the visitor reserves it.
    bool may_enter(const Creature& c, Tile target) {
        const auto cell = object_at(park_, target);
        if (!cell) return false;
        const ObjectType type = cell->object.object_type;
        if (is_walk_through(type) || is_path(ctx_.catalog, type)) return true;
        // A reservation changes the phase, so a second visitor at the same entry is turned away
        // until the visit is over.
        if (cell->object.use.phase != USE_FREE) return false;
        if (!facility_has_entry(ctx_.catalog, cell->object)) return false;
        // Coming from any tile but the entry tile, the visitor finds the facility closed, even
        // when it is free.
        if (object_entry_tile(ctx_.catalog, cell->object) != c.tile) return false;
        // Phase 0 marks the facility as reserved. The visitor may still need several ticks to
        // reach it, and arrive starts the visit only from this phase.
        park_.set_object_use(cell->id, ObjectUse{0, c.colour_set.value_or(0), 0});
        return true;
    }

    // Stepping onto a facility's tile takes the visitor off the map; the
    // facility it reserved starts its visit.
    void arrive(ObjectId id, Tile tile, std::optional<std::uint8_t> colour_set) {
        const auto cell = object_at(park_, tile);
        if (!cell || facility_record(ctx_.catalog, cell->object.object_type) == nullptr) return;
        // From here the creature is gone from the park, so the rest relies on the tile and colour
        // set that were passed by value. The vitals go too, so that no entry is left for an id
        // without a creature.
        park_.remove_creature(id);
        ctx_.world.object_vitals.erase(id);
        ctx_.push(ev::Removed{id, VISITOR_TYPE, RemovalCause::Sim});
        // The visitor has been taken in either way, but a facility that is not in the reserved
        // phase starts no visit for it.
        if (cell->object.use.phase != 0) return;
        // The colour set is kept in the use record because the creature no longer exists; let_out
        // gives it to the visitor that comes out.
        park_.set_object_use(cell->id, ObjectUse{1, colour_set.value_or(0), 0});
        if (cell->object.object_type == SPECIAL_TYPE) {
            ctx_.push(ev::FacilitySound{FACILITY_ENTRY_SOUND, SPECIAL_TYPE});
        }
    }

    SimContext& ctx_;
    Park& park_;
    VisitorGait gait_;
};

// The visitor of a finished visit steps out at the facility's exit, facing
// away from the footprint, with the colour set it went in with.
void let_out(SimContext& ctx, const FixedObject& facility, std::uint8_t colour_set) {
    const auto offset = facility_exit_offset(ctx.catalog, facility.object_type);
    if (!offset) return;
    std::int32_t side = facility.size;
    if (const ObjectRecord* record = ctx.catalog.object_type(facility.object_type)) {
        if (const auto* people = record->body.get<ObjectBody::People>()) side = people->people_bytes[0];
    }
    // The footprint reaches from the facility's tile towards higher x and lower y. For a side of 2
    // the tiles just outside are therefore at dx -1 or 2 and at dy 1 or -2, which is what the
    // cases below compare.
    side = std::max(side, 1);
    const std::int32_t s = visitor_gait(ctx.catalog).step;
    Facing facing = Facing::MinusY;
    std::int32_t progress = PROGRESS_CENTRE;
    if (offset->dx == -1) {
        facing = Facing::MinusX;
    } else if (offset->dx == side) {
        facing = Facing::PlusX;
        // PlusX and PlusY start one step in from the near edge, just as advance starts a visitor
        // on a new tile in those facings. The other two start at the centre and choose their way
        // on the next walk.
        progress = s;
    } else if (offset->dy == 1) {
        facing = Facing::PlusY;
        progress = PROGRESS_MAX - s;
    } else if (offset->dy == -side) {
        facing = Facing::MinusY;
    } else {
        // An offset that does not touch a side of the footprint lets no visitor out.
        return;
    }
    const auto exit = cell_at(facility.tile.y + offset->dy, facility.tile.x + offset->dx);
    if (!exit) return;
    const auto id = spawn_creature(ctx, VISITOR_TYPE, *exit, Attract::No);
    if (!id) return;
    Park& park = ctx.world.park;
    Creature visitor = *park.creature(*id);
    visitor.colour_set = colour_set;
    visitor.motion = CreatureMotion::standing(facing);
    visitor.progress = static_cast<std::uint8_t>(progress);
    park.move_creature(*id, visitor);
}

std::uint32_t frames_of(const std::optional<vale_formats::FrameList>& frames) {
    if (!frames) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(vale_formats::frame_count(*frames), std::numeric_limits<std::uint32_t>::max()));
}

// What covers a visitor's tile decides whether litter may fall there: nothing
// to replace, something to replace, or no litter at all.
struct LitterSpot {
    bool allowed = true;
    std::optional<ObjectId> replaced;
};

LitterSpot litter_spot(const SimContext& ctx, Tile tile) {
    const auto cell = object_at(ctx.world.park, tile);
    // An uncovered tile takes litter with nothing to replace.
    if (!cell) return {};
    const ObjectType type = cell->object.object_type;
    if (type == PATH_PIECE_TYPE) return {true, cell->id};
    const ObjectRecord* record = ctx.catalog.object_type(type);
    if (type == VISITOR_TYPE || record == nullptr || kind_of(*record) != ObjectKind::Plant) return {false, {}};
    // Litter replaces shrubs, flowers and trees without a spawn_type; a tree that has one keeps
    // its tile.
    if (record->category == ObjectCategory::Tree) {
        const auto* plant = record->body.plant_part();
        if (plant != nullptr && plant->spawn_type != 0) return {false, {}};
    }
    return {true, cell->id};
}

// Per thousand: how surely the bins around keep the tile clean.
std::int64_t bin_protection(const std::vector<Tile>& bins, Tile tile) {
    std::int64_t sum = 0;
    for (Tile bin : bins) {
        if (sum >= BIN_CERTAIN) break;
        const std::int64_t dx = std::int64_t{bin.x} - tile.x;
        const std::int64_t dy = std::int64_t{bin.y} - tile.y;
        const std::int64_t d2 = dx * dx + dy * dy;
        // Handling near bins first also keeps a bin on the very same tile, at distance 0, away
        // from the division below.
        if (d2 < BIN_SURE_DISTANCE2) {
            sum = BIN_CERTAIN;
        } else if (d2 <= BIN_REACH_DISTANCE2) {
            // Shares add up: a bin 10 tiles off in both x and y has a squared distance of 200 and
            // gives 320, and two of them give 640.
            sum += BIN_WEIGHT / d2;
        }
    }
    return sum;
}

}  // namespace

VisitorGait visitor_gait(const Catalog& catalog) {
    VisitorGait gait;
    const AnimationDef* def = catalog.animation(VISITOR_TYPE);
    if (def == nullptr) return gait;
    std::uint32_t step = DEFAULT_STEP;
    // A speed of 0 becomes 1 so that visitors cannot stand still for good, and large speeds stop
    // at PROGRESS_MAX. Values from 2^31 up are ignored in favour of the default step.
    if (def->speed && *def->speed < (1u << 31)) step = *def->speed == 0 ? 1 : std::min<std::uint32_t>(*def->speed, PROGRESS_MAX);
    gait.step = static_cast<std::uint8_t>(step);
    if (def->turn_frames) {
        const std::size_t frames = vale_formats::frame_count(*def->turn_frames);
        // A turn takes a quarter of the frame count in ticks, at least 1: 10 frames give 2 ticks.
        // The quarter of 1023 is 255, the largest value the field holds, so longer lists get 255
        // as well.
        gait.turn_ticks = frames > MAX_TURN_FRAMES ? 255 : static_cast<std::uint8_t>(std::max<std::size_t>(frames / 4, 1));
    }
    return gait;
}

std::optional<ExitOffset> facility_exit_offset(const Catalog& catalog, ObjectType type) {
    // The exit is looked for in the animation's exit tile, then its entry tile, then the record's
    // offset. An entry tile of 0, 0 ends the search with no exit and does not fall through to the
    // record.
    if (const AnimationDef* def = catalog.animation(type)) {
        if (def->exit_tile) return ExitOffset{def->exit_tile->x, def->exit_tile->y};
        if (def->entry_tile) {
            if (def->entry_tile->x == 0 && def->entry_tile->y == 0) return std::nullopt;
            return ExitOffset{def->entry_tile->x, def->entry_tile->y};
        }
    }
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr) return std::nullopt;
    const auto* people = record->body.get<ObjectBody::People>();
    if (people == nullptr) return std::nullopt;
    const auto offset = vale_formats::people_offset(*people);
    if (!offset) return std::nullopt;
    return ExitOffset{offset->first, offset->second};
}

void walk_visitors(SimContext& ctx) {
    Walker walker(ctx, visitor_gait(ctx.catalog));
    // Walks over a snapshot of ids, since arriving visitors are removed on the way; Walker::walk
    // skips an id that no longer has a creature.
    walk_snapshot(ctx.world.park, VISITOR_TYPE, WalkIds::All, [&](ObjectId id) { walker.walk(id); });
}

void admit_visitor(SimContext& ctx) {
    Park& park = ctx.world.park;
    // Only types that stand in the park and have a nonzero people_bytes[1] qualify. When none
    // does, the visitor gets a tile drawn over the map.
    const auto drawing = random_type_walk(ctx, [&](ObjectType type) {
        if (type == VISITOR_TYPE) return false;
        const ObjectRecord* record = ctx.catalog.object_type(type);
        if (record == nullptr) return false;
        const auto* people = record->body.get<ObjectBody::People>();
        return people != nullptr && people->people_bytes[1] != 0 && park.population_of(type) > 0;
    });
    std::optional<Tile> tile;
    if (drawing) {
        const std::vector<ObjectId> ids = collect_ids(park.ids_of_type(*drawing));
        if (!ids.empty()) {
            const ObjectId id = ids[ctx.next_random() % ids.size()];
            if (const FixedObject* object = park.object(id)) {
                const auto near = [&](std::uint8_t centre) {
                    // Adds -3 to 3 to the coordinate and then holds it on the map, so near an edge
                    // the outermost tiles come up more often.
                    const std::int32_t value = centre - 3 + ctx.next_random() % ADMIT_SPREAD;
                    return static_cast<std::uint8_t>(std::clamp<std::int32_t>(value, 0, MAP_SIZE - 1));
                };
                const std::uint8_t x = near(object->tile.x);
                const std::uint8_t y = near(object->tile.y);
                // The corner 0, 0 is not accepted and leads to the map-wide draw below.
                if (x != 0 || y != 0) tile = Tile{y, x};
            }
        }
    }
    if (!tile) {
        // Both coordinates fall between 1 and 126, so row 0 and column 0 are left out.
        const auto x = static_cast<std::uint8_t>(ctx.next_random() % ADMIT_RANGE + 1);
        const auto y = static_cast<std::uint8_t>(ctx.next_random() % ADMIT_RANGE + 1);
        tile = Tile{y, x};
    }
    // An unsuitable tile ends the attempt without a second draw, so some offers bring no visitor.
    if (level_at(park, *tile) != TerrainLevel::Land) return;
    if (park.people_facility_at(*tile, ctx.catalog)) return;
    spawn_creature(ctx, VISITOR_TYPE, *tile, Attract::Yes);
}

// Advances each visit to a facility of this type by one tick. Phase 1 plays the toward frames,
// phase 2 repeats the loop frames and phase 3 plays the away frames, with use.value counting ticks
// within the phase. A phase without frames is skipped on the way in, and with neither loop nor
// away frames the visit ends straight after phase 1.
void serve_facility(SimContext& ctx, ObjectType type) {
    const AnimationDef* def = ctx.catalog.animation(type);
    const std::uint32_t toward = def != nullptr ? frames_of(def->toward_frames) : 0;
    const std::uint32_t loop = def != nullptr ? frames_of(def->loop_frames) : 0;
    const std::uint32_t away = def != nullptr ? frames_of(def->away_frames) : 0;
    const std::uint32_t linger = def != nullptr && def->llinger ? *def->llinger : DEFAULT_LINGER;
    Park& park = ctx.world.park;
    for (ObjectId id : collect_ids(park.ids_of_type(type))) {
        const FixedObject* found = park.object(id);
        if (found == nullptr) continue;
        // Copied because the use record is changed and a visitor spawned while the facility's data
        // is still needed.
        const FixedObject facility = *found;
        ObjectUse use = facility.use;
        const std::uint32_t next = std::min<std::uint32_t>(use.value + 1u, 255u);
        bool ends = false;
        switch (use.phase) {
            case 1:
                // With 4 toward frames the value goes 1, 2, 3 and the fourth tick moves on to the
                // next phase.
                if (next < toward) {
                    use.value = static_cast<std::uint8_t>(next);
                } else if (loop > 0) {
                    use = ObjectUse{2, use.colour_set, 0};
                } else if (away > 0) {
                    use = ObjectUse{3, use.colour_set, 0};
                } else {
                    ends = true;
                }
                break;
            case 2:
                if (next < loop) {
                    // At the end of a loop a linger of 3 lets the visitor leave with one chance in
                    // three, given away frames to play; a linger of 0 lets it leave at once
                    // without a draw.
                    use.value = static_cast<std::uint8_t>(next);
                } else if (away == 0 || (linger != 0 && ctx.next_random() % linger != 0)) {
                    use.value = 0;
                } else {
                    use = ObjectUse{3, use.colour_set, 0};
                }
                break;
            case 3:
                if (next < away) {
                    use.value = static_cast<std::uint8_t>(next);
                } else {
                    ends = true;
                }
                break;
            // A free or merely reserved facility has no visit to advance.
            default: continue;
        }
        if (!ends) {
            park.set_object_use(id, use);
            continue;
        }
        // The facility is freed before the visitor is let out, and it stays free even when let_out
        // finds no place for the visitor.
        park.set_object_use(id, ObjectUse{});
        let_out(ctx, facility, use.colour_set);
    }
}

std::map<ObjectId, std::uint32_t> age_visitors(std::span<const ObjectId> visitors,
                                               const std::map<ObjectId, std::uint32_t>& ages) {
    // Built anew from the visitors present, so the ages of those who have left drop out. A new
    // visitor starts at 1, and an age at the top of its range stays there instead of wrapping to
    // 0.
    std::map<ObjectId, std::uint32_t> aged;
    for (ObjectId id : visitors) {
        const auto old = ages.find(id);
        aged[id] = old == ages.end() ? 1 : old->second == std::numeric_limits<std::uint32_t>::max() ? old->second
                                                                                                    : old->second + 1;
    }
    return aged;
}

void drop_litter(SimContext& ctx, std::span<const ObjectId> visitors) {
    Park& park = ctx.world.park;
    std::vector<Tile> bins;
    for (ObjectId id : collect_ids(park.ids_of_type(BIN_TYPE))) {
        if (const FixedObject* bin = park.object(id)) bins.push_back(bin->tile);
    }
    for (ObjectId id : visitors) {
        // Drawn for every visitor in the list before anything else is checked; 20 draws in 1000
        // pass, since 0 counts as well.
        if (ctx.next_random() % 1000 > LITTER_PER_THOUSAND) continue;
        const Creature* visitor = park.creature(id);
        if (visitor == nullptr) continue;
        const Tile tile = visitor->tile;
        const LitterSpot spot = litter_spot(ctx, tile);
        if (!spot.allowed) continue;
        const std::int64_t roll = ctx.next_random() % 1000;
        // A protection of 320 keeps the tile clean in 320 rolls out of 1000; at 1000 or more no
        // roll gets through.
        if (roll < bin_protection(bins, tile)) continue;
        if (spot.replaced) remove_object(ctx, *spot.replaced, RemovalCause::Sim);
        place_object(ctx, LITTER_TYPE, tile, Attract::Yes);
    }
}

void visit_litter(SimContext& ctx) {
    if (ctx.catalog.records.size() < LITTER_TYPE) return;
    const ObjectRecord& record = *ctx.catalog.object_type(LITTER_TYPE);
    for (ObjectId id : collect_ids(ctx.world.park.ids_of_type(LITTER_TYPE))) {
        auto vitals = ctx.world.object_vitals.find(id);
        if (vitals == ctx.world.object_vitals.end()) continue;
        // Litter gains health by its growth step. The sum is made in 32 bits and held at 255 and
        // at the type's maximum, so it cannot wrap in the 8-bit field.
        const std::uint32_t grown = std::min<std::uint32_t>(vitals->second.health + record.growth_step, 255u);
        vitals->second.health = static_cast<std::uint8_t>(std::min<std::uint32_t>(grown, record.max_health));
    }
}

std::string Visitors::fmt() const {
    std::string text = "Visitors { ages: {";
    const char* separator = "";
    for (const auto& [id, age] : ages) {
        text += fmt::format("{}{}: {}", separator, object_id_text(id), age);
        separator = ", ";
    }
    return text + "} }";
}

void Visitors::visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) {
    if (phase == VisitPhase::Tend && type == LITTER_TYPE) visit_litter(ctx);
}

void Visitors::period_step(SimContext& ctx, PeriodPhase phase) {
    if (phase != PeriodPhase::BeforeArrival) return;
    // Visitors who come or go while the litter falls are aged next period.
    const std::vector<ObjectId> visitors = collect_ids(ctx.world.park.ids_of_type(VISITOR_TYPE));
    // Ageing and littering share one list taken beforehand, so both see the same visitors.
    ages = age_visitors(visitors, ages);
    drop_litter(ctx, visitors);
}

bool Visitors::offer_arrival(SimContext& ctx, ObjectType type) {
    if (type != VISITOR_TYPE) return false;
    admit_visitor(ctx);
    // True tells the caller that the arrival was dealt with, even when admit_visitor found no
    // suitable tile.
    return true;
}

void Visitors::tick_type(SimContext& ctx, ObjectType type) {
    const ObjectRecord* record = facility_record(ctx.catalog, type);
    if (record == nullptr) return;
    // Facilities with other codes are not advanced from here.
    if (std::find(std::begin(SERVED_CODES), std::end(SERVED_CODES), record->code) == std::end(SERVED_CODES)) return;
    serve_facility(ctx, type);
}

void Visitors::tick(SimContext& ctx) { walk_visitors(ctx); }

void Visitors::save_park(std::vector<std::uint8_t>& out) const {
    write_count(out, ages.size());
    for (const auto& [id, age] : ages) {
        write_u32(out, id);
        write_u32(out, age);
    }
}

LoadResult Visitors::load_park(ByteCursor& in) {
    constexpr std::uint32_t ENTRY_SIZE = 8;
    auto count = read_count(in, ENTRY_SIZE);
    if (!count) return std::unexpected(count.error());
    // Entries go into a separate map that replaces ages at the very end, so a failed load leaves
    // the old ages untouched, though the cursor has moved on.
    std::map<ObjectId, std::uint32_t> read;
    std::optional<ObjectId> previous;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto id = read_u32(in);
        if (!id) return std::unexpected(id.error());
        // Ids must rise strictly, as save_park writes them from a sorted map; this refuses
        // duplicates too. It also makes the end of the map the right place for each insertion
        // below.
        if (previous && *id <= *previous) return std::unexpected(std::string("visitor ages out of order"));
        auto age = read_u32(in);
        if (!age) return std::unexpected(age.error());
        read.emplace_hint(read.end(), *id, *age);
        previous = *id;
    }
    ages = std::move(read);
    return {};
}

std::unique_ptr<Subsystem> Visitors::clone_box() const { return std::make_unique<Visitors>(*this); }

}  // namespace vale_sim
