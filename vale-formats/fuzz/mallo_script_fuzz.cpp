// Advisor scripts from any text, read for both kinds: a gesture script accepts
// everything a mouth script does (and S steps besides), with the same steps.
#include <string>
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/text.hpp"
#include "vale_formats/text_resources.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

namespace {

std::vector<std::uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    MalloScript gesture{{{ScriptLetter::R, 1}, {ScriptLetter::S, 65535}, {ScriptLetter::W, 99}}, ScriptKind::Gesture};
    std::vector<std::vector<std::uint8_t>> seeds = {
        as_bytes("R1,W99,E"),
        as_bytes(" R1 , W99 ,\tE "),
        as_bytes(mallo_script_text(gesture)),
        as_bytes("R1,E,"),
    };
    // The sample game's scripts: the first line of each resource, as the
    // advisor's player cuts it.
    for (auto kind : {ResourceType::MalloMouth, ResourceType::MalloGesture}) {
        for (const auto& bytes : vale_fuzz::sample_resources(kind, 0, 0xFFFFFFFF, 4)) {
            std::string text = decode_windows1252(bytes);
            seeds.push_back(as_bytes(text.substr(0, text.find('\n'))));
        }
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = vale_fuzz::text(data, size);
    auto mouth = MalloScript::parse(text, ScriptKind::Mouth);
    auto gesture = MalloScript::parse(text, ScriptKind::Gesture);
    if (!gesture) vale_fuzz::check_error(gesture.error());
    if (!mouth) {
        vale_fuzz::check_error(mouth.error());
        return 0;
    }
    require(mouth->kind == ScriptKind::Mouth);
    for (const auto& step : mouth->steps) require(step.letter != ScriptLetter::S);
    require(gesture && gesture->kind == ScriptKind::Gesture && gesture->steps == mouth->steps);
    return 0;
}
