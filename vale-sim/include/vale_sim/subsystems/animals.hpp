#pragma once
// The animals: food, health, breeding, predation, ageing and movement.

#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"

namespace vale_sim {

class Animals : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "animals"; }
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
