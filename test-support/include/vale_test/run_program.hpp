#pragma once
// Runs a program as the tests run the built tools and the game: a command line
// for the shell, its exit status and what it wrote to standard output.

#include <string>

namespace vale_test {

struct ProgramRun {
    // The exit status, or -1 when the program did not end by exiting.
    int status = -1;
    std::string out;
};

// Runs `command` with `sh -c` and waits for it. Standard error goes where the
// command line sends it (append "2>&1" to read it with the output).
ProgramRun run_command(const std::string& command);

}  // namespace vale_test
