#pragma once
// Whether the window library's video driver can show a window to anyone.
// Without a display SDL falls back to a driver that draws into memory; a
// player would get a game running in a window nobody sees. Such a driver
// serves only when asked for by name (the tests and benchmarks do).

#include <optional>
#include <string>
#include <string_view>

namespace vale_platform {

// Why the chosen driver shows nothing, naming the display that is missing;
// none when the driver shows its windows or was asked for. `requested` is the
// driver list asked for (the SDL_VIDEODRIVER variable or hint: names separated
// by commas, any case); `display` and `wayland_display` are the variables of
// those names, none when unset.
std::optional<std::string> missing_display(std::string_view driver, std::optional<std::string_view> requested,
                                           std::optional<std::string_view> display,
                                           std::optional<std::string_view> wayland_display);

}  // namespace vale_platform
