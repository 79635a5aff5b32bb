#include "vale_sim/subsystems/events.hpp"

namespace vale_sim {

std::string Events::fmt() const { return "Events"; }

std::unique_ptr<Subsystem> Events::clone_box() const { return std::make_unique<Events>(*this); }

}  // namespace vale_sim
