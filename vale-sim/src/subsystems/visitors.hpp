#pragma once
// The park's visitors: they arrive near the facilities that draw them, walk
// from tile centre to tile centre preferring paths, step into a facility and
// come out of it when its animations have run, drop litter that bins keep
// down, and grow one period older at every period step.
//
// A visitor is a creature of type 0; its position is its record in the park
// and a facility's occupation is the facility's `use`, so the only state of
// its own is the age of each visitor.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_sim/object_types.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;

inline constexpr std::uint32_t FACILITY_ENTRY_SOUND = 20085;

// How fast visitors walk and turn, from the visitor's animation definition.
struct VisitorGait {
    // Progress per tick; the tile centre is at 24.
    std::uint8_t step = 3;
    // Ticks a quarter turn on the spot lasts.
    std::uint8_t turn_ticks = 1;
    friend bool operator==(const VisitorGait&, const VisitorGait&) = default;
};
VisitorGait visitor_gait(const Catalog& catalog);

// Where the visitor of a facility comes out: (dx, dy) from the anchor.
struct ExitOffset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    friend bool operator==(const ExitOffset&, const ExitOffset&) = default;
};
std::optional<ExitOffset> facility_exit_offset(const Catalog& catalog, ObjectType type);

class Visitors : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "visitors"; }
    void visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) override;
    void period_step(SimContext& ctx, PeriodPhase phase) override;
    bool offer_arrival(SimContext& ctx, ObjectType type) override;
    void tick_type(SimContext& ctx, ObjectType type) override;
    void tick(SimContext& ctx) override;
    void save_park(std::vector<std::uint8_t>& out) const override;
    LoadResult load_park(ByteCursor& in) override;
    std::unique_ptr<Subsystem> clone_box() const override;

    // The age in periods of every visitor present at the last period step.
    std::map<ObjectId, std::uint32_t> ages;
};

// The steps of the visitors, each on its own.
// Every visitor walks one tick, in ascending id order.
void walk_visitors(SimContext& ctx);
// A visitor of the arrivals list appears near a facility that draws visitors,
// or anywhere on land.
void admit_visitor(SimContext& ctx);
// One tick of every facility of the type: its visitor goes through entering,
// using and leaving as long as the type's animations last, then comes out.
void serve_facility(SimContext& ctx, ObjectType type);
// The ages of the given visitors one period on (a new visitor is 1); visitors
// no longer in the park are forgotten.
std::map<ObjectId, std::uint32_t> age_visitors(std::span<const ObjectId> visitors,
                                               const std::map<ObjectId, std::uint32_t>& ages);
// Each of the given visitors may drop litter on its tile, less likely near a
// bin; a visitor no longer in the park drops none.
void drop_litter(SimContext& ctx, std::span<const ObjectId> visitors);
// Litter grows towards its full health.
void visit_litter(SimContext& ctx);

}  // namespace vale_sim
