#include "vale_sim/subsystems/visitors.hpp"

namespace vale_sim {

std::string Visitors::fmt() const { return "Visitors"; }

std::unique_ptr<Subsystem> Visitors::clone_box() const { return std::make_unique<Visitors>(*this); }

}  // namespace vale_sim
