#pragma once
// An X server of the tests' own (Xvfb), started on a display number nobody
// else holds, for the tests that play the window loop through SDL's X11 back
// end, the platform's and the game's alike.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace vale_platform::test_support {

inline std::optional<std::filesystem::path> find_program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return std::nullopt;
}

// An X server of the tests' own, on a display number nobody else holds.
class Xvfb {
public:
    // None when Xvfb is not installed or no server would start; `why` says which.
    static std::optional<Xvfb> start(std::string* why) {
        const auto program = find_program("Xvfb");
        if (!program) {
            *why = "Xvfb is not installed";
            return std::nullopt;
        }
        // Away from the low numbers that desktops and people take, and apart
        // for runs side by side; the server's own lock settles a tie.
        const int first = 100 + static_cast<int>(::getpid() % 400);
        for (int number = first; number < first + 20; ++number) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            if (auto server = try_start(*program, number)) return server;
        }
        *why = "no Xvfb would start";
        return std::nullopt;
    }
    Xvfb(Xvfb&& other) noexcept : display(std::move(other.display)), pid_(std::exchange(other.pid_, -1)) {}
    Xvfb& operator=(Xvfb&&) = delete;
    ~Xvfb() { stop(pid_); }

    std::string display;

private:
    Xvfb(std::string display, pid_t pid) : display(std::move(display)), pid_(pid) {}

    static void stop(pid_t pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    // The server writes its display number down the pipe once it takes
    // connections; it closes the pipe unwritten when the number is taken.
    static std::optional<Xvfb> try_start(const std::filesystem::path& program, int number) {
        int ends[2];
        if (::pipe(ends) != 0) return std::nullopt;
        const std::string name = ":" + std::to_string(number), fd = std::to_string(ends[1]);
        // Kept as it is when the last client goes (`-noreset`): a server that
        // resets between tests refuses the next test's connection meanwhile.
        std::vector<std::string> args{program.string(), name, "-displayfd",  fd, "-nolisten", "tcp", "-noreset",
                                      "-screen",        "0",  "1280x1024x24"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        std::string said;
        if (spawned == 0) {
            pollfd wait{ends[0], POLLIN, 0};
            char c = 0;
            // A server that does not answer in half a minute is no use.
            while (::poll(&wait, 1, 30000) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n') said += c;
        }
        ::close(ends[0]);
        if (spawned != 0) return std::nullopt;
        if (said != std::to_string(number)) {
            stop(pid);
            return std::nullopt;
        }
        return Xvfb(name, pid);
    }

    pid_t pid_ = -1;
};

// Names a display in DISPLAY while it lives, for what opens a connection
// without naming one (SDL, the player's hand), and puts back what was there.
class DisplayNamed {
public:
    explicit DisplayNamed(const std::string& display) {
        if (const char* before = std::getenv("DISPLAY")) before_ = before;
        ::setenv("DISPLAY", display.c_str(), 1);
    }
    ~DisplayNamed() {
        if (before_)
            ::setenv("DISPLAY", before_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    DisplayNamed(const DisplayNamed&) = delete;
    DisplayNamed& operator=(const DisplayNamed&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace vale_platform::test_support
