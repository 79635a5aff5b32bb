// Animation definitions from any bytes: what is accepted has its base id, only
// non-empty ascending frame lists, and keeps its stray lines in file order.
#include <algorithm>
#include <string_view>
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/animation.hpp"
#include "vale_test/animation_writer.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"

using namespace vale_formats;
using vale_fuzz::require;

namespace {

// Seeds made with the animation writer, sample resources and one handwritten text start the fuzzer
// off. Each input is then parsed once, and a refusal has only its error checked, while an accepted
// definition goes through the frame list, stray line and keyword spelling checks. The names in
// this table are the only ones a keyword variant may be reported for, so a keyword added to the
// parser belongs here too.
constexpr std::string_view CANONICAL[] = {"BaseID", "AltBase", "Simple",    "Speed",   "LLinger", "Toward",
                                          "Away",   "Loop",    "Turn",      "EntryTile", "ExitTile"};

// An absent list passes, but a present one must hold a range. Both ends of a range count: {0, 3}
// and {7, 7} give 4 + 1 = 5 frames.
void check_frames(const std::optional<FrameList>& frames) {
    if (!frames) return;
    require(!frames->empty());
    std::size_t total = 0;
    for (const auto& r : *frames) {
        require(r.first <= r.last);
        total += std::size_t{r.last} - r.first + 1;
    }
    require(frame_count(*frames) == total);
}

std::vector<std::uint8_t> as_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    AnimationDef full;
    full.building = true;
    full.base_id = 30050;
    full.alt_base = 30060;
    full.simple = 1;
    full.speed = 4;
    full.llinger = 2;
    full.toward_frames = FrameList{{0, 3}, {7, 7}};
    full.away_frames = FrameList{{4, 6}};
    full.loop_frames = FrameList{{1, 2}};
    full.turn_frames = FrameList{{8, 9}};
    full.entry_tile = XyPair{-1, 2};
    full.exit_tile = XyPair{3, -4};
    full.unknown_keys.push_back({"Colour", "3 4", 0});
    AnimationDef animal;
    animal.base_id = 12;
    auto seeds = vale_fuzz::sample_resources(ResourceType::Animation, 0, 0xFFFFFFFF, 8);
    seeds.push_back(write_animation_def(full));
    seeds.push_back(write_animation_def(animal));
    // Spellings such as baseids, EntryTil and Spee differ from the table above, and the frame list
    // mixes a range, a single frame and a range of one.
    seeds.push_back(as_bytes("; comment\r\n\r\nAnimal ; kind\r\nbaseids 12\r\nEntryTil 1 , 2\r\nSpee 5\r\nLoop 1..3, 7 , 9..9\r\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto def = AnimationDef::parse_bytes(vale_fuzz::bytes(data, size));
    if (!def) {
        vale_fuzz::check_error(def.error());
        return 0;
    }
    for (const auto* frames : {&def->toward_frames, &def->away_frames, &def->loop_frames, &def->turn_frames})
        check_frames(*frames);
    // Line 1 at the earliest is the kind, so stray keyword lines come later.
    std::size_t last = 1;
    for (const auto& key : def->unknown_keys) {
        require(key.line > last && !key.keyword.empty());
        last = key.line;
    }
    last = 1;
    for (const auto& variant : def->keyword_variants) {
        require(variant.line > last && variant.written != variant.canonical);
        require(std::find(std::begin(CANONICAL), std::end(CANONICAL), variant.canonical) != std::end(CANONICAL));
        last = variant.line;
    }
    return 0;
}
