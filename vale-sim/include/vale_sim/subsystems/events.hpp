#pragma once
// The mail: letters, grants and promotions.

#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"

namespace vale_sim {

class Events : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "events"; }
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
