// A million moves in one stall, pushed through the window's event filter,
// with the window's own watches, as SDL's X11 back end pushes what it reads
// after the stall, then read as the loop reads them: hover moves with a click
// and a key among them; moves under a press held; two fingers moving in turn
// with a tap every thousand moves. What SDL's queue has no room for the
// filter keeps (hover moves merged, every move under a press or a finger
// kept); the counters tell what it kept at most, in events and bytes (the
// memory a stall costs beyond SDL's queue, which is let hold
// `SDL_QUEUE_ROOM` events), the events the loop read, and the peak of the
// process's memory while the stall's input was kept and read (`peak_mb`,
// above what it held before). The time of an iteration is the time the loop
// takes to answer after the stall: SDL's reading of the burst and the loop's.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "vale_platform/testing/sdl_events.hpp"
#include "vale_test/bench_smoke.hpp"
#include "window/early_watches.hpp"
#include "window/input_times.hpp"
#include "window/mouse_repair.hpp"
#include "window/size_marks.hpp"

namespace {

namespace events = vale_platform::test_support;

void push(SDL_Event e) { vale_platform::push_event(e); }

// A line of the process's status in kB, such as "VmRSS:" (Linux; 0
// elsewhere).
long status_kb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stol(line.substr(field.size()));
    return 0;
}
// The most memory the process held since the last `reset_peak`.
long peak_kb() { return status_kb("VmHWM:"); }
long resident_kb() { return status_kb("VmRSS:"); }
void reset_peak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Runs a stall of `moves` (as `stall` pushes them) through the filter with
// the window's watches, reads it, and sets the counters.
template <class Stall>
void run_stall(benchmark::State& state, int moves, Stall stall) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    vale_platform::KeptSize most;
    std::size_t read = 0;
    long peak = 0;
    {
        vale_platform::MouseRepair repair(nullptr);
        vale_platform::InputTimes times(nullptr);
        vale_platform::SizeMarks marks(nullptr);
        for (auto _ : state) {
            read = 0;
            // What the last iteration kept goes back to the system first, so
            // that this one's peak counts its own.
            malloc_trim(0);
            const long before = resident_kb();
            reset_peak();
            stall(moves);
            // Nothing was read yet: the most it kept.
            most = vale_platform::kept_size();
            SDL_Event e;
            while (vale_platform::poll_event(e)) ++read;
            peak = peak_kb() - before;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    state.counters["kept_events"] = static_cast<double>(most.events);
    state.counters["kept_bytes"] = static_cast<double>(most.bytes);
    state.counters["read"] = static_cast<double>(read);
    state.counters["peak_mb"] = static_cast<double>(peak) / 1024.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * moves);
}

int million() { return vale_test::bench_smoke() ? 10000 : 1000000; }

void BM_AMillionMovesInOneStall(benchmark::State& state) {
    run_stall(state, million(), [](int moves) {
        for (int i = 0; i < moves; ++i) {
            push(events::motion_event(100 + i % 2 * 20, 100 + i % 2 * 10));
            // A click, and a key with its text, among them.
            if (i % (moves / 4) == moves / 8) {
                push(events::button_event(true));
                push(events::button_event(false));
                push(events::key_event(true, SDL_SCANCODE_A));
                push(events::text_event("a"));
                push(events::key_event(false, SDL_SCANCODE_A));
            }
        }
    });
}
BENCHMARK(BM_AMillionMovesInOneStall)->Unit(benchmark::kMillisecond);

// A drag: the press, a million moves with it held (each carrying the button,
// as SDL's do), the release.
void BM_AMillionMovesUnderAHeldPress(benchmark::State& state) {
    run_stall(state, million(), [](int moves) {
        push(events::button_event(true));
        for (int i = 0; i < moves; ++i) {
            SDL_Event e = events::motion_event(100 + i % 200, 100 + i % 150);
            e.motion.state = SDL_BUTTON_LMASK;
            push(e);
        }
        push(events::button_event(false));
    });
}
BENCHMARK(BM_AMillionMovesUnderAHeldPress)->Unit(benchmark::kMillisecond);

// Two fingers held, moving in turn (the first with the mouse SDL makes of
// it), and a third finger's tap every thousand moves.
void BM_TwoFingersInTurnWithATapEveryThousandMoves(benchmark::State& state) {
    run_stall(state, million(), [](int moves) {
        const auto finger = [](Uint32 type, SDL_FingerID id, int i) {
            return events::finger_event(type, id, static_cast<float>(100 + i % 300), static_cast<float>(100 + id * 50),
                                        640, 480);
        };
        push(events::motion_event(100, 150, true));
        push(events::button_event(true, SDL_BUTTON_LEFT, true));
        push(finger(SDL_FINGERDOWN, 1, 0));
        push(finger(SDL_FINGERDOWN, 2, 0));
        for (int i = 0; i < moves; ++i) {
            const SDL_FingerID id = 1 + i % 2;
            if (id == 1) push(events::motion_event(100 + i % 300, 150, true));
            push(finger(SDL_FINGERMOTION, id, i));
            if (i % 1000 == 999) {
                push(finger(SDL_FINGERDOWN, 3, i));
                push(finger(SDL_FINGERUP, 3, i));
            }
        }
        push(finger(SDL_FINGERUP, 2, moves));
        push(events::button_event(false, SDL_BUTTON_LEFT, true));
        push(finger(SDL_FINGERUP, 1, moves));
    });
}
BENCHMARK(BM_TwoFingersInTurnWithATapEveryThousandMoves)->Unit(benchmark::kMillisecond);

}  // namespace
