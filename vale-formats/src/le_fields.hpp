#pragma once
// Reads a run of fixed-width fields in order and stops at the first one that
// does not fit, so the error names exactly that field.

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "vale_formats/reader.hpp"

namespace vale_formats::detail {

template <class T>
struct IsByteArray : std::false_type {};
template <std::size_t N>
struct IsByteArray<std::array<std::uint8_t, N>> : std::true_type {};

template <class T>
std::optional<FormatError> read_field(ByteReader& r, T& out) {
    if constexpr (IsByteArray<T>::value) {
        auto v = r.bytes(out.size());
        if (!v) return v.error();
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*v)[i];
    } else {
        auto v = r.read<T>();
        if (!v) return v.error();
        out = *v;
    }
    return std::nullopt;
}

template <class... T>
std::optional<FormatError> read_fields(ByteReader& r, T&... out) {
    std::optional<FormatError> err;
    ((err ? void() : void(err = read_field(r, out))), ...);
    return err;
}

}  // namespace vale_formats::detail
