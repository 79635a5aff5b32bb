// Cursors of an executable from any bytes. The input is read both as a whole
// executable and as one cursor image, so seeds of either kind lead somewhere.
// Every accepted cursor is 1 to 256 pixels a side with four bytes a pixel.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_base/bytes.hpp"
#include "vale_formats/pe.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/pe_writer.hpp"

using namespace vale_formats;
using vale_base::append_le;
using vale_fuzz::require;

namespace {

// A cursor image at any depth: hot spot, 40-byte header, `colours` palette
// entries, then the colour and mask bitmaps filled with a pattern.
std::vector<std::uint8_t> dib_cursor(std::uint16_t bits, std::uint32_t colours, std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> out;
    append_le<std::uint16_t>(out, 3);
    append_le<std::uint16_t>(out, 1);
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(2 * height)}) append_le(out, v);
    append_le<std::uint16_t>(out, 1);
    append_le(out, bits);
    for (std::uint32_t v : {0u, 0u, 0u, 0u, colours, 0u}) append_le(out, v);
    for (std::uint32_t i = 0; i < colours; ++i)
        for (std::uint8_t b : {std::uint8_t(i * 40), std::uint8_t(i * 90), std::uint8_t(255 - i), std::uint8_t(0)}) out.push_back(b);
    const std::size_t colour_stride = (std::size_t(width) * bits + 31) / 32 * 4;
    const std::size_t mask_stride = (std::size_t(width) + 31) / 32 * 4;
    for (std::size_t i = 0; i < colour_stride * std::size_t(height); ++i) out.push_back(static_cast<std::uint8_t>(i * 29 + 3));
    for (std::size_t i = 0; i < mask_stride * std::size_t(height); ++i) out.push_back(i % 3 == 0 ? 0xF0 : 0x00);
    return out;
}

vale_test::PeResource resource(std::uint32_t type, std::uint32_t id, std::vector<std::vector<std::uint8_t>> languages) {
    return vale_test::PeResource{type, id, {}, {}, std::move(languages)};
}

void check_cursor(const Cursor& c) {
    require(c.width >= 1 && c.width <= MAX_CURSOR_SIDE && c.height >= 1 && c.height <= MAX_CURSOR_SIDE);
    require(c.rgba.size() == std::size_t{c.width} * c.height * 4);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds = {vale_fuzz::sample_game().executable};
    seeds.push_back(write_cursor_exe({{100, 1, test_cursor(1)}, {101, 2, test_cursor(2, 16, 24, 5, 6)}}));

    // Every depth, a group choosing among several entries, a second language,
    // and resources the reader must skip.
    std::vector<PeResource> resources = {
        resource(RT_CURSOR, 1, {dib_cursor(1, 1, 9, 5), dib_cursor(8, 4, 3, 3)}),
        resource(RT_CURSOR, 2, {dib_cursor(4, 4, 7, 3)}),
        resource(RT_CURSOR, 3, {dib_cursor(8, 16, 5, 2)}),
        resource(RT_CURSOR, 4, {dib_cursor(24, 0, 3, 4)}),
        resource(RT_CURSOR, 5, {cursor_resource(test_cursor(5, 8, 8))}),
        resource(RT_GROUP_CURSOR, 200, {group_cursor_resource({{9, 10, 1, 1}, {7, 6, 4, 2}, {5, 4, 8, 3}})}),
        resource(RT_GROUP_CURSOR, 201, {group_cursor_resource({{3, 8, 24, 4}, {8, 16, 32, 5}})}),
        resource(3, 7, {{1, 2, 3}}),
        PeResource{RT_CURSOR, 0, {}, "NAMED", {{0}}},
    };
    seeds.push_back(write_pe(resources).bytes);
    seeds.push_back(write_pe({resources[2], resources[5]}, PeOptions{.pe64 = true}).bytes);
    seeds.push_back(write_pe({}, PeOptions{.data_directories = 2}).bytes);
    for (auto bits : {1, 4, 8, 24}) seeds.push_back(dib_cursor(static_cast<std::uint16_t>(bits), bits == 24 ? 0 : 2, 6, 3));
    seeds.push_back(cursor_resource(test_cursor(7, 4, 4)));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = vale_fuzz::bytes(data, size);
    if (auto cursors = parse_exe_cursors(input); cursors) {
        for (const auto& [id, cursor] : *cursors) check_cursor(cursor);
    } else {
        vale_fuzz::check_error(cursors.error());
    }
    if (auto cursor = decode_cursor(input); cursor) {
        check_cursor(*cursor);
        // The hot spot comes first in the resource.
        require(cursor->hotspot_x == vale_base::load_le<std::uint16_t>(data));
        require(cursor->hotspot_y == vale_base::load_le<std::uint16_t>(data + 2));
    } else {
        vale_fuzz::check_error(cursor.error());
        vale_fuzz::check_truncated_in(cursor.error(), size);
    }
    return 0;
}
