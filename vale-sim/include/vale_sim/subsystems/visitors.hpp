#pragma once
// The park's visitors: they arrive, walk the paths, use the facilities and litter.

#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"

namespace vale_sim {

class Visitors : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "visitors"; }
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
