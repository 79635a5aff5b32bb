#include "vale_game/common/services.hpp"

#include <bit>

namespace vale_game::common {

std::uint32_t next_ui_random(std::uint32_t& state) {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

std::uint32_t ui_rng_from_seed(std::uint32_t seed) { return std::rotl(seed, 16); }

std::uint32_t seed_from_clock(std::int64_t unix_nanos) {
    if (unix_nanos < 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(unix_nanos));
}

void scroll_by_keys(std::uint8_t held, std::int32_t& x, std::int32_t& y, std::int32_t map_width,
                    std::int32_t map_height, bool wasd_scroll) {
    auto down = [&](std::uint8_t arrow, std::uint8_t letter) {
        return (held & arrow) != 0 || (wasd_scroll && (held & letter) != 0);
    };
    const int v = (down(KEY_DOWN, KEY_S) ? 1 : 0) - (down(KEY_UP, KEY_W) ? 1 : 0);
    const int h = (down(KEY_RIGHT, KEY_D) ? 1 : 0) - (down(KEY_LEFT, KEY_A) ? 1 : 0);
    // The screen direction turned into map cells: right is +x -y, down is +x +y.
    struct Step {
        int dx, dy;
    };
    // Indexed by [h + 1][v + 1].
    static constexpr Step STEPS[3][3] = {
        {{-1, 0}, {-1, 1}, {0, 1}},    // left: up-left, left, down-left
        {{-1, -1}, {0, 0}, {1, 1}},    // none: up, nothing, down
        {{0, -1}, {1, -1}, {1, 0}},    // right: up-right, right, down-right
    };
    const Step s = STEPS[h + 1][v + 1];
    if (s.dx == 0 && s.dy == 0) return;
    const std::int64_t nx = std::int64_t{x} + s.dx;
    const std::int64_t ny = std::int64_t{y} + s.dy;
    if (nx < -12 || nx > std::int64_t{map_width} - 9 || ny < -2 || ny > std::int64_t{map_height} + 1) return;
    x = static_cast<std::int32_t>(nx);
    y = static_cast<std::int32_t>(ny);
}

}  // namespace vale_game::common
