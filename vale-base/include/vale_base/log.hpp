#pragma once
// The program's one logger: "[LEVEL target] message" lines on standard error.
// Components log with their module path as the target, e.g. "vale_game::config".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace vale_base {

enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Log targets of the GPU library and of its shader compiler: with the default
// filter their records pass only at error level.
inline constexpr std::string_view GPU_LIBRARY_PREFIX = "gpu_";
inline constexpr std::string_view SHADER_COMPILER_PREFIX = "glsl";

struct LogFilter {
    Level level = Level::Warn;
    bool gpu_filter = true;
};

// The filter for a value of VALE_LOG (nothing when unset).
LogFilter filter_from_env(std::optional<std::string_view> value);
bool passes(const LogFilter& filter, Level level, std::string_view target);
// The line as written, line feed included.
std::string format_line(Level level, std::string_view target, std::string_view message);
std::string_view level_name(Level level);

// Installs the logger with this filter; a second installation is refused
// (returns false and changes nothing).
bool install_logger(LogFilter filter);
// Reads VALE_LOG and installs the logger.
void init_logger();

// Whether a record would be printed (false until a logger is installed).
bool log_enabled(Level level, std::string_view target);
void log_record(Level level, std::string_view target, std::string_view message);

template <class... Args>
void log(Level level, std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    if (!log_enabled(level, target)) return;
    log_record(level, target, fmt::format(f, std::forward<Args>(args)...));
}

template <class... Args>
void log_error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    log(Level::Error, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    log(Level::Warn, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void log_info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    log(Level::Info, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void log_debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    log(Level::Debug, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void log_trace(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    log(Level::Trace, target, f, std::forward<Args>(args)...);
}

}  // namespace vale_base
