#include "vale_sim/subsystems/animals.hpp"

namespace vale_sim {

std::string Animals::fmt() const { return "Animals"; }

std::unique_ptr<Subsystem> Animals::clone_box() const { return std::make_unique<Animals>(*this); }

}  // namespace vale_sim
