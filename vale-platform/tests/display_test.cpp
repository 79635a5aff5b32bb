/*
 * Checks, from one table, when missing_display reports that a window could not be seen and with
 * what words. The display settings are passed in as arguments, so the result does not depend on
 * the machine the test runs on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "window/display.hpp"

namespace {

using vale_platform::missing_display;

// One call and its expected answer. An empty optional among the inputs means not set; an empty
// error means there is nothing to report. The three middle fields share a type, so a row with them
// swapped would still compile.
struct Case {
    std::string_view driver;
    std::optional<std::string_view> requested, display, wayland;
    std::optional<std::string> error;
};

// A request counts only when one whole name in its comma-separated list matches the driver,
// ignoring case: "wayland,offscreen" asks for offscreen, "offscreenx" does not.
TEST(Display, ADriverThatShowsNothingServesOnlyWhenAskedFor) {
    const std::optional<std::string_view> none;
    const Case cases[] = {
        // Drivers that show their windows never fail here, whatever is set.
        {"x11", none, ":0", none, std::nullopt},
        {"wayland", none, none, "wayland-0", std::nullopt},
        {"KMSDRM", none, none, none, std::nullopt},
        // Asked for by name, in any case or among others.
        {"offscreen", "offscreen", none, none, std::nullopt},
        {"offscreen", "OffScreen", none, none, std::nullopt},
        {"offscreen", "wayland,offscreen", none, none, std::nullopt},
        {"dummy", "dummy", ":0", none, std::nullopt},
        // A fallback nobody asked for names the missing display.
        {"offscreen", none, none, none, "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"offscreen", "", "", "", "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"offscreen", "x11", none, none,
         "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"offscreen", "offscreenx", none, none,
         "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"offscreen", none, ":7", none, "no display to show the window on: DISPLAY=:7 cannot be opened"},
        {"offscreen", none, none, "w-1", "no display to show the window on: WAYLAND_DISPLAY=w-1 cannot be opened"},
        {"offscreen", none, ":7", "w-1",
         "no display to show the window on: neither DISPLAY=:7 nor WAYLAND_DISPLAY=w-1 can be opened"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so each failing row is reported, named by
    // its driver and request.
    for (const Case& c : cases)
        EXPECT_EQ(missing_display(c.driver, c.requested, c.display, c.wayland), c.error)
            << c.driver << " asked for " << c.requested.value_or("(none)");
}

}  // namespace
