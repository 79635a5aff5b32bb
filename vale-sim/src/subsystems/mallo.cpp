#include "vale_sim/subsystems/mallo.hpp"

namespace vale_sim {

std::string Mallo::fmt() const { return "Mallo"; }

std::unique_ptr<Subsystem> Mallo::clone_box() const { return std::make_unique<Mallo>(*this); }

}  // namespace vale_sim
