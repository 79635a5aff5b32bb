/*
 * Supplies the do-nothing defaults of Subsystem, the standard list of subsystems and the hand-over
 * of the situation to them. A subsystem overrides just the steps it takes part in; the defaults
 * refuse arrivals, commands and typed words, and load without reading anything.
 */
#include "vale_sim/subsystem.hpp"

#include <utility>

#include "subsystems.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

void Subsystem::visit_type(SimContext&, VisitPhase, ObjectType) {}
void Subsystem::period_step(SimContext&, PeriodPhase) {}
bool Subsystem::offer_arrival(SimContext&, ObjectType) { return false; }
void Subsystem::tick_type(SimContext&, ObjectType) {}
void Subsystem::tick(SimContext&) {}
void Subsystem::idle(SimContext&) {}
void Subsystem::notify(SimContext&, NotifyPhase, Situation&) {}
bool Subsystem::command(SimContext&, const Command&) { return false; }
bool Subsystem::typed_word(SimContext&, std::string_view) { return false; }
void Subsystem::reset(SimContext&) {}
void Subsystem::save_park(std::vector<std::uint8_t>&) const {}
LoadResult Subsystem::load_park(ByteCursor&) { return {}; }
void Subsystem::export_session(std::vector<std::uint8_t>&) const {}
LoadResult Subsystem::import_session(ByteCursor&) { return {}; }

// The core loops over this list in order, so moving an entry changes which subsystem acts first in
// each step.
SubsystemList build_subsystems() {
    SubsystemList list;
    list.reserve(6);
    list.push_back(std::make_unique<Visitors>());
    list.push_back(std::make_unique<Plants>());
    list.push_back(std::make_unique<Animals>());
    list.push_back(std::make_unique<Hazards>());
    list.push_back(std::make_unique<Events>());
    list.push_back(std::make_unique<Mallo>());
    return list;
}

SubsystemFactory default_subsystem_factory() { return [] { return build_subsystems(); }; }

// During the loop ctx.world.situation is an empty stand-by: changes must go to `lent`, because
// whatever is written to the world's copy is overwritten at the end.
void lend_situation(SimContext& ctx, SubsystemList& subsystems, NotifyPhase phase) {
    Situation lent = std::exchange(ctx.world.situation, Situation{});
    for (auto& subsystem : subsystems) subsystem->notify(ctx, phase, lent);
    ctx.world.situation = std::move(lent);
}

}  // namespace vale_sim
