// Sound headers from any bytes: an accepted sound's samples lie inside the
// input after the header and hold exactly its frames.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/dwd.hpp"
#include "vale_test/dwd_writer.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"

using vale_formats::DwdSound;
using vale_fuzz::require;

// The seeds cover 8-bit and 16-bit sounds, a header with altered fields and samples from the
// game's sound resources. Each input is parsed in place, so the checks can compare the addresses
// of the returned samples with the input buffer itself.
std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    auto mono = vale_test::tone_u8(64);
    auto stereo = vale_test::tone_i16(16, 2);
    auto gap = vale_test::dwd_8bit(mono);
    gap.data_offset = 60;
    gap.byte_at_24 = 3;
    gap.word_at_36 = 0x1234;
    auto seeds = vale_fuzz::sample_resources(vale_formats::ResourceType::Sound, 0, 0xFFFFFFFF, 2);
    for (auto more : {
        vale_test::write_dwd(vale_test::dwd_8bit(mono)),
        vale_test::write_dwd(vale_test::dwd_16bit(stereo, 22050, 2)),
        vale_test::write_dwd(gap),
    })
        seeds.push_back(more);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = vale_fuzz::bytes(data, size);
    auto sound = DwdSound::parse(input);
    if (!sound) {
        vale_fuzz::check_error(sound.error());
        vale_fuzz::check_truncated_in(sound.error(), size);
        return 0;
    }
    require(sound->channels >= 1 && (sound->bits == 8 || sound->bits == 16));
    require(vale_fuzz::inside(sound->samples, input));
    // An empty view is excused because its pointer need not point into the input.
    require(sound->samples.empty() || sound->samples.data() >= data + vale_formats::DWD_HEADER_SIZE);
    require(size >= vale_formats::DWD_HEADER_SIZE);
    // Widening the frame count first keeps the product from wrapping in 32 bits. For example, 16
    // frames of 2 channels at 16 bits take 16 * 2 * 2 = 64 bytes.
    require(sound->samples.size() == std::uint64_t{sound->frames} * sound->channels * (sound->bits / 8));
    return 0;
}
