// The master palette from any bytes: only exactly 768 are taken, each colour
// turned from blue-green-red to red-green-blue.
#include <array>
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/palette.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sprite_writer.hpp"

using vale_formats::Palette;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    std::array<std::uint8_t, vale_formats::PALETTE_BYTES> ramp{};
    // The cast wraps at 256, so i = 37 gives 259 - 256 = 3. The three bytes of a colour always
    // differ, so a wrong channel order shows.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i * 7);
    auto seeds = vale_fuzz::sample_resources(vale_formats::ResourceType::Palette, 0, 0, 1);
    seeds.push_back(write_palette(ramp));
    // One byte short of the accepted size, the nearest input that must be refused.
    seeds.push_back(std::vector<std::uint8_t>(767, 1));
    seeds.push_back({});
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto palette = Palette::parse(vale_fuzz::bytes(data, size));
    if (!palette) {
        vale_fuzz::check_error(palette.error());
        // A refusal is right only for a wrong size, so turning down 768 bytes fails too.
        require(size != vale_formats::PALETTE_BYTES);
        return 0;
    }
    require(size == vale_formats::PALETTE_BYTES);
    // The size is 768 here, a multiple of 3, so i + 2 stays in bounds.
    for (std::size_t i = 0; i < size; i += 3) {
        require(palette->rgb[i] == data[i + 2]);
        require(palette->rgb[i + 1] == data[i + 1]);
        require(palette->rgb[i + 2] == data[i]);
    }
    return 0;
}
