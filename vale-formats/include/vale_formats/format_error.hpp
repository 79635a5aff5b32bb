#pragma once
// The one error of every reader of the edition's data formats.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "vale_base/error.hpp"

namespace vale_formats {

class FormatError {
public:
    // The input ended inside a value: `offset` is where the value starts, `needed`
    // how many more bytes it would have needed.
    struct Truncated {
        const char* what;
        std::size_t offset;
        std::size_t needed;
    };
    // The bytes are there but break a rule of the format.
    struct Invalid {
        const char* what;
        std::string reason;
    };
    // Reading the file itself failed.
    struct Io {
        std::filesystem::path path;
        std::error_code source;
    };
    using Variant = std::variant<Truncated, Invalid, Io>;

    FormatError(Truncated t) : value_(std::move(t)) {}
    FormatError(Invalid i) : value_(std::move(i)) {}
    FormatError(Io i) : value_(std::move(i)) {}

    static FormatError truncated(const char* what, std::size_t offset, std::size_t needed) {
        return Truncated{what, offset, needed};
    }
    static FormatError invalid(const char* what, std::string reason) { return Invalid{what, std::move(reason)}; }
    static FormatError io(std::filesystem::path path, std::error_code source) { return Io{std::move(path), source}; }

    const Variant& value() const { return value_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    std::string message() const;
    // The system's I/O error for `Io`; nothing for the other variants.
    std::optional<vale_base::Error> cause() const;

    friend bool operator==(const FormatError& a, const FormatError& b);

private:
    Variant value_;
};

}  // namespace vale_formats
