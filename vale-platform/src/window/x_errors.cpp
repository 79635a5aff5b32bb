#include "window/x_errors.hpp"

#include <SDL_syswm.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vale_base/log.hpp"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

namespace vale_platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

constexpr std::string_view TARGET = "vale_platform::window";

struct Named {
    unsigned char code;
    std::string_view name;
};

// The requests SDL makes of the window manager's frame, which may be gone by
// the time the server reads them.
constexpr std::array<Named, 4> FRAME_REQUESTS{{
    {X_GetWindowAttributes, "GetWindowAttributes"},
    {X_GetGeometry, "GetGeometry"},
    {X_QueryTree, "QueryTree"},
    {X_TranslateCoords, "TranslateCoords"},
}};
// What the server answers when the window they name is gone or was replaced.
constexpr std::array<Named, 3> GONE_ERRORS{{
    {BadWindow, "BadWindow"},
    {BadDrawable, "BadDrawable"},
    {BadMatch, "BadMatch"},
}};
static_assert(FRAME_REQUESTS.size() * GONE_ERRORS.size() <= 32, "one bit a kind");

template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<Named, N>& table, unsigned char code) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].code == code) return i;
    return std::nullopt;
}

// The handler set before ours. Errors may come on any thread that speaks to
// the server.
std::atomic<XErrorHandler> previous{nullptr};
// The kinds (request and answer) logged so far: a window hidden and shown
// again and again would otherwise fill the log.
std::atomic<std::uint32_t> logged{0};

int on_error(Display* display, XErrorEvent* error) {
    const auto request = index_of(FRAME_REQUESTS, error->request_code);
    const auto answer = index_of(GONE_ERRORS, error->error_code);
    if (request && answer) {
        const std::uint32_t bit = std::uint32_t{1} << (*request * GONE_ERRORS.size() + *answer);
        // Named from the tables: a handler must not speak to the server.
        if (!(logged.fetch_or(bit) & bit))
            vale_base::log_warn(TARGET,
                                "the window system answered {} to {} for window {:#x}, which the window manager "
                                "may have just destroyed; going on (not logged again)",
                                GONE_ERRORS[*answer].name, FRAME_REQUESTS[*request].name, error->resourceid);
        return 0;
    }
    const XErrorHandler next = previous.load();
    return next ? next(display, error) : 0;
}

bool on_x11(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

#endif

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11)

XErrorGuard::XErrorGuard(SDL_Window* window) {
    if (!on_x11(window)) return;
    const XErrorHandler before = XSetErrorHandler(&on_error);
    // Another guard holds it already: handing on to ourselves would never end.
    if (before == &on_error) return;
    previous.store(before);
    installed_ = true;
}

XErrorGuard::~XErrorGuard() {
    if (!installed_) return;
    // A handler set over ours meanwhile may hand on to ours: it stays, and
    // ours goes on handing on to the one before it.
    const XErrorHandler current = XSetErrorHandler(previous.load());
    if (current != &on_error) XSetErrorHandler(current);
}

#else

XErrorGuard::XErrorGuard(SDL_Window*) {}
XErrorGuard::~XErrorGuard() = default;

#endif

}  // namespace vale_platform
