// Run-length sprites from any bytes: a decoded sprite's buffers are width ×
// height, its mask holds only 0 and 1, and a transparent pixel holds either
// nothing or the transparent index.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_base/bytes.hpp"
#include "vale_formats/sprite.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sprite_writer.hpp"

using vale_formats::Sprite;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    SpriteLayout every_op;
    every_op.width = 8;
    every_op.height = 2;
    every_op.x_offset = -3;
    every_op.y_offset = 5;
    every_op.transparent_index = 5;
    every_op.rows.push_back({SpriteRun::skip(1), SpriteRun::literal({1, 2}), SpriteRun::fill(3, 9),
                             SpriteRun::literal_transparent({5, 7})});
    every_op.rows.push_back({SpriteRun::fill(8, 5)});
    every_op.padding = 3;
    SpriteLayout empty;
    empty.width = 4;
    auto seeds = vale_fuzz::sample_resources(vale_formats::ResourceType::Sprite, 0, 0xFFFFFFFF, 4);
    seeds.push_back(write_sprite(every_op));
    seeds.push_back(write_sprite(empty));
    seeds.push_back(encode_sprite(sample_sprite(24, 17)));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sprite = Sprite::parse(vale_fuzz::bytes(data, size));
    if (!sprite) {
        vale_fuzz::check_error(sprite.error());
        vale_fuzz::check_truncated_in(sprite.error(), size);
        return 0;
    }
    const Sprite& s = *sprite;
    // The size field covers the entry after itself; the header is 13 bytes and
    // every row at least its 2-byte length.
    require(size >= 13 + 2 * std::size_t{s.height});
    require(vale_base::load_le<std::uint32_t>(data) + std::uint64_t{4} == size);
    require(s.width <= vale_formats::MAX_SPRITE_SIDE && s.height <= vale_formats::MAX_SPRITE_SIDE);
    const std::size_t area = std::size_t{s.width} * s.height;
    require(s.pixels.size() == area && s.mask.size() == area);
    for (std::size_t i = 0; i < area; ++i) {
        require(s.mask[i] <= 1);
        if (s.mask[i] == 0) require(s.pixels[i] == 0 || s.pixels[i] == s.transparent_index);
    }
    return 0;
}
