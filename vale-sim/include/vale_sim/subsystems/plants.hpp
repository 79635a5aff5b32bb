#pragma once
// Trees, shrubs and flowers: their health, growth, sowing and death.

#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"

namespace vale_sim {

class Plants : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "plants"; }
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
