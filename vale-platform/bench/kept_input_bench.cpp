// A million moves of the pointer in one stall, with a click and a key among
// them: pushed through the window's event filter, with the window's own
// watches, as SDL's X11 back end pushes what it reads after the stall, then
// read as the loop reads them. What SDL's queue has no room for the filter
// keeps, moves merged; the counters tell what it kept, in events and bytes
// (the memory a stall of any length costs beyond SDL's queue, which is let
// hold `SDL_QUEUE_ROOM` events), and the events the loop read.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstddef>

#include "vale_platform/testing/sdl_events.hpp"
#include "vale_test/bench_smoke.hpp"
#include "window/early_watches.hpp"
#include "window/input_times.hpp"
#include "window/mouse_repair.hpp"
#include "window/size_marks.hpp"

namespace {

namespace events = vale_platform::test_support;

void push(SDL_Event e) { vale_platform::push_event(e); }

void BM_AMillionMovesInOneStall(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const int moves = vale_test::bench_smoke() ? 10000 : 1000000;
    vale_platform::KeptSize most;
    std::size_t read = 0;
    {
        vale_platform::MouseRepair repair(nullptr);
        vale_platform::InputTimes times(nullptr);
        vale_platform::SizeMarks marks(nullptr);
        for (auto _ : state) {
            read = 0;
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
            // Nothing was read yet: the most it kept.
            most = vale_platform::kept_size();
            SDL_Event e;
            while (vale_platform::poll_event(e)) ++read;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    state.counters["kept_events"] = static_cast<double>(most.events);
    state.counters["kept_bytes"] = static_cast<double>(most.bytes);
    state.counters["read"] = static_cast<double>(read);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * moves);
}
BENCHMARK(BM_AMillionMovesInOneStall)->Unit(benchmark::kMillisecond);

}  // namespace
