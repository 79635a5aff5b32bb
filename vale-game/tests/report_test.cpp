/*
 * Checks the exact text of format_error_report, from a lone error to nested causes with line
 * breaks.
 */
#include <gtest/gtest.h>

#include "vale_game/report.hpp"

using namespace vale_game;
using vale_base::Error;

TEST(ErrorReport, Layout) {
    struct Case { Error error; const char* text; };
    // One cause is indented by four spaces without a number; two are numbered from 0, with further
    // lines aligned under the text.
    const Case cases[] = {
        {Error("alone"), "Error: alone\n"},
        {Error("game data", Error("no Verdale files found")),
         "Error: game data\n\nCaused by:\n    no Verdale files found\n"},
        {Error("game data", Error("palette: bad", Error("two\nlines"))),
         "Error: game data\n\nCaused by:\n    0: palette: bad\n    1: two\n       lines\n"},
        {Error("ctx", Error("first\nsecond")), "Error: ctx\n\nCaused by:\n    first\n    second\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_error_report(c.error), c.text);
}
