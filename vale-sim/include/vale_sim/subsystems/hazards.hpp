#pragma once
// The four disasters: the pressures that build up into them and their course.

#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"

namespace vale_sim {

class Hazards : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "hazards"; }
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
