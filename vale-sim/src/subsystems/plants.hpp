#pragma once
// Trees, shrubs and flowers: their health, growth, sowing and death. The
// subsystem keeps no state: every plant lives in the world's registry and
// vitals.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;
class Park;

class Plants : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "plants"; }
    void visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) override;
    void period_step(SimContext& ctx, PeriodPhase phase) override;
    std::unique_ptr<Subsystem> clone_box() const override;
};

// The zone bit (4, 2 or 1) of a park climate that a type's climate mask is
// tested against.
std::uint8_t climate_zone_bit(std::uint8_t climate);

// Whether the type is the last stage of a tree's growth chain.
bool is_full_grown_tree(const Catalog& catalog, ObjectType type);

// The steps of the period; each walks the living plants of one type in
// ascending id order, reaching plants placed during the walk.
void tend_plants(SimContext& ctx, ObjectType type);
void plant_health_step(SimContext& ctx, ObjectType type, ObjectId id);
void spread_kind4_plants(SimContext& ctx, ObjectType type);
void mature_plants(SimContext& ctx, ObjectType type, ObjectType next);
void seed_plants(SimContext& ctx, ObjectType type, ObjectType seedling, std::uint32_t month);
// One sowing attempt within `radius` tiles of the parent plant.
void place_seedling(SimContext& ctx, Tile parent, std::int32_t radius, ObjectType seedling);
void age_plants(SimContext& ctx, ObjectType type);
// Dead plants sprout again or rot away.
void tend_dead_plants(SimContext& ctx);

}  // namespace vale_sim
