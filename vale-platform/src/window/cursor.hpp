#pragma once
// The cursor cache: turns the application's cursor request into a window
// cursor, makes each custom cursor once and reuses it by its id, and falls back
// to the default arrow for a picture the window library refuses (one warning
// per id for the whole run). The window library sits behind `CursorBackend`,
// so the cache's rules are tested without a window.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "vale_platform/cursor.hpp"

namespace vale_platform {

class CursorBackend {
public:
    using Handle = void*;
    virtual ~CursorBackend() = default;
    // Makes a cursor from a picture already checked for size and hot spot; the
    // error is the library's reason.
    virtual std::expected<Handle, std::string> create(const CursorRequest& request) = 0;
    virtual void set_default() = 0;
    virtual void set_custom(Handle cursor) = 0;
    virtual void destroy(Handle cursor) = 0;
};

// The reason a picture cannot be a cursor, or none when it can.
std::optional<std::string> cursor_image_fault(const CursorRequest& request);

class CursorCache {
public:
    explicit CursorCache(CursorBackend& backend) : backend_(&backend) {}
    ~CursorCache();
    CursorCache(const CursorCache&) = delete;
    CursorCache& operator=(const CursorCache&) = delete;

    void apply(const std::optional<CursorRequest>& request);
    // The overlay changed the window's cursor: the next apply sets it again.
    void forget() { last_ = Last{}; }

private:
    struct Last {
        enum class Kind : std::uint8_t { Nothing, Default, Custom };
        Kind kind = Kind::Nothing;
        std::uint16_t id = 0;
    };
    CursorBackend* backend_;
    // A null handle marks an id whose picture was refused.
    std::map<std::uint16_t, CursorBackend::Handle> cursors_;
    Last last_;
};

// The cursor back end of the real window.
CursorBackend& window_cursor_backend();

}  // namespace vale_platform
