/*
 * Copies the command line, program name included, into strings and returns run_main's result.
 */
#include <string>
#include <vector>

#include "vale_game/startup.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return vale_game::run_main(args);
}
