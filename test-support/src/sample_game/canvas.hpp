#pragma once
// A small drawing surface for the sample pictures: opaque pixels are painted,
// everything else stays transparent.

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "vale_formats/sprite.hpp"

namespace vale_test::sample_game {

class Canvas {
public:
    // (x_offset, y_offset) place the sprite relative to its drawing position.
    Canvas(int width, int height, int x_offset, int y_offset)
        : w_(width), h_(height), xo_(x_offset), yo_(y_offset),
          px_(static_cast<std::size_t>(width * height), 0), mask_(px_.size(), 0) {}

    int width() const { return w_; }
    int height() const { return h_; }

    void set(int x, int y, std::uint8_t c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        auto at = static_cast<std::size_t>(y * w_ + x);
        px_[at] = c;
        mask_[at] = 1;
    }
    bool opaque(int x, int y) const {
        return x >= 0 && y >= 0 && x < w_ && y < h_ && mask_[static_cast<std::size_t>(y * w_ + x)] != 0;
    }
    std::uint8_t at(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }

    void rect(int x0, int y0, int w, int h, std::uint8_t c) {
        // Clipped once, then filled a row at a time: the interface pictures
        // fill whole screens.
        const int left = std::max(x0, 0), right = std::min(x0 + w, w_);
        if (left >= right) return;
        for (int y = std::max(y0, 0); y < std::min(y0 + h, h_); ++y) {
            const auto row = static_cast<std::ptrdiff_t>(y) * w_;
            std::fill(px_.begin() + row + left, px_.begin() + row + right, c);
            std::fill(mask_.begin() + row + left, mask_.begin() + row + right, std::uint8_t{1});
        }
    }
    // Filled ellipse centred on (cx, cy) with radii rx, ry.
    void ellipse(int cx, int cy, int rx, int ry, std::uint8_t c) {
        // Row by row: the widest |dx| of each row that lies inside, one span.
        for (int y = cy - ry; y <= cy + ry; ++y) {
            const long dy = y - cy;
            long dx = rx;
            while (dx >= 0 && dx * dx * ry * ry + dy * dy * rx * rx > long(rx) * rx * ry * ry) --dx;
            if (dx >= 0) rect(cx - static_cast<int>(dx), y, 2 * static_cast<int>(dx) + 1, 1, c);
        }
    }
    // A shaded ball: light at the upper left, dark at the lower right of a ramp.
    void ball(int cx, int cy, int rx, int ry, std::uint8_t ramp, int steps) {
        for (int y = cy - ry; y <= cy + ry; ++y)
            for (int x = cx - rx; x <= cx + rx; ++x) {
                long dx = x - cx, dy = y - cy;
                if (dx * dx * ry * ry + dy * dy * rx * rx > long(rx) * rx * ry * ry) continue;
                // -steps at the upper left .. +steps at the lower right.
                int lit = static_cast<int>((dx + dy) * steps / (rx + ry + 1));
                int step = std::clamp(steps - 1 - (lit + steps) / 2, 0, steps - 1);
                set(x, y, static_cast<std::uint8_t>(ramp + step));
            }
    }
    void triangle(int cx, int top, int half, int bottom, std::uint8_t c) {
        for (int y = top; y <= bottom; ++y) {
            int hw = bottom == top ? half : half * (y - top) / (bottom - top);
            for (int x = cx - hw; x <= cx + hw; ++x) set(x, y, c);
        }
    }
    void line(int x0, int y0, int x1, int y1, std::uint8_t c) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        for (;;) {
            set(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
    }
    // An isometric diamond with its top corner at (cx, top), half-width hw and
    // half-height hh; `pick` chooses the colour of each pixel from its position
    // in diamond coordinates u, v in [-1, 1] (scaled by 1000).
    template <class Pick>
    void diamond(int cx, int top, int hw, int hh, Pick pick) {
        for (int y = top; y < top + 2 * hh; ++y) {
            int v = (2 * (y - top) + 1 - 2 * hh) * 1000 / (2 * hh);
            for (int x = cx - hw; x < cx + hw; ++x) {
                int u = (2 * (x - cx) + 1) * 1000 / (2 * hw);
                if (std::abs(u) + std::abs(v) > 1000) continue;
                int c = pick(u, v);
                if (c >= 0) set(x, y, static_cast<std::uint8_t>(c));
            }
        }
    }
    // A frame around the whole canvas.
    void border(int thickness, std::uint8_t c) {
        for (int t = 0; t < thickness; ++t) {
            for (int x = 0; x < w_; ++x) { set(x, t, c); set(x, h_ - 1 - t, c); }
            for (int y = 0; y < h_; ++y) { set(t, y, c); set(w_ - 1 - t, y, c); }
        }
    }
    // Copies `src`'s opaque pixels scaled by num/den, with its top left at (x0, y0).
    void paste_scaled(const vale_formats::Sprite& src, int x0, int y0, int num, int den) {
        int w = src.width * num / den, h = src.height * num / den;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::size_t at = static_cast<std::size_t>(y * den / num) * src.width + static_cast<std::size_t>(x * den / num);
                if (src.mask[at]) set(x0 + x, y0 + y, src.pixels[at]);
            }
    }

    vale_formats::Sprite sprite() const {
        vale_formats::Sprite s;
        s.width = static_cast<std::uint16_t>(w_);
        s.height = static_cast<std::uint16_t>(h_);
        s.x_offset = static_cast<std::int16_t>(xo_);
        s.y_offset = static_cast<std::int16_t>(yo_);
        s.transparent_index = 253;
        s.pixels = px_;
        s.mask = mask_;
        return s;
    }

private:
    int w_, h_, xo_, yo_;
    std::vector<std::uint8_t> px_, mask_;
};

// `above` laid over `below`, each placed by its own offsets from one drawing
// position; the result spans both.
inline vale_formats::Sprite stacked(const vale_formats::Sprite& below, const vale_formats::Sprite& above) {
    const int left = std::min(below.x_offset, above.x_offset), top = std::min(below.y_offset, above.y_offset);
    const int right = std::max(below.x_offset + below.width, above.x_offset + above.width);
    const int bottom = std::max(below.y_offset + below.height, above.y_offset + above.height);
    Canvas c(right - left, bottom - top, left, top);
    for (const vale_formats::Sprite* s : {&below, &above}) {
        const int x0 = s->x_offset - left, y0 = s->y_offset - top;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * s->width + static_cast<std::size_t>(x);
                if (s->mask[at]) c.set(x0 + x, y0 + y, s->pixels[at]);
            }
    }
    return c.sprite();
}

}  // namespace vale_test::sample_game
