/*
 * Decides whether the video driver in use leaves the window unseen, and words the reason.
 * `missing_display` lets a driver through if it is not one of the memory-only ones or if the
 * requested list names it; otherwise the message depends on which display variables are set.
 */
#include "window/display.hpp"

#include <array>

#include <fmt/format.h>

#include "vale_base/text.hpp"

namespace vale_platform {

namespace {

// The drivers that only draw into memory.
constexpr std::array<std::string_view, 2> INVISIBLE_DRIVERS{"offscreen", "dummy"};

bool same_name(std::string_view a, std::string_view b) {
    return vale_base::ascii_lower(a) == vale_base::ascii_lower(b);
}

bool names(std::string_view list, std::string_view driver) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Without a comma `substr` takes the whole rest. For "x11,Dummy" and the driver "dummy",
        // "x11" fails, the prefix goes, and "Dummy" matches. Spaces are not trimmed.
        if (same_name(list.substr(0, comma), driver)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// A variable set to an empty string counts as unset.
bool set(std::optional<std::string_view> value) { return value && !value->empty(); }

}  // namespace

std::optional<std::string> missing_display(std::string_view driver, std::optional<std::string_view> requested,
                                           std::optional<std::string_view> display,
                                           std::optional<std::string_view> wayland_display) {
    bool invisible = false;
    for (std::string_view d : INVISIBLE_DRIVERS) invisible = invisible || same_name(d, driver);
    if (!invisible || (requested && names(*requested, driver))) return std::nullopt;
    if (!set(display) && !set(wayland_display))
        return "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (set(display) && set(wayland_display))
        return fmt::format("no display to show the window on: neither DISPLAY={} nor WAYLAND_DISPLAY={} can be opened",
                           *display, *wayland_display);
    if (set(display)) return fmt::format("no display to show the window on: DISPLAY={} cannot be opened", *display);
    // Only WAYLAND_DISPLAY can be set here, since the cases above returned, so reading its value
    // is valid.
    return fmt::format("no display to show the window on: WAYLAND_DISPLAY={} cannot be opened", *wayland_display);
}

}  // namespace vale_platform
