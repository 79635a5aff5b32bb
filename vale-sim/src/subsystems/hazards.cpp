#include "vale_sim/subsystems/hazards.hpp"

namespace vale_sim {

std::string Hazards::fmt() const { return "Hazards"; }

std::unique_ptr<Subsystem> Hazards::clone_box() const { return std::make_unique<Hazards>(*this); }

}  // namespace vale_sim
