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
        resource(RT_CURSOR, 1, {vale_test::pattern_cursor_resource(1, 1, 9, 5), vale_test::pattern_cursor_resource(8, 4, 3, 3)}),
        resource(RT_CURSOR, 2, {vale_test::pattern_cursor_resource(4, 4, 7, 3)}),
        resource(RT_CURSOR, 3, {vale_test::pattern_cursor_resource(8, 16, 5, 2)}),
        resource(RT_CURSOR, 4, {vale_test::pattern_cursor_resource(24, 0, 3, 4)}),
        resource(RT_CURSOR, 5, {cursor_resource(test_cursor(5, 8, 8))}),
        resource(RT_GROUP_CURSOR, 200, {group_cursor_resource({{9, 10, 1, 1}, {7, 6, 4, 2}, {5, 4, 8, 3}})}),
        resource(RT_GROUP_CURSOR, 201, {group_cursor_resource({{3, 8, 24, 4}, {8, 16, 32, 5}})}),
        resource(3, 7, {{1, 2, 3}}),
        PeResource{RT_CURSOR, 0, {}, "NAMED", {{0}}},
    };
    seeds.push_back(write_pe(resources).bytes);
    seeds.push_back(write_pe({resources[2], resources[5]}, PeOptions{.pe64 = true}).bytes);
    seeds.push_back(write_pe({}, PeOptions{.data_directories = 2}).bytes);
    for (auto bits : {1, 4, 8, 24}) seeds.push_back(vale_test::pattern_cursor_resource(static_cast<std::uint16_t>(bits), bits == 24 ? 0 : 2, 6, 3));
    seeds.push_back(cursor_resource(test_cursor(7, 4, 4)));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = vale_fuzz::bytes(data, size);
    if (auto cursors = parse_exe_cursors(input); cursors) {
        for (const auto& [id, cursor] : *cursors) check_cursor(*cursor);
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
