#pragma once
// Integer helpers with the exact rounding, saturation and wrapping that the
// game's rules are written in.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace vale_base {

// Division rounding toward negative infinity (b != 0).
template <std::signed_integral T>
constexpr T floor_div(T a, T b) {
    T q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Remainder with the sign of the divisor, matching floor_div.
template <std::signed_integral T>
constexpr T floor_mod(T a, T b) {
    T r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

// Division rounding toward zero (the language's own), named for clarity where a
// rule asks for it explicitly.
template <std::integral T>
constexpr T trunc_div(T a, T b) {
    return a / b;
}

// Rounds half away from zero, as C's round(); values outside the i64 range saturate.
inline std::int64_t round_half_away(double v) {
    double r = std::round(v);
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

template <std::integral T>
constexpr T sat_add(T a, T b) {
    T r{};
    if (!__builtin_add_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
}

template <std::integral T>
constexpr T sat_sub(T a, T b) {
    T r{};
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return b > 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T sat_mul(T a, T b) {
    T r{};
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return ((a < 0) != (b < 0)) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
}

// Wrapping (two's complement) arithmetic, also for signed types.
template <std::integral T>
constexpr T wrap_add(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}

template <std::integral T>
constexpr T wrap_sub(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}

template <std::integral T>
constexpr T wrap_mul(T a, T b) {
    // Computed at least as wide as unsigned int: narrower operands would be
    // promoted to int, whose product can overflow.
    using U = std::common_type_t<std::make_unsigned_t<T>, unsigned>;
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<U>(a) * static_cast<U>(b)));
}

// Converts to a narrower type, clamping to its range.
template <std::integral To, std::integral From>
constexpr To clamp_cast(From v) {
    if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

}  // namespace vale_base
