#pragma once
// The advisor's logic: usage records, advice choice and appearances.

#include <memory>
#include <string>
#include <string_view>

#include "vale_sim/subsystem.hpp"

namespace vale_sim {

class Mallo : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "mallo"; }
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
