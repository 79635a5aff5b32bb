/*
 * Holds one failure as a variant of small structs, so the type of the alternative names the case
 * and its fields carry the details. An error is built straight from one of these structs, and
 * callers branch on it through `get` or `value`.
 */
#pragma once
// The error of the platform layer: the window, the GPU and picture files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "vale_base/error.hpp"

namespace vale_platform {

class PlatformError {
public:
    // The GPU and window libraries' own error texts are kept as the cause.
    struct NoAdapter {
        std::string source;
    };
    struct RequestDevice {
        std::string source;
    };
    struct CreateSurface {
        std::string source;
    };
    struct SurfaceUnsupported {};
    struct EventLoop {
        std::string source;
    };
    struct Window {
        std::string source;
    };
    struct TooLarge {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t max;
    };
    struct Io {
        std::filesystem::path path;
        std::error_code source;
    };
    struct Png {
        std::string source;
    };
    using Variant = std::variant<NoAdapter, RequestDevice, CreateSurface, SurfaceUnsupported, EventLoop, Window,
                                 TooLarge, Io, Png>;

    // Implicit, so a function can hand back `Png{...}` where a PlatformError is expected; the
    // constraint turns away types the variant cannot be built from.
    template <class T>
        requires std::is_constructible_v<Variant, T>
    PlatformError(T value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    template <class T>
    const T* get() const {
        // Null when another case is held; otherwise the pointer reaches into this object and must
        // not outlive it.
        return std::get_if<T>(&value_);
    }

    std::string message() const;
    std::optional<vale_base::Error> cause() const;

private:
    Variant value_;
};

}  // namespace vale_platform
