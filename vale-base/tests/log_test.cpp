/*
 * Checks the logger from the VALE_LOG value to the printed line, using tables for the filter
 * rules. Filter and format tests call pure functions; only the last test changes the process-wide
 * logger state.
 */
#include <gtest/gtest.h>

#include "vale_base/log.hpp"

using namespace vale_base;

TEST(Logger, FilterFromEnvironmentValue) {
    struct Case { std::optional<std::string_view> env; Level level; bool gpu; };
    // Unset, empty, unknown and non-UTF-8 values all give the default. "warn" has the same level
    // as the default but switches the GPU filter off, which is why both fields are checked.
    const Case cases[] = {
        {std::nullopt, Level::Warn, true}, {"", Level::Warn, true},        {"verbose", Level::Warn, true},
        {"Debug", Level::Debug, false},    {"OFF", Level::Off, false},     {"trace", Level::Trace, false},
        {"warn", Level::Warn, false},      {"\xFF", Level::Warn, true},
    };
    for (const auto& c : cases) {
        LogFilter f = filter_from_env(c.env);
        EXPECT_EQ(f.level, c.level) << (c.env ? *c.env : "<unset>");
        EXPECT_EQ(f.gpu_filter, c.gpu) << (c.env ? *c.env : "<unset>");
    }
}

TEST(Logger, RecordsPassByLevelAndTarget) {
    struct Case { const char* env; Level level; const char* target; bool pass; };
    // The default filter holds GPU and shader targets to errors, while an explicit "debug" lets
    // them through like other targets. "verbose" is no level name, so the default applies again.
    const Case cases[] = {
        {nullptr, Level::Warn, "vale_game::config", true},
        {nullptr, Level::Info, "vale_game::config", false},
        {nullptr, Level::Warn, "gpu_driver", false},
        {nullptr, Level::Error, "gpu_driver", true},
        {nullptr, Level::Warn, "glsl::compile", false},
        {nullptr, Level::Warn, "gpu", true},  // shorter than four characters: not the GPU library
        {"debug", Level::Debug, "gpu_driver", true},
        {"debug", Level::Trace, "vale_sim", false},
        {"off", Level::Error, "vale_sim", false},
        {"verbose", Level::Warn, "gpu_driver", false},
    };
    for (const auto& c : cases) {
        auto env = c.env ? std::optional<std::string_view>(c.env) : std::nullopt;
        EXPECT_EQ(passes(filter_from_env(env), c.level, c.target), c.pass)
            << (c.env ? c.env : "<unset>") << " " << level_name(c.level) << " " << c.target;
    }
}

TEST(Logger, LineFormatAndSingleInstallation) {
    EXPECT_EQ(format_line(Level::Warn, "vale_game::config", "reading config x: denied"),
              "[WARN vale_game::config] reading config x: denied\n");
    // Needs a process in which no logger has been installed yet, because an installation cannot be
    // undone.
    EXPECT_TRUE(install_logger(LogFilter{Level::Error, false}));
    EXPECT_FALSE(install_logger(LogFilter{Level::Trace, false}));
    EXPECT_TRUE(log_enabled(Level::Error, "vale_sim"));
    // Warn would pass under the refused Trace filter, so this shows that the first filter stayed
    // in force.
    EXPECT_FALSE(log_enabled(Level::Warn, "vale_sim"));
}
