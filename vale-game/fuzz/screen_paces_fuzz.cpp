// A player's acts on the game's own screens (the title menu and its saved
// parks, the name and map choice, the park with its tools, its menu bar and
// dialogs, the file dialog with saved parks, the computer): clicks, double
// clicks, clicks a second apart, drags, keys and keys held, the wheel, a
// finger's taps, long presses and drags, the window's close request and a
// minimise, played slowly with the game's steps between the
// inputs and as after a stall, every input at once at the times the player
// made them and then the steps. What the player decided comes out alike (see
// common/screen_paces.hpp for what is compared and what game time alone
// moves). The first byte picks the start, the next two where the window
// system's clock wraps; each further byte names an act, and an act aimed at
// a control takes the next byte, or two, as the control among those its
// screen shows as it begins.
#include <cstdio>
#include <cstdlib>

#include "common/screen_paces.hpp"
#include "vale_test/fuzz.hpp"

using namespace vale_test_paces;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Verdict verdict = play_both(run_of(data, size));
    if (!verdict.differences.empty()) {
        std::fprintf(stderr, "%s\n", verdict.report.c_str());
        std::abort();
    }
    return 0;
}

// The runs written by hand, their bytes found by playing each slowly.
std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const auto& [what, run] : hand_written_runs()) seeds.push_back(bytes_of(run));
    for (std::uint32_t seed = 1; seed <= 8; ++seed) seeds.push_back(bytes_of(random_run(seed, 16)));
    return seeds;
}

// The acts that take a control, each aimed at the first controls a screen
// shows, whole: a run that matters joins an act to the control it needs.
std::vector<std::vector<std::uint8_t>> vale_test::fuzz_dictionary() {
    std::vector<std::vector<std::uint8_t>> tokens;
    for (const Act act : {Act::Click, Act::DoubleClick, Act::Tap, Act::LongPress, Act::Move})
        for (std::uint8_t control = 0; control < 32; ++control)
            tokens.push_back({static_cast<std::uint8_t>(act), control});
    return tokens;
}
