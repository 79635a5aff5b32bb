/*
 * Decides which records are printed and writes them to standard error. The filter comes from
 * VALE_LOG, is installed once for the whole process, and is consulted through log_enabled before a
 * line is formatted. Until installation has finished, records are dropped.
 */
#include "vale_base/log.hpp"

#include <atomic>

#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"

namespace vale_base {

namespace {

// Written once under the install flag and read-only afterwards, so any thread
// may log without locking.
std::atomic<int> g_state{0};  // 0 not installed, 1 installing, 2 installed
// Read only after g_state has been seen as 2.
LogFilter g_filter;

}  // namespace

LogFilter filter_from_env(std::optional<std::string_view> value) {
    if (value && is_utf8(*value)) {
        static constexpr std::pair<std::string_view, Level> NAMES[] = {
            {"off", Level::Off},     {"error", Level::Error}, {"warn", Level::Warn},
            {"info", Level::Info},   {"debug", Level::Debug}, {"trace", Level::Trace},
        };
        // Naming a level, in whatever letter case, also lifts the GPU restriction: "Debug" gives
        // {Debug, false}. Unknown text falls through to the default.
        for (auto [name, level] : NAMES)
            if (eq_ignore_ascii_case(*value, name)) return LogFilter{level, false};
    }
    return LogFilter{Level::Warn, true};
}

bool passes(const LogFilter& filter, Level level, std::string_view target) {
    // Off has the value 0 and would otherwise pass the comparison below under every filter.
    if (level == Level::Off) return false;
    // For these targets the filter's own level is not consulted.
    if (filter.gpu_filter && target.size() >= 4 &&
        (target.starts_with(GPU_LIBRARY_PREFIX) || target.starts_with(SHADER_COMPILER_PREFIX)))
        return level == Level::Error;
    return static_cast<int>(level) <= static_cast<int>(filter.level);
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
        case Level::Off: break;
    }
    return "OFF";
}

std::string format_line(Level level, std::string_view target, std::string_view message) {
    return fmt::format("[{} {}] {}\n", level_name(level), target, message);
}

bool install_logger(LogFilter filter) {
    int expected = 0;
    // Only the caller that moves the state from 0 to 1 may write g_filter.
    if (!g_state.compare_exchange_strong(expected, 1)) return false;
    g_filter = filter;
    // Publishes the filter: a thread that reads 2 with acquire order also sees the finished
    // g_filter.
    g_state.store(2, std::memory_order_release);
    return true;
}

void init_logger() { install_logger(filter_from_env(fs::get_env("VALE_LOG"))); }

bool log_enabled(Level level, std::string_view target) {
    if (g_state.load(std::memory_order_acquire) != 2) return false;
    return passes(g_filter, level, target);
}

void log_record(Level level, std::string_view target, std::string_view message) {
    // Checked again for callers that do not come through the log template.
    if (!log_enabled(level, target)) return;
    fs::write_stderr(format_line(level, target, message));
}

}  // namespace vale_base
