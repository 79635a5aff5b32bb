// Playing a running game with any sequence of commands and ticks: whatever the
// player sends, with whatever values, nothing crashes, the park keeps its
// registry and its limits and saves, and for one input in four the saved
// bytes load into a fresh simulation and save again to the same bytes. The
// programs and their bounds are in play_program.hpp.
//
// Every input plays on its own copy of a game prepared once and frees all it
// allocates, so the fuzzer never plays an input a second time to look for a
// leak.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <vector>

#include "play_program.hpp"
#include "sim_fuzz.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sim/busy_park.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

using namespace vale_sim;
using namespace vale_sim_fuzz;

namespace {

// The small park: the busy park's mix of things on a corner of the map, with
// land, shallows and a lake. Its ticks cost a fraction of the busy park's.
constexpr std::uint32_t SMALL_PARK_SIDE = 32;

// The busy park has run to the last tick before the breeding period of its
// 29th: a little over two seasons, so that plants have grown and seeded,
// animals bred, visitors come and litter lies about.
constexpr std::uint32_t BUSY_WARM_UP_TICKS = 29 * TICKS_PER_PERIOD - 1;

const Viewport VIEWPORT{30, 30, 640, 420};

// A simulation with another's whole state, subsystems included.
Simulation copy_of(const Simulation& from) {
    Simulation to(sample_catalog(), 1);
    world_of(to) = world_of(from);
    subsystems_of(to).clear();
    for (const auto& subsystem : subsystems_of(from)) subsystems_of(to).push_back(subsystem->clone_box());
    return to;
}

// The small park through its first year, kept at the last tick of every
// second period and of the year: inputs start in any season, on a park young
// or grown, before a period that breeds, one that does not, and the turn of
// the year.
const std::vector<Simulation>& small_park_moments() {
    static const std::vector<Simulation> moments = [] {
        std::vector<Simulation> kept;
        Simulation s = vale_test::busy_simulation(sample_catalog(), vale_test::BUSY_PARK_SEED, SMALL_PARK_SIDE);
        s.apply(cmd::SetViewport{VIEWPORT});
        for (;;) {
            const World& w = world_of(s);
            const std::uint32_t step = w.park.calendar.step;
            if (w.tick_in_period == TICKS_PER_PERIOD - 1) {
                if (step % 2 == 0 || step == STEPS_PER_YEAR - 1) kept.push_back(copy_of(s));
                if (step == STEPS_PER_YEAR - 1) break;
            }
            s.tick();
        }
        return kept;
    }();
    return moments;
}

const Simulation& busy_park() {
    static const Simulation busy = [] {
        Simulation s = vale_test::busy_simulation(sample_catalog());
        s.apply(cmd::SetViewport{VIEWPORT});
        for (std::uint32_t i = 0; i < BUSY_WARM_UP_TICKS; ++i) s.tick();
        return s;
    }();
    return busy;
}

const Simulation& prepared(const Plan& plan) {
    if (plan.busy) return busy_park();
    const auto& moments = small_park_moments();
    return moments[plan.moment % moments.size()];
}

// Everything a park must hold to be drawn, played on and saved.
void check_park(const World& w) {
    check_limits(w);
    require(vale_test::registry_faults(w.park).empty());
    for (const auto& [id, creature] : w.park.creatures()) {
        require(creature.tile.y < MAP_SIZE && creature.tile.x < MAP_SIZE);
        require(creature.progress <= PROGRESS_MAX);
        const CreatureMotion m = creature.motion;
        require(m.moving == 1 ? m.direction >= 1 && m.direction <= 8 : m.moving == 0 && m.direction <= 3 && m.step == 0);
        if (creature.object_type != 0) require(!creature.colour_set && w.object_vitals.contains(id));
        if (creature.colour_set) require(*creature.colour_set < 108);
    }
    for (const auto& [id, object] : w.park.objects()) {
        require(object.use.phase == USE_FREE || object.use.phase <= 3);
        require(object.use.phase == USE_FREE || object.use.colour_set < 108);
    }
    for (const auto& [id, vitals] : w.object_vitals) require(w.park.object(id) || w.park.creature(id));
    for (const Message& message : w.messages) require(message.id < w.next_message_id);
    require(w.park.cold_level <= 3);
}

// Seed programs: the moment, then a byte list per step. Each checks the save
// round trip, on the busy park or a small one as asked: a last step, ticks
// once the budget is spent, makes the sum of the bytes choose so.
std::vector<std::uint8_t> program(bool busy, std::uint8_t moment,
                                  std::initializer_list<std::initializer_list<std::uint8_t>> steps) {
    std::vector<std::uint8_t> bytes{moment};
    for (const auto& step : steps) bytes.insert(bytes.end(), step.begin(), step.end());
    std::uint8_t sum = OP_TICKS;
    for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    bytes.insert(bytes.end(), {OP_TICKS, static_cast<std::uint8_t>((busy ? BUSY_SUM : 0) - sum)});
    const Plan plan = plan_of(bytes);
    require(plan.busy == busy && plan.round_trip);
    return bytes;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    const std::uint8_t word = 0x80;
    // Moments of the small park (every second period): before the turn of
    // its year, young, and grown in the summer.
    const std::uint8_t year_end = STEPS_PER_YEAR / 2;
    const std::uint8_t young = 0;
    const std::uint8_t summer = 14;
    return {
        // The tools on the running park: place, bulldoze, net, the
        // microphone, disasters and words, with ticks between.
        program(false, year_end,
                {{op_of<cmd::Place>(), 105, 20, 20},
                 {op_of<cmd::Place>(), 174, 21, 21},
                 {op_of<cmd::Place>(), 255, 0xFF, 0x7F, 200, 3},
                 {OP_ONE_TICK},
                 {op_of<cmd::Bulldoze>(), 1, 1, 5, 0, 20, 20},
                 {op_of<cmd::Bulldoze>(), 0, 10, 10},
                 {op_of<cmd::Net>(), 0, 3, 0},
                 {op_of<cmd::Net>(), 3, 1, 2, 3, 4},
                 {op_of<cmd::AdvisorRequest>(), 0, 16, 16},
                 {op_of<cmd::AdvisorRequest>(), 1, 0, 7, 0, 0, 0},
                 {op_of<cmd::TriggerDisaster>(), 0},
                 {OP_TICKS, 29},
                 {op_of<cmd::TriggerDisaster>(), 1},
                 {op_of<cmd::TriggerDisaster>(), 2},
                 {op_of<cmd::TriggerDisaster>(), 3},
                 {op_of<cmd::TypedWord>(), word + 0},
                 {op_of<cmd::TypedWord>(), word + 1},
                 {op_of<cmd::TypedWord>(), word + 2},
                 {op_of<cmd::TypedWord>(), word + 3},
                 {op_of<cmd::TypedWord>(), word + 4},
                 {op_of<cmd::TypedWord>(), word + 5},
                 {op_of<cmd::TypedWord>(), word + 6},
                 {op_of<cmd::TypedWord>(), word + 7},
                 {op_of<cmd::TypedWord>(), word + 8},
                 {op_of<cmd::TypedWord>(), 3, 'a', 'b', 'c'},
                 {OP_TICKS, 8}}),
        // The menus, the clock, mail, the PDA and the switches, and a park
        // started with values out of range.
        program(false, summer,
                {{op_of<cmd::SetPaused>(), 1},
                 {OP_TICKS, 10},
                 {op_of<cmd::SetPaused>(), 0},
                 {op_of<cmd::SetMapCategories>(), 0x15},
                 {op_of<cmd::AddClock>(), 0x40, 0xD4, 0x01, 0x00},
                 {op_of<cmd::MarkClock>()},
                 {op_of<cmd::SetNoPeeks>(), 1},
                 {op_of<cmd::SetViewport>(), 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0},
                 {op_of<cmd::SetDisastersOff>(), 1},
                 {op_of<cmd::SetAdvisorOn>(), 0},
                 {op_of<cmd::SetAdvisorOn>(), 1},
                 {op_of<cmd::AdvisorFlag>(), 1},
                 {op_of<cmd::AdvisorDone>()},
                 {op_of<cmd::MailAction>(), 0, 3},
                 {op_of<cmd::MailAction>(), 0x81, 2},
                 {op_of<cmd::Identify>(), 105},
                 {op_of<cmd::Identify>(), 0},
                 {op_of<cmd::Identify>(), 255, 0xFF, 0xFF},
                 {op_of<cmd::SetClimate>(), 7},
                 {op_of<cmd::SetClimate>(), 200},
                 {op_of<cmd::SetGraphSlots>(), 0x1F, 105, 3, 0, 255, 0x00, 0x10, 129},
                 {op_of<cmd::DropFreeItems>(), 3, 21, 21, 0},
                 {OP_ONE_TICK},
                 {OP_TICKS, 27},
                 {op_of<cmd::StartPark>(), 0, 200, 250}}),
        // A new map, with commands sent while not running.
        program(false, young,
                {{op_of<cmd::GenerateMap>()},
                 {OP_TICKS, 5},
                 {op_of<cmd::Place>(), 105, 60, 60},
                 {op_of<cmd::TypedWord>(), word + 2},
                 {op_of<cmd::Identify>(), 3},
                 {OP_TICKS, 33}}),
        // A new park on the same land, played for a period.
        program(false, young, {{op_of<cmd::StartPark>(), 4, 'R', 'o', 'w', 'a', 2, 8}, {OP_TICKS, 39}}),
        // The tools and a period step on the crowded park.
        program(true, 0,
                {{op_of<cmd::Place>(), 105, 60, 60},
                 {op_of<cmd::Bulldoze>(), 1, 1, 5, 0, 60, 60},
                 {op_of<cmd::Net>(), 0, 3, 0},
                 {op_of<cmd::AdvisorRequest>(), 0, 64, 64},
                 {op_of<cmd::TriggerDisaster>(), 0},
                 {op_of<cmd::TypedWord>(), word + 2},
                 {OP_TICKS, 3}}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const Plan plan = plan_of(bytes);
    Simulation sim = copy_of(prepared(plan));
    play(sim, bytes, plan);
    check_park(world_of(sim));

    const std::vector<std::uint8_t> saved = sim.save();
    if (!plan.round_trip) return 0;
    Simulation fresh(sample_catalog(), 1);
    if (auto loaded = fresh.load(saved); !loaded) {
        std::fprintf(stderr, "the saved park does not load: %s\n", loaded.error().message().c_str());
        require(false);
    }
    check_park(world_of(fresh));
    require(fresh.save() == saved);
    return 0;
}
