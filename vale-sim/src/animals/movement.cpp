// Every tick every animal walks, turns or leaves the park; once a period
// wildlife may appear on deep water in the part of the park being watched.

#include <cstdint>
#include <optional>
#include <vector>

#include "placement.hpp"
#include "subsystems/animals.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/grid.hpp"
#include "vale_sim/world.hpp"
#include "walk.hpp"

namespace vale_sim {

namespace {

constexpr std::uint16_t WILDLIFE = 11;
constexpr std::int64_t TILE_WIDTH = 80;
constexpr std::int64_t TILE_HEIGHT = 42;

// The facing a turn code ends in; an unknown code ends facing 1.
Facing facing_after(std::uint8_t code) {
    switch (code) {
        case 1: return Facing::PlusX;
        case 2: return Facing::PlusY;
        case 3: return Facing::MinusX;
        case 4: return Facing::MinusY;
        case 5: return Facing::MinusX;
        case 6: return Facing::PlusY;
        case 7: return Facing::PlusX;
        case 8: return Facing::MinusY;
        default: return Facing::PlusX;
    }
}

void start_turn(Creature& animal, std::uint8_t from, std::uint8_t to) {
    // A pair of facings without a turn code falls back to code 0, which facing_after ends in
    // facing 1.
    animal.motion = CreatureMotion::turning(direction_after_turn(from, to).value_or(0));
    // Turns are made at the tile centre, so once the turn is over the animal is at the point where
    // move_animals makes its next choice.
    animal.progress = PROGRESS_CENTRE;
}

void start_turn_code(Creature& animal, std::uint8_t code) {
    animal.motion = CreatureMotion::turning(code);
    animal.progress = PROGRESS_CENTRE;
}

std::uint8_t wrap_coordinate(std::int64_t value) {
    // The remainder of a negative number is negative in C++, so the size is added before the
    // second remainder. This way -1 becomes MAP_SIZE - 1.
    return static_cast<std::uint8_t>(((value % MAP_SIZE) + MAP_SIZE) % MAP_SIZE);
}

// One tile-centre step ahead in the facing. Facings 0 and 3 stay on the tile
// until the far edge; 1 and 2 enter the next tile at once. A speed of 24
// reaches the far edge in one tick and takes the new tile at its centre.
void step_ahead(Creature& animal, std::uint8_t facing, std::int64_t speed, bool wrap) {
    const std::int64_t y = animal.tile.y;
    const std::int64_t x = animal.tile.x;
    auto coordinate = [&](std::int64_t value) {
        // Without wrapping the value is only narrowed, so the caller must have checked with
        // can_step that the next tile is on the map.
        return wrap ? wrap_coordinate(value) : static_cast<std::uint8_t>(value);
    };
    switch (facing) {
        case 0:
            animal.progress = static_cast<std::uint8_t>(PROGRESS_CENTRE + speed);
            if (PROGRESS_CENTRE + speed > 47) {
                animal.tile.y = coordinate(y - 1);
                animal.progress = PROGRESS_CENTRE;
            }
            break;
        case 1:
            // The tile changes now while progress starts at the near edge. With a centre of 24 and
            // a speed of 6, progress goes 6, 12, 18, 24 and the animal has arrived. Facing 2 does
            // the same downwards from PROGRESS_MAX. Both rely on the speed landing exactly on the
            // centre.
            animal.tile.x = coordinate(x + 1);
            animal.progress = static_cast<std::uint8_t>(speed);
            break;
        case 2:
            animal.tile.y = coordinate(y + 1);
            animal.progress = static_cast<std::uint8_t>(PROGRESS_MAX - speed);
            break;
        default:
            if (PROGRESS_CENTRE - speed <= 0) {
                animal.tile.x = coordinate(x - 1);
                animal.progress = PROGRESS_CENTRE;
            } else {
                animal.progress = static_cast<std::uint8_t>(PROGRESS_CENTRE - speed);
            }
            break;
    }
}

// A plain quarter turn to a side: the plus side of facings 0 to 3 is
// 1, 2, 1, 2 and the minus side 3, 0, 3, 0.
std::uint8_t side_facing(std::uint8_t facing, bool plus) {
    // Plus means the side where the crossing coordinate grows: x for facings 0 and 2, y for
    // facings 1 and 3. move_animals depends on this when it compares a target's coordinate with
    // the animal's own.
    static constexpr std::uint8_t PLUS[4] = {1, 2, 1, 2};
    static constexpr std::uint8_t MINUS[4] = {3, 0, 3, 0};
    return plus ? PLUS[facing & 3] : MINUS[facing & 3];
}

}  // namespace

// Only answers whether the step is allowed and moves nothing. Off the map there is no tile in the
// result; a blocked step still names its tile, and an allowed one always does, so callers may read
// the tile once the first value is true.
std::pair<bool, std::optional<Tile>> can_step(const Catalog& catalog, const World& world, std::uint8_t terrain_mask,
                                              Tile from, std::uint8_t facing) {
    std::int64_t ny = from.y;
    std::int64_t nx = from.x;
    switch (facing) {
        case 0: --ny; break;
        case 1: ++nx; break;
        case 2: ++ny; break;
        default: --nx; break;
    }
    const auto cell = cell_at(ny, nx);
    if (!cell) return {false, std::nullopt};
    const Tile next = *cell;
    const Park& park = world.park;
    if ((level_mask(park, next) & terrain_mask) == 0) return {false, next};
    if (level_at(park, next) != TerrainLevel::Land) {
        // Bridges carry paths over water, and water animals do not swim through them.
        const CellSlot& slot = park.cells()[next.cell_index()];
        if (slot) {
            const ObjectRecord* record = catalog.object_type(slot->object_type);
            if (record != nullptr && record->code == PATH_CODE) return {false, next};
        }
    }
    if (park.people_facility_at(next, catalog)) return {false, next};
    return {true, next};
}

// Each animal does one thing per tick: it goes on turning, goes on crossing between centres, or,
// standing at a centre, chooses what to do next. The work is done on a copy, which move_creature
// writes back at the end, so a branch that removes the animal must return before that.
void move_animals(SimContext& ctx, const AnimalProfile& profile, const std::map<ObjectId, Tile>& targets) {
    const std::int64_t speed = profile.speed;
    walk_snapshot(ctx.world.park, profile.object_type, WalkIds::Living, [&](ObjectId id) {
        const Creature* current = ctx.world.park.creature(id);
        if (current == nullptr) return;
        Creature animal = *current;
        const std::int64_t y = animal.tile.y;
        const std::int64_t x = animal.tile.x;

        if (animal.motion.moving == 1) {
            // The count saturates, since wrapping back to 0 would start a long turn over again.
            animal.motion.step = vale_base::sat_add(animal.motion.step, std::uint8_t{1});
            if (animal.motion.step >= profile.turn_ticks) {
                // A standing animal counts no turn ticks; a saved park holds
                // nothing else for it.
                animal.motion = CreatureMotion::standing(facing_after(animal.motion.turn()));
            }
        } else if (animal.progress != PROGRESS_CENTRE) {
            // Progress counts up for facings 0 and 1 and down for 2 and 3, matching the values
            // step_ahead leaves behind.
            const bool forward = animal.motion.facing() <= Facing::PlusX;
            const std::int64_t p = forward ? animal.progress + speed : animal.progress - speed;
            // Only facing 0 is meant to pass this edge, as facing 1 stops at the centre first. On
            // row 0 a predator comes back in on the last row, while other animals stay on the row
            // and are set back to its centre.
            if (p > 47) {
                if (y > 0)
                    animal.tile.y = static_cast<std::uint8_t>(y - 1);
                else if (profile.predator)
                    animal.tile.y = MAP_SIZE - 1;
                animal.progress = PROGRESS_CENTRE;
            } else if (p <= 0) {
                // The mirror case for facing 3, with column 0 as the border.
                if (x > 0)
                    animal.tile.x = static_cast<std::uint8_t>(x - 1);
                else if (profile.predator)
                    animal.tile.x = MAP_SIZE - 1;
                animal.progress = PROGRESS_CENTRE;
            } else {
                animal.progress = static_cast<std::uint8_t>(p);
            }
        } else {
            // One draw serves all kinds of animal: a 0, one time in three, makes wildlife vanish
            // and the others turn.
            const std::uint32_t k = ctx.next_random() % 3;
            const std::uint8_t facing = std::to_underlying(animal.motion.facing());
            if (profile.wildlife) {
                const Park& park = ctx.world.park;
                const std::uint32_t cell = animal.tile.cell_index();
                const bool deep = cell < park.tiles.size() && park.tiles[cell].level == TerrainLevel::Deep;
                // Wildlife lasts only on empty deep water and while facing 0 or 3. A blocked one
                // facing 0 turns to 1 or 3, and if it ends at 1 it is removed at its next choice.
                if (k == 0 || !deep || park.cells()[cell].has_value() || facing == 1 || facing == 2) {
                    // Wildlife only passes through: it swims off and is gone.
                    ctx.world.park.remove_creature(id);
                    ctx.world.object_vitals.erase(id);
                    // The type comes from the copy, because the creature itself has already been
                    // removed from the park.
                    ctx.push(ev::Removed{id, animal.object_type, RemovalCause::Sim});
                    return;
                }
                const auto [allowed, next] = can_step(ctx.catalog, ctx.world, profile.terrain_mask, animal.tile, facing);
                // The mask alone might admit land, so the level is tested as well.
                if (allowed && level_at(park, *next) != TerrainLevel::Land) {
                    step_ahead(animal, facing, speed, false);
                } else {
                    const bool first_side = ctx.next_random() % 100 < 50;
                    if (facing == 0)
                        start_turn(animal, 0, first_side ? 1 : 3);
                    else
                        start_turn(animal, 3, first_side ? 2 : 0);
                }
            } else if (profile.predator) {
                if (k == 0) {
                    // The turns swap facings in pairs. Facing 0 takes code 5 and ends at 3, and
                    // facing 3 takes code 4 back to 0; likewise 1 and 2 trade places.
                    static constexpr std::uint8_t TURN[4] = {5, 2, 7, 4};
                    start_turn_code(animal, TURN[facing & 3]);
                } else {
                    // No can_step here: predators cross any terrain or object and wrap round the
                    // map's borders.
                    step_ahead(animal, facing, speed, true);
                }
            } else {
                // A k of 0 forces a turn even when the way ahead is free, and then can_step isn't
                // run.
                const bool allowed =
                    k != 0 && can_step(ctx.catalog, ctx.world, profile.terrain_mask, animal.tile, facing).first;
                if (allowed) {
                    step_ahead(animal, facing, speed, false);
                } else {
                    bool plus = false;
                    bool chosen = false;
                    // Looked up only here, the one place that needs it.
                    const auto target_entry = targets.find(id);
                    const std::optional<Tile> target =
                        target_entry == targets.end() ? std::nullopt : std::optional<Tile>(target_entry->second);
                    if (target) {
                        // Nine times in ten the turn goes toward the target. In the tenth case
                        // chosen stays false and the side is drawn at random below, as for an
                        // animal without a target.
                        if (ctx.next_random() % 100 > 9) {
                            // A quarter turn leads onto the other axis, so that axis is compared.
                            // Facing 0 at x 10 with a target at x 14 gives plus, hence facing 1
                            // and growing x. If the two are already level, a coin toss decides.
                            const std::int64_t wanted = facing == 0 || facing == 2 ? target->x : target->y;
                            const std::int64_t here = facing == 0 || facing == 2 ? x : y;
                            if (wanted != here)
                                plus = wanted > here;
                            else
                                plus = ctx.next_random() % 2 == 0;
                            chosen = true;
                        }
                    }
                    if (!chosen) plus = ctx.next_random() % 100 < 50;
                    start_turn(animal, facing, side_facing(facing, plus));
                }
            }
        }
        ctx.world.park.move_creature(id, animal);
    });
}

std::vector<ObjectType> wildlife_types(const Catalog& catalog) {
    std::vector<ObjectType> types;
    for (std::uint16_t type : catalog.types) {
        const ObjectRecord* record = catalog.object_type(type);
        if (record != nullptr && record->code == WILDLIFE) types.push_back(type);
    }
    return types;
}

// Makes one to three tries and does nothing without a viewport or wildlife types. A try that
// misses deep water is spent, not repeated, so little water in view means few arrivals.
void spawn_wildlife(SimContext& ctx) {
    if (!ctx.world.viewport) return;
    const Viewport view = *ctx.world.viewport;
    const std::vector<ObjectType> list = wildlife_types(ctx.catalog);
    if (list.empty()) return;
    const std::uint32_t tries = ctx.next_random() % 3 + 1;
    for (std::uint32_t i = 0; i < tries; ++i) {
        // An empty view dimension gives 0 instead of a remainder by zero, and uses up no random
        // number.
        const std::int64_t px = view.width > 0 ? ctx.next_random() % view.width : 0;
        const std::int64_t py = view.height > 0 ? ctx.next_random() % view.height : 0;
        // The screen point back to a tile of the diamond grid, in 16.16 fixed point.
        const std::int64_t l = px * 65536 / TILE_WIDTH;
        const std::int64_t g = py * 65536 / TILE_HEIGHT;
        // Adding 32768 rounds to the nearest tile. For px 80 and py 0, l is 65536 and g is 0, so x
        // grows by 1 and y changes by floor(-0.5), which is -1. Truncating division would give 0
        // there, hence floor_div.
        const std::int64_t x = std::int64_t{view.x} + ((l + g + 32768) >> 16);
        const std::int64_t y = std::int64_t{view.y} + vale_base::floor_div<std::int64_t>(g - l + 32768, 65536);
        const auto tile = cell_at(y, x);
        if (!tile || level_at(ctx.world.park, *tile) != TerrainLevel::Deep) continue;
        const ObjectType type = list[ctx.next_random() % list.size()];
        spawn_creature(ctx, type, *tile, Attract::Yes);
    }
}

}  // namespace vale_sim
