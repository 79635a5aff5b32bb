#include "vale_sim/subsystems/plants.hpp"

namespace vale_sim {

std::string Plants::fmt() const { return "Plants"; }

std::unique_ptr<Subsystem> Plants::clone_box() const { return std::make_unique<Plants>(*this); }

}  // namespace vale_sim
