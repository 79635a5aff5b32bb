// The play fuzz harness keeps each input quick: whatever its bytes, an input
// runs at most one period of ticks, a few on the busy park, and builds at most
// one new map or park. The work is counted from the calls the simulation
// makes to recording subsystems, not taken from the harness's own count.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "play_program.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/catalog_builder.hpp"
#include "vale_test/sim/recording_subsystem.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
using namespace vale_sim_fuzz;
using vale_formats::ObjectCategory;

struct Work {
    std::size_t ticks = 0;
    int new_parks = 0;
};

const Catalog& small_catalog() {
    static const Catalog catalog = [] {
        vale_test::CatalogBuilder b;
        b.add(ObjectCategory::Tree, "oak");
        b.add(ObjectCategory::Mammal, "deer");
        return b.build();
    }();
    return catalog;
}

// What playing `bytes` makes a running simulation do.
Work work_of(std::span<const std::uint8_t> bytes) {
    auto log = std::make_shared<vale_test::CallLog>();
    Simulation sim(small_catalog(), 7, vale_test::recording_factory(log));
    world_of(sim).running = true;
    const int lists_before = log->lists_made;
    play(sim, bytes, plan_of(bytes));
    // A new map or park is the only thing that makes new subsystems.
    return {log->matching("visitors.tick").size(), log->lists_made - lists_before};
}

std::vector<std::uint8_t> repeated(std::initializer_list<std::uint8_t> step, std::size_t times) {
    std::vector<std::uint8_t> bytes{0};
    for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), step);
    return bytes;
}

// The program with a last byte that puts it on the busy park or a small one.
std::vector<std::uint8_t> on_park(std::vector<std::uint8_t> bytes, bool busy) {
    bytes.push_back(0);
    while (plan_of(bytes).busy != busy) ++bytes.back();
    return bytes;
}

TEST(PlayHarness, NoInputRunsMoreThanItsTicksOrBuildsMoreThanOnePark) {
    const std::uint8_t start = op_of<cmd::StartPark>();
    const std::vector<std::vector<std::uint8_t>> programs = {
        // The periods command twelve times, which once ran 1,200 ticks of the
        // busy park.
        repeated({OP_PERIODS, 7}, 12),
        repeated({OP_TICKS, 255}, 300),
        repeated({OP_ONE_TICK}, 2000),
        repeated({op_of<cmd::GenerateMap>(), start, 0, 0, 4, OP_TICKS, 255}, 100),
        repeated({start, 0, 0, 4, OP_PERIODS, 7}, 100),
    };
    for (const auto& program : programs) {
        for (const bool busy : {false, true}) {
            const Work work = work_of(on_park(program, busy));
            SCOPED_TRACE(testing::Message() << "program of " << program.size() << " bytes, busy park " << busy);
            EXPECT_LE(work.ticks, busy ? 4u : TICKS_PER_PERIOD);
            EXPECT_LE(work.new_parks, 1);
        }
    }
}

TEST(PlayHarness, AnInputStillRunsAWholePeriodOnTheSmallPark) {
    const auto program = repeated({OP_PERIODS, 7}, 12);
    ASSERT_FALSE(plan_of(program).busy);
    EXPECT_EQ(work_of(program).ticks, TICKS_PER_PERIOD);
}

}  // namespace
