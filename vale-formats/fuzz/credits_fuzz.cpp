// Credits from any bytes: accepted credits keep every line but the blank ones
// at the end, blank lines as empty texts, none with trailing white space.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/text_resources.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    auto seeds = vale_fuzz::sample_resources(ResourceType::CallText, 0, 0, 1);
    seeds.push_back(write_credits(Credits{{"", "Verdale", "", "  Design", "Someone \u00e9"}}));
    seeds.push_back(encode_windows1252("\r\nA\r\n\r\n \t \r\n\r\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a resource, and as text that never went through the decoder.
    for (auto credits : {Credits::parse_bytes(vale_fuzz::bytes(data, size)), Credits::parse(vale_fuzz::text(data, size))}) {
        if (!credits) {
            vale_fuzz::check_error(credits.error());
            continue;
        }
        require(!credits->lines.empty() && !credits->lines.back().empty());
        for (const auto& line : credits->lines) vale_fuzz::check_line_trimmed_end(line);
    }
    return 0;
}
