/*
 * Turns a save error into readable text: std::visit picks the overload for the alternative held,
 * and an alternative without a matching overload would not compile.
 */
#include "vale_sim/save_error.hpp"

#include <fmt/format.h>

namespace vale_sim {

std::string SaveError::message() const {
    struct Text {
        std::string operator()(const NotSavedPark&) const { return "not a saved park"; }
        std::string operator()(const UnsupportedVersion& v) const {
            return fmt::format("saved by an unsupported version {}", v.version);
        }
        std::string operator()(const Corrupt& c) const { return fmt::format("corrupt save: {}", c.detail); }
    };
    return std::visit(Text{}, value_);
}

}  // namespace vale_sim
