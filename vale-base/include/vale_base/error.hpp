#pragma once
// The error value every component's error converts into at the top level: a
// message and the chain of causes behind it. Errors are values here; nothing is
// thrown across components.

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vale_base {

class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, Error cause)
        : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

    const std::string& message() const { return message_; }
    // The next error inward, or null at the end of the chain.
    const Error* cause() const { return cause_.get(); }

    // The messages of the causes, outermost first (this error's own message excluded).
    std::vector<std::string> cause_messages() const;

    // Wraps this error under a context message.
    Error context(std::string message) const& { return Error(std::move(message), *this); }

private:
    std::string message_;
    std::shared_ptr<const Error> cause_;
};

// A component error type: it can say its message and, optionally, its cause.
template <class E>
concept HasMessage = requires(const E& e) {
    { e.message() } -> std::convertible_to<std::string>;
};

template <class E>
concept HasCause = requires(const E& e) {
    { e.cause() } -> std::same_as<std::optional<Error>>;
};

// Converts a component error into an `Error` keeping its chain of causes.
template <HasMessage E>
Error to_error(const E& e) {
    if constexpr (std::same_as<E, Error>) {
        return e;
    } else if constexpr (HasCause<E>) {
        if (auto c = e.cause()) return Error(std::string(e.message()), std::move(*c));
    }
    return Error(std::string(e.message()));
}

}  // namespace vale_base
