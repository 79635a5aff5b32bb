/*
 * Turns cursor requests into SDL cursors. `CursorCache::apply` first compares the request with the
 * last one it applied, then looks the id up in its map; only a new id has its picture checked by
 * `cursor_image_fault` and, if that finds nothing, handed to the back end. The handle, or a null
 * for a refusal, stays in the map until the cache is destroyed, so the back end must outlive the
 * cache.
 */
#include "window/cursor.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include "vale_base/log.hpp"

namespace vale_platform {

namespace {

constexpr std::string_view TARGET = "vale_platform::window::cursor";

// SDL keeps its own copy of the pixels, so the surface over the request's bytes
// lives only for the call.
class SdlCursors final : public CursorBackend {
public:
    std::expected<Handle, std::string> create(const CursorRequest& request) override {
        // Rows are tightly packed, hence the pitch of width * 4. SDL trusts these sizes, so the
        // picture must have passed `cursor_image_fault` first.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(request.rgba.data()), request.width, request.height, 32, request.width * 4,
            SDL_PIXELFORMAT_RGBA32);
        if (!surface) return std::unexpected(std::string(SDL_GetError()));
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, request.hotspot_x, request.hotspot_y);
        SDL_FreeSurface(surface);
        if (!cursor) return std::unexpected(std::string(SDL_GetError()));
        return cursor;
    }
    void set_default() override {
        // Made on first use and then reused; if SDL cannot make it, the cursor stays as it was.
        if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (arrow_) SDL_SetCursor(arrow_);
    }
    void set_custom(Handle cursor) override { SDL_SetCursor(static_cast<SDL_Cursor*>(cursor)); }
    void destroy(Handle cursor) override { SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor)); }

private:
    SDL_Cursor* arrow_ = nullptr;
};

}  // namespace

std::optional<std::string> cursor_image_fault(const CursorRequest& r) {
    const std::size_t bytes = r.rgba.size();
    if (bytes % 4 != 0) return fmt::format("{} bytes are not a whole number of RGBA pixels", bytes);
    if (bytes != std::size_t{r.width} * r.height * 4)
        return fmt::format("{} bytes do not make a {}×{} RGBA picture", bytes, r.width, r.height);
    // Hot spots count from 0: in a 32×32 picture 31 is the last that fits. A 0×0 picture with no
    // bytes passes the size check and is refused here.
    if (r.hotspot_x >= r.width || r.hotspot_y >= r.height)
        return fmt::format("hot spot ({}, {}) lies outside the {}×{} picture", r.hotspot_x, r.hotspot_y, r.width,
                           r.height);
    return std::nullopt;
}

CursorCache::~CursorCache() {
    for (auto& [id, cursor] : cursors_)
        if (cursor) backend_->destroy(cursor);
}

void CursorCache::apply(const std::optional<CursorRequest>& request) {
    if (!request) {
        if (last_.kind == Last::Kind::Default) return;
        backend_->set_default();
        last_ = {Last::Kind::Default, 0};
        return;
    }
    if (last_.kind == Last::Kind::Custom && last_.id == request->id) return;
    auto found = cursors_.find(request->id);
    if (found == cursors_.end()) {
        std::expected<CursorBackend::Handle, std::string> made = std::unexpected(std::string());
        if (auto fault = cursor_image_fault(*request))
            made = std::unexpected(std::move(*fault));
        else
            made = backend_->create(*request);
        if (!made) vale_base::log_warn(TARGET, "custom cursor {} rejected: {}; using default arrow", request->id, made.error());
        found = cursors_.emplace(request->id, made ? *made : nullptr).first;
    }
    if (found->second)
        backend_->set_custom(found->second);
    else
        backend_->set_default();
    // A refused id is recorded as well, so the same request again returns early instead of setting
    // the arrow anew.
    last_ = {Last::Kind::Custom, request->id};
}

CursorBackend& window_cursor_backend() {
    static SdlCursors backend;
    return backend;
}

}  // namespace vale_platform
