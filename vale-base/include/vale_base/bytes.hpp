#pragma once
// Little-endian byte access. Every multi-byte number of the edition's formats is
// little-endian; these helpers never read outside the span they are given.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace vale_base {

using Bytes = std::span<const std::uint8_t>;

// How many bytes a value of `width` bytes at `offset` lacks in `size` bytes
// (0 when it fits). An offset at or past the end has nothing left.
constexpr std::size_t shortfall(std::size_t size, std::size_t offset, std::size_t width) {
    std::size_t left = offset >= size ? 0 : size - offset;
    return left >= width ? 0 : width - left;
}

// Whether [offset, offset + len) lies inside `size` bytes, without overflow.
constexpr bool range_fits(std::uint64_t size, std::uint64_t offset, std::uint64_t len) {
    return offset <= size && len <= size - offset;
}

template <class T>
constexpr T load_le(const std::uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<U>(v | (static_cast<U>(p[i]) << (8 * i)));
    return static_cast<T>(v);
}

// Reads a little-endian T at `offset`, or nothing when it does not fit.
template <class T>
constexpr std::optional<T> read_le(Bytes data, std::size_t offset) {
    if (shortfall(data.size(), offset, sizeof(T)) != 0) return std::nullopt;
    return load_le<T>(data.data() + offset);
}

template <class T>
void append_le(std::vector<std::uint8_t>& out, T value) {
    using U = std::make_unsigned_t<T>;
    U v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace vale_base
