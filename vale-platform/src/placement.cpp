/*
 * Works out where a frame is drawn inside a target and maps window positions back to frame pixels.
 * Placement::compute centres the frame, either at a whole-number scale or stretched to fit with
 * its proportions kept. window_to_frame undoes that placement one axis at a time, and its result
 * may lie outside the frame, which contains tests. View::make turns a placement into limited
 * signed integers and float colours.
 */
#include "vale_platform/placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vale_platform {

namespace {

// Exact products of a window distance and a frame side need more than 64 bits.
__extension__ typedef __int128 Int128;

constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// Rounds down where C++ division rounds toward zero: -5 / 2 gives -3, not -2.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::uint32_t saturate_u32(std::uint64_t v) { return static_cast<std::uint32_t>(std::min(v, U32_MAX)); }

std::int32_t clamp_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t limit_i32(std::uint32_t v) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(v, std::numeric_limits<std::int32_t>::max()));
}

// With origin 100, fb 320 and dest 640, v = 105.7 gives distance 5 and pixel 2. An empty side
// gives -1, which contains rejects.
std::int32_t axis_to_frame(double v, std::int32_t origin, std::uint32_t fb, std::uint32_t dest) {
    if (std::isnan(v)) return 0;
    if (fb == 0 || dest == 0) return -1;
    const double d = std::floor(v) - static_cast<double>(origin);
    if (std::isinf(d)) return d < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    if (std::abs(d) <= 1e12) {
        // |d| ≤ 10^12 and fb < 2^32 keep the product within 2^72: form it in 128 bits.
        const Int128 num = static_cast<Int128>(static_cast<std::int64_t>(d)) * fb;
        Int128 q = num / dest;
        // Without this step a position just before the frame would hit its first pixel: distance
        // -1 with fb 320 and dest 640 truncates to 0, but must give -1.
        if (num % dest != 0 && num < 0) --q;
        if (q < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
        if (q > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(q);
    }
    const double f = std::floor(d * static_cast<double>(fb) / static_cast<double>(dest));
    // Limits come before the cast, because converting an out-of-range double to an integer is
    // undefined.
    if (f <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (f >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

}  // namespace

Placement Placement::compute(std::uint32_t w, std::uint32_t h, std::uint32_t tw, std::uint32_t th, bool fit) {
    Placement p{};
    p.fb_width = w;
    p.fb_height = h;
    p.target_width = tw;
    p.target_height = th;
    p.scale = 1;
    if (!fit) {
        const std::uint32_t s1 = w == 0 ? 1 : tw / w;
        if (h == 0) {
            p.dest_width = w;
            p.dest_height = 0;
            p.x = clamp_i32(floor_div(std::int64_t{tw} - std::int64_t{w}, 2));
            p.y = static_cast<std::int32_t>(th / 2);
            return p;
        }
        // The largest whole scale that fits both sides, but at least 1: 320x200 in 1000x700 gives
        // 3, so 960x600 at (20, 50). A frame larger than the target keeps scale 1 and gets a
        // negative offset.
        p.scale = std::max<std::uint32_t>(1, std::min(s1, th / h));
        p.dest_width = saturate_u32(std::uint64_t{w} * p.scale);
        p.dest_height = saturate_u32(std::uint64_t{h} * p.scale);
        p.x = clamp_i32(floor_div(std::int64_t{tw} - std::int64_t{p.dest_width}, 2));
        p.y = clamp_i32(floor_div(std::int64_t{th} - std::int64_t{p.dest_height}, 2));
        return p;
    }
    if (w == 0 || h == 0 || tw == 0 || th == 0) {
        p.x = static_cast<std::int32_t>(tw / 2);
        p.y = static_cast<std::int32_t>(th / 2);
        return p;
    }
    // Compares the two aspect ratios by cross products, exact in 64 bits. For 320x200 in 1000x500,
    // 200000 > 160000, so the height fills the target and the width becomes 800.
    if (std::uint64_t{tw} * h > std::uint64_t{th} * w) {
        p.dest_height = th;
        const std::uint64_t dw = (std::uint64_t{w} * th + h / 2) / h;
        // At least 1 keeps a very thin frame visible; at most tw keeps the unsigned subtraction
        // for x from wrapping.
        p.dest_width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(dw > U32_MAX ? tw : dw, 1, tw));
    } else {
        p.dest_width = tw;
        const std::uint64_t dh = (std::uint64_t{h} * tw + w / 2) / w;
        p.dest_height = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(dh > U32_MAX ? th : dh, 1, th));
    }
    p.scale = std::max<std::uint32_t>(1, std::min(p.dest_width / w, p.dest_height / h));
    p.x = static_cast<std::int32_t>((tw - p.dest_width) / 2);
    p.y = static_cast<std::int32_t>((th - p.dest_height) / 2);
    return p;
}

bool Placement::contains(std::int32_t px, std::int32_t py) const {
    // The sign tests come first, as a negative value cast to unsigned would become huge.
    return px >= 0 && py >= 0 && static_cast<std::uint32_t>(px) < fb_width && static_cast<std::uint32_t>(py) < fb_height;
}

std::pair<std::int32_t, std::int32_t> Placement::window_to_frame(double wx, double wy) const {
    return {axis_to_frame(wx, x, fb_width, dest_width), axis_to_frame(wy, y, fb_height, dest_height)};
}

View View::make(const Placement& p, std::array<std::uint8_t, 3> border) {
    View v{};
    v.placement = {p.x, p.y, limit_i32(p.fb_width), limit_i32(p.fb_height)};
    v.dest = {limit_i32(p.dest_width), limit_i32(p.dest_height), 0, 0};
    v.border = {border[0] / 255.0f, border[1] / 255.0f, border[2] / 255.0f, 1.0f};
    return v;
}

}  // namespace vale_platform
