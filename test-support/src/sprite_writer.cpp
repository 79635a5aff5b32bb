#include "vale_test/sprite_writer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "vale_base/bytes.hpp"

namespace vale_test {

namespace {

constexpr std::size_t MAX_RUN = 256;
constexpr std::size_t MIN_FILL = 3;

// A writer asked for something the format cannot hold is a broken test.
void require(bool ok) {
    if (!ok) std::abort();
}

enum class Kind { Clear, Hole, Opaque };

struct RowView {
    const std::uint8_t* pixels;
    const std::uint8_t* mask;
    std::uint8_t transparent_index;

    Kind kind(std::size_t x) const {
        if (mask[x] != 0) return Kind::Opaque;
        return pixels[x] == transparent_index && transparent_index != 0 ? Kind::Hole : Kind::Clear;
    }
    // fill_run (x, end) >= MIN_FILL, without counting the whole run.
    bool starts_fill(std::size_t x, std::size_t end) const {
        static_assert(MIN_FILL == 3);
        return x + 2 < end && mask[x] != 0 && mask[x + 1] != 0 && mask[x + 2] != 0 && pixels[x + 1] == pixels[x] &&
               pixels[x + 2] == pixels[x];
    }
    std::size_t fill_run(std::size_t x, std::size_t end) const {
        // Plain loads rather than kind(): large pictures spend most of their
        // encoding here.
        const std::size_t last = std::min(end, x + MAX_RUN);
        const std::uint8_t colour = pixels[x];
        std::size_t at = x;
        // Eight pixels a step while they all match.
        constexpr std::uint64_t ONES = 0x0101010101010101u;
        while (at + 8 <= last) {
            std::uint64_t m, p;
            std::memcpy(&m, mask + at, 8);
            std::memcpy(&p, pixels + at, 8);
            if (m != ONES || p != ONES * colour) break;
            at += 8;
        }
        while (at < last && mask[at] != 0 && pixels[at] == colour) ++at;
        return at - x;
    }
};

}  // namespace

SpriteRun SpriteRun::literal(std::vector<std::uint8_t> colours) {
    const std::size_t n = colours.size();
    return {RunOp::Literal, n, std::move(colours)};
}

SpriteRun SpriteRun::literal_transparent(std::vector<std::uint8_t> colours) {
    const std::size_t n = colours.size();
    return {RunOp::LiteralTransparent, n, std::move(colours)};
}

SpriteRun SpriteRun::fill(std::size_t length, std::uint8_t colour) { return {RunOp::Fill, length, {colour}}; }

SpriteRun SpriteRun::skip(std::size_t length) { return {RunOp::Skip, length, {}}; }

namespace {

// Writes into `out` directly: the length field is patched in once the
// operations are known.
void append_row(std::vector<std::uint8_t>& out, const SpriteRow& row) {
    const std::size_t start = out.size();
    out.resize(start + 2);
    for (const SpriteRun& run : row) {
        require(run.length >= 1 && run.length <= MAX_RUN);
        out.push_back(static_cast<std::uint8_t>(run.op));
        out.push_back(static_cast<std::uint8_t>(run.length - 1));
        for (std::uint8_t c : run.colours) out.push_back(c);
    }
    const std::size_t length = out.size() - start;
    require(length <= UINT16_MAX);
    out[start] = static_cast<std::uint8_t>(length);
    out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

}  // namespace

std::vector<std::uint8_t> write_row(const SpriteRow& row) {
    std::vector<std::uint8_t> out;
    append_row(out, row);
    return out;
}

std::vector<std::uint8_t> write_sprite(const SpriteLayout& layout) {
    std::vector<std::uint8_t> out(4);
    vale_base::append_le(out, layout.width);
    vale_base::append_le(out, layout.height);
    vale_base::append_le(out, layout.x_offset);
    vale_base::append_le(out, layout.y_offset);
    out.push_back(layout.transparent_index);
    for (const SpriteRow& row : layout.rows) append_row(out, row);
    out.resize(out.size() + layout.padding, 0);
    const std::size_t size = out.size() - 4;
    require(size <= UINT32_MAX);
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

namespace {

// The run choice of one row, told to `sink` as skip (n), fill (n, colour) and
// literal (op, first, n) calls; shared by the run lists of encode_row and the
// direct byte writer of encode_sprite, so that both always agree.
template <class Sink>
void encode_runs(const vale_formats::Sprite& sprite, std::size_t row, Sink& sink) {
    const std::size_t width = sprite.width;
    require(row < sprite.height && sprite.pixels.size() >= (row + 1) * width && sprite.mask.size() >= (row + 1) * width);
    const RowView v{sprite.pixels.data() + row * width, sprite.mask.data() + row * width, sprite.transparent_index};

    std::size_t end = width;
    while (end > 0 && v.kind(end - 1) == Kind::Clear) --end;

    std::size_t x = 0;
    while (x < end) {
        const Kind k = v.kind(x);
        if (k == Kind::Clear) {
            const std::size_t last = std::min(end, x + MAX_RUN);
            std::size_t at = x;
            // Eight pixels a step while all are clear: none opaque, and none
            // holds the transparent index (checked as all zero).
            while (at + 8 <= last) {
                std::uint64_t m, p;
                std::memcpy(&m, v.mask + at, 8);
                std::memcpy(&p, v.pixels + at, 8);
                if (m != 0 || (p != 0 && sprite.transparent_index != 0)) break;
                at += 8;
            }
            while (at < last && v.kind(at) == Kind::Clear) ++at;
            sink.skip(at - x);
            x = at;
            continue;
        }
        if (k == Kind::Opaque) {
            const std::size_t n = v.fill_run(x, end);
            if (n >= MIN_FILL) {
                sink.fill(n, v.pixels[x]);
                x += n;
                continue;
            }
        }
        // A literal: opaque pixels of the transparent index need the plain form,
        // holes the transparent form; a run holding both is cut in two.
        enum { Either, Plain, WithHoles } form = Either;
        const std::size_t start = x;
        while (x < end && x - start < MAX_RUN) {
            const Kind here = v.kind(x);
            if (here == Kind::Clear) break;
            if (here == Kind::Opaque && x != start && v.starts_fill(x, end)) break;
            if (here == Kind::Hole) {
                if (form == Plain) break;
                form = WithHoles;
            } else if (v.pixels[x] == sprite.transparent_index) {
                if (form == WithHoles) break;
                form = Plain;
            }
            ++x;
        }
        sink.literal(form == WithHoles ? RunOp::LiteralTransparent : RunOp::Literal, v.pixels + start, x - start);
    }
}

struct RunList {
    SpriteRow runs;
    void skip(std::size_t n) { runs.push_back(SpriteRun::skip(n)); }
    void fill(std::size_t n, std::uint8_t colour) { runs.push_back(SpriteRun::fill(n, colour)); }
    void literal(RunOp op, const std::uint8_t* first, std::size_t n) {
        std::vector<std::uint8_t> colours(first, first + n);
        runs.push_back(op == RunOp::LiteralTransparent ? SpriteRun::literal_transparent(std::move(colours))
                                                       : SpriteRun::literal(std::move(colours)));
    }
};

// The bytes append_row would write for the run list, without building it: the
// interface pictures are large, and a list of small vectors per row is slow.
// Written through a pointer into room reserved for the worst case: three bytes
// a pixel, for literals of one pixel each.
struct RowBytes {
    std::uint8_t* at;
    void op(RunOp op, std::size_t n) {
        *at++ = static_cast<std::uint8_t>(op);
        *at++ = static_cast<std::uint8_t>(n - 1);
    }
    void skip(std::size_t n) { op(RunOp::Skip, n); }
    void fill(std::size_t n, std::uint8_t colour) {
        op(RunOp::Fill, n);
        *at++ = colour;
    }
    void literal(RunOp kind, const std::uint8_t* first, std::size_t n) {
        op(kind, n);
        std::memcpy(at, first, n);
        at += n;
    }
};

}  // namespace

SpriteRow encode_row(const vale_formats::Sprite& sprite, std::size_t row) {
    RunList list;
    encode_runs(sprite, row, list);
    return std::move(list.runs);
}

SpriteLayout encode_layout(const vale_formats::Sprite& sprite) {
    SpriteLayout layout{sprite.width, sprite.height, sprite.x_offset, sprite.y_offset, sprite.transparent_index, {}, 0};
    for (std::size_t r = 0; r < sprite.height; ++r) layout.rows.push_back(encode_row(sprite, r));
    return layout;
}

std::vector<std::uint8_t> encode_sprite(const vale_formats::Sprite& sprite) {
    std::vector<std::uint8_t> out(4);
    vale_base::append_le(out, sprite.width);
    vale_base::append_le(out, sprite.height);
    vale_base::append_le(out, sprite.x_offset);
    vale_base::append_le(out, sprite.y_offset);
    out.push_back(sprite.transparent_index);
    const std::size_t header = out.size();
    out.resize(header + static_cast<std::size_t>(sprite.height) * (2 + 3 * static_cast<std::size_t>(sprite.width)));
    std::uint8_t* const base = out.data();
    RowBytes sink{base + header};
    for (std::size_t r = 0; r < sprite.height; ++r) {
        std::uint8_t* const start = sink.at;
        sink.at += 2;
        encode_runs(sprite, r, sink);
        const std::size_t length = static_cast<std::size_t>(sink.at - start);
        require(length <= UINT16_MAX);
        start[0] = static_cast<std::uint8_t>(length);
        start[1] = static_cast<std::uint8_t>(length >> 8);
    }
    out.resize(static_cast<std::size_t>(sink.at - base));
    const std::size_t size = out.size() - 4;
    require(size <= UINT32_MAX);
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}


vale_formats::Sprite sample_sprite(std::uint16_t width, std::uint16_t height) {
    vale_formats::Sprite s;
    s.width = width;
    s.height = height;
    s.x_offset = static_cast<std::int16_t>(-(width / 2));
    s.y_offset = static_cast<std::int16_t>(-height);
    s.transparent_index = 253;
    const std::size_t w = width;
    s.pixels.assign(w * height, 0);
    s.mask.assign(w * height, 0);
    std::uint32_t state = 12345u + width * 31u + height;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFFu;
    };
    // Centre and radii doubled so odd sizes stay symmetric in integers.
    const std::int64_t cx = w, cy = height, rx = w, ry = height;
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::int64_t dx = 2 * static_cast<std::int64_t>(x) + 1 - cx;
            const std::int64_t dy = 2 * static_cast<std::int64_t>(y) + 1 - cy;
            if (rx == 0 || ry == 0 || dx * dx * ry * ry + dy * dy * rx * rx > rx * rx * ry * ry) continue;
            const std::size_t at = y * w + x;
            const std::uint32_t roll = next();
            if (roll % 41 == 0) {
                s.pixels[at] = s.transparent_index;
                continue;
            }
            // Flat bands over the middle third, texture elsewhere.
            const bool band = x >= w / 3 && x < 2 * w / 3;
            s.pixels[at] = band ? static_cast<std::uint8_t>(32 + (y / 4) % 8) : static_cast<std::uint8_t>(64 + roll % 48);
            s.mask[at] = 1;
        }
    }
    return s;
}

std::vector<std::uint8_t> write_palette(const std::array<std::uint8_t, vale_formats::PALETTE_BYTES>& rgb) {
    std::vector<std::uint8_t> out(vale_formats::PALETTE_BYTES);
    for (std::size_t i = 0; i < vale_formats::PALETTE_BYTES; i += 3) {
        out[i] = rgb[i + 2];
        out[i + 1] = rgb[i + 1];
        out[i + 2] = rgb[i];
    }
    return out;
}

}  // namespace vale_test
