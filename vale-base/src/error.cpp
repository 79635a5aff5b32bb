/*
 * Flattens an error's chain of causes into messages, nearest cause first, leaving out the error's
 * own message.
 */
#include "vale_base/error.hpp"

namespace vale_base {

std::vector<std::string> Error::cause_messages() const {
    std::vector<std::string> out;
    for (const Error* c = cause(); c != nullptr; c = c->cause()) out.push_back(c->message());
    return out;
}

}  // namespace vale_base
