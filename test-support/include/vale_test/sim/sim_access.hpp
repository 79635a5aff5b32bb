#pragma once
// A simulation's world and subsystems opened for tests that arrange a
// situation directly (a park half-built, a session in some state, a subsystem
// swapped for a probe) rather than play their way to it. Nothing but tests
// may use it; the game reads the simulation through its const views.

#include "vale_sim/simulation.hpp"

namespace vale_sim {

struct SimulationTestAccess {
    static World& world(Simulation& sim) { return sim.world_; }
    static SubsystemList& subsystems(Simulation& sim) { return sim.subsystems_; }
    static SubsystemList new_subsystems(const Simulation& sim) { return sim.factory_(); }
};

inline World& world_of(Simulation& sim) { return SimulationTestAccess::world(sim); }
inline const World& world_of(const Simulation& sim) { return sim.world(); }
inline SubsystemList& subsystems_of(Simulation& sim) {
    return SimulationTestAccess::subsystems(sim);
}
inline const SubsystemList& subsystems_of(const Simulation& sim) { return sim.subsystems(); }

}  // namespace vale_sim
