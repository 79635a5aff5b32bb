/*
 * Runs a shell command, gathering its standard output to the end before pclose collects the
 * status.
 */
#include "vale_test/run_program.hpp"

#include <sys/wait.h>
#include <array>
#include <cstdio>

namespace vale_test {

ProgramRun run_command(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return {};
    ProgramRun run;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) run.out.append(buf.data(), n);
    const int status = pclose(p);
    // A command ended by a signal has no exit code, so it reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace vale_test
