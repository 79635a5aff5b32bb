#include "vale_game/park/ports.hpp"

// The computer and the advisor's clip player connect to the park view here.

namespace vale_game::park {

std::unique_ptr<PdaPort> open_pda(common::GameContext&) { return nullptr; }

std::unique_ptr<AdvisorPort> make_advisor(common::GameContext&) { return std::make_unique<AdvisorPort>(); }

}  // namespace vale_game::park
