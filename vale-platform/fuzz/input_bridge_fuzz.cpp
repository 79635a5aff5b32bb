// The overlay's input bridge under any run of a player's acts (moves, clicks,
// drags, taps and finger flicks, keys typed, held and rolled over, text, the
// wheel up, down and sideways, the focus blinking, presses cut off, the
// pointer leaving, the next press racing the repair of SDL's X11 back end,
// seconds passing inside a press, a tap or between turns, clicks and taps a
// second apart, the window's size changed and back under a press, right
// after a click or a tap, or across a drag, on a touch screen or a desktop,
// more moves than SDL's queue holds, then a click where the pointer rests, or
// a click, a tap and Escape in the same stall; the overlay's window centred,
// so that a change of size moves it): the game, the overlay's widgets and
// what stays held come out the same whether the overlay's passes fall between
// the window system's events, take them as a backlog at once, or take them as
// SDL hands them over after a stall of the loop (read at once and stamped
// with that moment, the window system's own times alongside, the window at
// its last size, changes of size merged, what comes past the room of its
// queue kept by the window's event filter), every press the game hears ends
// for it, and every finger's landing and lift reaches the game at the time it
// was made. Each byte of the input is one act or none (see act_named_by).

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "bridge_rig.hpp"
#include "vale_test/fuzz.hpp"
// Last: the window system's headers name common words.
#include "x11_hand.hpp"

using vale_test_window::Act;
using vale_test_window::acts_of;
using vale_test_window::BridgeRig;
using vale_test_window::bytes_of;
using vale_test_window::Outcome;
using vale_test_window::Pace;

namespace {

// What the toolkit holds before each pass, each state a feature of its own.
// The toolkit is built without the fuzzer's coverage, so the states input
// leaves it in (a window the wheel holds, the pointer nowhere, a widget
// active) would otherwise all look alike to the fuzzer, and a run that
// reaches a new one would not be kept to build on.
enum : unsigned {
    TURNING = 1,  // a wheel turn waits for the pass
    // More than one: turns that the window system sent apart and the pass
    // takes together, where the toolkit sees them at one time.
    TURNS = 2,
    // The window the wheel last turned, which the toolkit holds: the list,
    // the shelf or its strip, or (both) another.
    LIST_HELD = 4,
    SHELF_HELD = 8,
    POINTER_SEEN = 16,  // its pointer is somewhere
    HOVERING = 32,      // over one of its windows
    ACTIVE = 64,        // a widget of it is active
    KEYBOARD = 128,     // it wants the keyboard
    PRESSED = 256,      // a button of its mouse is down
    TOOLKIT_STATES = 512,
};
__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t toolkit_states[TOOLKIT_STATES];

unsigned held_window(const ImGuiWindow* w) {
    if (!w) return 0;
    if (std::strstr(w->Name, "##list")) return LIST_HELD;
    if (std::strstr(w->Name, "##shelf") || std::strstr(w->Name, "##strip")) return SHELF_HELD;
    return LIST_HELD | SHELF_HELD;
}

void count_toolkit_state() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiIO& io = g.IO;
    unsigned state = 0;
    const float turns = std::fabs(io.MouseWheel) + std::fabs(io.MouseWheelH);
    if (turns > 0.0f) state |= TURNING;
    if (turns > 1.0f) state |= TURNS;
    state |= held_window(g.WheelingWindow);
    if (ImGui::IsMousePosValid(&io.MousePos)) state |= POINTER_SEEN;
    if (g.HoveredWindow) state |= HOVERING;
    if (g.ActiveId != 0) state |= ACTIVE;
    if (io.WantCaptureKeyboard) state |= KEYBOARD;
    if (io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2]) state |= PRESSED;
    std::uint8_t& count = toolkit_states[state];
    if (count < 255) ++count;
}

BridgeRig& rig() {
    // Nothing is shown: any driver draws into memory as well as the one asked for.
    static const bool video = [] {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    static BridgeRig rig;
    if (!video) {
        std::fprintf(stderr, "SDL's offscreen video could not start: %s\n", SDL_GetError());
        std::abort();
    }
    static const bool modelled = [] {
        // The model never ignores the click that gives the focus, as SDL may.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        rig.before_pass = count_toolkit_state;
        rig.model = [](vale_platform::MouseRepair& repair, Uint32 window) -> BridgeRig::Hand {
            auto hand = std::make_shared<vale_test_window::X11Hand>(repair, window, true);
            return [hand](const SDL_Event& op) { return hand->play(op); };
        };
        return true;
    }();
    (void)modelled;
    return rig;
}

void fail(const char* what, const std::vector<Act>& acts, Pace pace, const Outcome& burst, const Outcome& slow) {
    std::ostringstream out;
    out << what << "\nacts:";
    for (const Act a : acts) out << ' ' << vale_test_window::act_name(a);
    // The run to keep among the regressions holds each act as its own value.
    out << "\nto keep: printf '";
    for (const std::uint8_t b : bytes_of(acts)) out << "\\x" << std::hex << static_cast<int>(b) << std::dec;
    out << "' >RUN";
    out << "\n";
    PrintTo(pace, &out);
    out << ": ";
    PrintTo(burst, &out);
    out << "\nslowly: ";
    PrintTo(slow, &out);
    std::fprintf(stderr, "%s\n", out.str().c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Act> acts = acts_of(data, size);
    BridgeRig& r = rig();
    const Outcome slow = r.play(acts, Pace::Slowly);
    for (const Pace pace : vale_test_window::AT_ONCE) {
        const Outcome burst = r.play(acts, pace);
        if (!(burst == slow)) fail("a burst went elsewhere than the same input slowly", acts, pace, burst, slow);
        if (burst.unended || slow.unended) fail("a press the game heard never ended", acts, pace, burst, slow);
        if (burst.held || slow.held) fail("a press or a key stays held once all is over", acts, pace, burst, slow);
        if (burst.mistimed || slow.mistimed)
            fail("a finger's landing or lift reached the game at another time than it was made", acts, pace, burst,
                 slow);
    }
    return 0;
}

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    for (const auto& [what, acts] : vale_test_window::HAND_WRITTEN_RUNS) seeds.push_back(bytes_of(acts));
    seeds.push_back(bytes_of(vale_test_window::RACE_RUN));
    for (unsigned seed = 1; seed <= 24; ++seed) seeds.push_back(bytes_of(vale_test_window::random_acts(seed, 24)));
    for (unsigned seed = 1; seed <= 48; ++seed) seeds.push_back(bytes_of(vale_test_window::mixed_acts(seed, 16)));
    return seeds;
}

// Every act followed by every act. A fault may need acts side by side (the
// wheel turned on the list, a move away and back in one pass, the wheel again)
// where nothing the fuzzer sees changes until all are there, and mutations
// byte by byte seldom make them; as tokens, each pair goes in whole.
std::vector<std::vector<std::uint8_t>> vale_test::fuzz_dictionary() {
    std::vector<std::vector<std::uint8_t>> tokens;
    for (const Act first : vale_test_window::ALL_ACTS)
        for (const Act second : vale_test_window::ALL_ACTS) tokens.push_back(bytes_of({first, second}));
    return tokens;
}
