/*
 * Turns the variant held by a PlatformError into a fixed or formatted text and, where there is
 * one, the underlying error. Both methods visit the same value_ with a set of lambdas, one of
 * which is chosen by the alternative's type, and neither changes it.
 */
#include "vale_platform/error.hpp"

#include <fmt/format.h>

#include "vale_base/text.hpp"

namespace vale_platform {

namespace {

// Inherits every lambda's call operator, so overload resolution picks the one that fits the
// alternative.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// clang 16, which builds the fuzzers, does not yet deduce an aggregate's
// template arguments by itself.
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// There is no catch-all lambda here: a new alternative stops the build until it gets a text.
std::string PlatformError::message() const {
    return std::visit(
        Overload{
            [](const NoAdapter&) -> std::string { return "no suitable GPU adapter"; },
            [](const RequestDevice&) -> std::string { return "could not open the GPU device"; },
            [](const CreateSurface&) -> std::string { return "could not create the window surface"; },
            [](const SurfaceUnsupported&) -> std::string {
                return "the window surface supports no usable format on this adapter";
            },
            [](const EventLoop&) -> std::string { return "window system error"; },
            [](const Window&) -> std::string { return "could not create the window"; },
            [](const TooLarge& e) -> std::string {
                return fmt::format("{}\u00d7{} exceeds the GPU's texture size limit of {}", e.width, e.height, e.max);
            },
            [](const Io& e) -> std::string { return vale_base::path_text(e.path); },
            [](const Png&) -> std::string { return "PNG encoding failed"; },
        },
        value_);
}

// The generic lambda takes whatever the exact matches above it leave, so a new alternative needs
// either a `source` that vale_base::Error accepts or its own lambda.
std::optional<vale_base::Error> PlatformError::cause() const {
    return std::visit(
        Overload{
            [](const SurfaceUnsupported&) -> std::optional<vale_base::Error> { return std::nullopt; },
            [](const TooLarge&) -> std::optional<vale_base::Error> { return std::nullopt; },
            [](const Io& e) -> std::optional<vale_base::Error> { return vale_base::Error(e.source.message()); },
            [](const auto& e) -> std::optional<vale_base::Error> { return vale_base::Error(e.source); },
        },
        value_);
}

}  // namespace vale_platform
