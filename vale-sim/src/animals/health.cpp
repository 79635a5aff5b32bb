// Health changes of animals and of what they bite; a death goes through the
// world's kill operation.

#include <algorithm>
#include <cstdint>

#include "placement.hpp"
#include "subsystems/animals.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

namespace {

constexpr std::uint8_t TALLY_HUNGER = 4;

// The type of a creature or fixed object.
std::optional<ObjectType> type_of(const Park& park, ObjectId id) {
    if (const Creature* creature = park.creature(id)) return creature->object_type;
    if (const FixedObject* object = park.object(id)) return object->object_type;
    return std::nullopt;
}

}  // namespace

// A missing entry and a health of zero both read as 0, so the result alone can't tell them apart.
std::uint8_t creature_health(const SimContext& ctx, ObjectId id) {
    const auto vitals = ctx.world.object_vitals.find(id);
    return vitals == ctx.world.object_vitals.end() ? 0 : vitals->second.health;
}

// Returns true only while the object is still alive afterwards. An unknown id, an id without
// vitals and a death all give false, and only the death goes through kill_object.
bool change_health(SimContext& ctx, ObjectId id, std::int32_t delta, RemovalCause cause) {
    const auto type = type_of(ctx.world.park, id);
    if (!type) return false;
    const ObjectRecord* record = ctx.catalog.object_type(*type);
    // A type without a catalog record gets a maximum of 0, so any change to it ends in death.
    const std::int64_t max = record != nullptr ? record->max_health : 0;
    auto vitals = ctx.world.object_vitals.find(id);
    if (vitals == ctx.world.object_vitals.end()) return false;
    const std::int64_t health = std::clamp<std::int64_t>(std::int64_t{vitals->second.health} + delta, 0, max);
    vitals->second.health = static_cast<std::uint8_t>(health);
    if (health > 0) return true;
    kill_object(ctx, id, cause);
    return false;
}

bool take_bite(SimContext& ctx, ObjectId id, std::int32_t amount, std::uint8_t slot, RemovalCause cause) {
    // The bite is tallied before the health change, because the type is looked up by id and the
    // change may kill the object. The full amount counts even if the victim had less health left.
    if (const auto type = type_of(ctx.world.park, id))
        add_to_tally(ctx.world.tallies, ctx.catalog, *type, slot, static_cast<std::uint32_t>(std::max(amount, 0)));
    return change_health(ctx, id, -amount, cause);
}

void apply_health_effect(SimContext& ctx, const AnimalProfile& profile, ObjectId id, std::int32_t eaten) {
    const auto need = static_cast<std::int32_t>(profile.food_need);
    if (need == 0) return;
    const auto step = static_cast<std::int32_t>(profile.growth_step);
    // Eating half the need breaks even. With a need of 10 and a step of 4, eating 0 gives -4, 5
    // gives 0 and 10 gives +4. Division truncates toward zero, so eating 4 gives -8 / 10, which is
    // 0.
    const std::int32_t delta = (2 * eaten - need) * step / need;
    if (delta < 0)
        add_to_tally(ctx.world.tallies, ctx.catalog, profile.object_type, TALLY_HUNGER, static_cast<std::uint32_t>(-delta));
    change_health(ctx, id, delta, RemovalCause::Died);
}

}  // namespace vale_sim
