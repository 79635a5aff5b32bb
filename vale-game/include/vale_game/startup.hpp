#pragma once

#include <string>
#include <vector>

namespace vale_game {

// The program: takes the process arguments, returns the exit status (0 after a
// normal end, 1 after an error, 2 after a usage error).
int run_main(const std::vector<std::string>& args);

}  // namespace vale_game
