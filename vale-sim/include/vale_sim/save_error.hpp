#pragma once
// Why loading a saved park failed. The legacy import reports its failures with
// the same type, so the shell shows every failed load the same way.

#include <cstdint>
#include <string>
#include <variant>

namespace vale_sim {

class SaveError {
public:
    // The data does not start like a saved park of either kind.
    struct NotSavedPark {
        friend bool operator==(const NotSavedPark&, const NotSavedPark&) = default;
    };
    struct UnsupportedVersion {
        std::uint32_t version = 0;
        friend bool operator==(const UnsupportedVersion&, const UnsupportedVersion&) = default;
    };
    // A saved park whose content breaks the format; `detail` is the reader's
    // text, e.g. "truncated" or "object handle 7".
    struct Corrupt {
        std::string detail;
        friend bool operator==(const Corrupt&, const Corrupt&) = default;
    };
    using Variant = std::variant<NotSavedPark, UnsupportedVersion, Corrupt>;

    SaveError(NotSavedPark v) : value_(v) {}
    SaveError(UnsupportedVersion v) : value_(v) {}
    SaveError(Corrupt v) : value_(std::move(v)) {}

    static SaveError not_saved_park() { return NotSavedPark{}; }
    static SaveError unsupported_version(std::uint32_t version) { return UnsupportedVersion{version}; }
    static SaveError corrupt(std::string detail) { return Corrupt{std::move(detail)}; }

    const Variant& value() const { return value_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    // "not a saved park", "saved by an unsupported version 4",
    // "corrupt save: truncated".
    std::string message() const;

    friend bool operator==(const SaveError&, const SaveError&) = default;

private:
    Variant value_;
};

}  // namespace vale_sim
