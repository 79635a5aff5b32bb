// Bird-song hints from any bytes: an accepted hint is one non-blank line,
// trimmed at both ends.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/text_resources.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    auto seeds = vale_fuzz::sample_resources(ResourceType::CallText, 15000, 15999, 4);
    seeds.push_back(write_call_text(CallText{"Listen for a rising \u201cteakettle\u201d."}));
    seeds.push_back(encode_windows1252("\r\n \t\r\n  Trill  \r\n\r\n"));
    seeds.push_back(encode_windows1252("One\r\nTwo\r\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a resource, and as text that never went through the decoder.
    for (auto call : {CallText::parse_bytes(vale_fuzz::bytes(data, size)), CallText::parse(vale_fuzz::text(data, size))}) {
        if (!call) {
            vale_fuzz::check_error(call.error());
            continue;
        }
        require(!call->text.empty() && call->text.find('\n') == std::string::npos);
        require(vale_base::trim(call->text) == call->text);
    }
    return 0;
}
