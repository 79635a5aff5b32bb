// What one pass of the overlay toolkit may take with a wheel turn: the turn
// waits for the next pass behind a change the toolkit would read after it, or
// at the same time, and joins one that cannot change where it goes.

#include <gtest/gtest.h>

#include <string>

#include "window/input_pass.hpp"

namespace {

using vale_platform::Change;
using vale_platform::Pass;
using vale_platform::Point;

TEST(InputPass, AWheelTurnWaitsBehindWhatTheToolkitWouldReadOtherwise) {
    const std::string typed = "a";
    struct Row {
        const char* what;
        Change earlier;
        bool waits;
    };
    const Row rows[] = {
        {"a move", Change::move(Point{10, 10}, 0), true},
        {"a press", Change::button(0, true, 0), true},
        {"another turn", Change::turn(0, 1, 0), true},
        // The toolkit handles the wheel before the keys in a pass.
        {"a key the toolkit acts on", Change::key(SDL_SCANCODE_BACKSPACE, true, true, 0), true},
        {"a key that only types", Change::key(SDL_SCANCODE_A, true, false, 0), false},
        {"text", Change::typed(typed, false, 0), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Pass pass;
        ASSERT_TRUE(pass.admit(row.earlier));
        EXPECT_EQ(!pass.admit(Change::turn(0, -1, 0)), row.waits);
    }
}

}  // namespace
