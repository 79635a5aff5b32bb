// A whole park on the sample game's catalogue, played for years with all six
// subsystems: visitors at their facilities, plants and animals, disasters, the
// mail answered and the advisor's peeks taken up as the park screen would.
// One seed and one way of playing give the same events every time, and a park
// saved and loaded midway plays on exactly like the one that was not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vale_test/sim/store_catalog.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sim/event_matcher.hpp"
#include "vale_test/temp_dir.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace {

using namespace vale_sim;
namespace sample = vale_test::sample;

constexpr std::uint32_t TICKS_PER_YEAR = 40 * 48;

const Catalog& sample_catalog() {
    static const Catalog catalog = [] {
        vale_test::TempDir dir;
        EXPECT_TRUE(vale_test::write_sample_game(dir.path()).has_value());
        auto store = game_data::GameData::open(dir.path());
        EXPECT_TRUE(store.has_value());
        return store ? vale_test::store_catalog(**store) : Catalog{};
    }();
    return catalog;
}

// The player: a fixed plan of commands by tick, and the answers the screens
// give to what the simulation tells them.
class Player {
public:
    explicit Player(Simulation& sim) : sim_(sim) {}

    // The commands due before tick `tick`, then the tick itself.
    void play_tick(std::uint32_t tick) {
        tick_ = tick;
        if (tick == 0) open_park();
        if (tick == 5) furnish();
        if (tick % 97 == 3) sow(tick);
        // The player lets time run faster now and then, which brings the reports sooner.
        if (tick % 240 == 120) apply(cmd::AddClock{90000});
        if (tick % 480 == 200) apply(cmd::Identify{static_cast<ObjectType>(105 + (tick / 480) % 60)});
        if (tick == 3000) apply(cmd::TypedWord{"qopha"});
        if (tick == 4500) apply(cmd::TypedWord{"posty"});
        const auto [first, last] = later_.equal_range(tick);
        std::vector<Command> due;
        for (auto it = first; it != last; ++it) due.push_back(it->second);
        later_.erase(first, last);
        for (auto& command : due) apply(std::move(command));
        record(sim_.tick());
    }

    std::vector<std::string> trace;

private:
    void apply(Command command) { record(sim_.apply(std::move(command))); }

    void record(const std::vector<GameEvent>& events) {
        for (const GameEvent& event : events) {
            trace.push_back(debug_text(event));
            answer(event);
        }
    }

    // What the park screen and the PDA do about the events.
    void answer(const GameEvent& event) {
        if (const auto* peek = std::get_if<ev::MalloPeek>(&event)) {
            // The clip ends before the next tick; the player clicks on every
            // other call.
            if (peek->call % 2 == 0) later_.emplace(tick_ + 1, cmd::AdvisorFlag{1});
        } else if (std::holds_alternative<ev::MalloAppearance>(event)) {
            later_.emplace(tick_ + 60, cmd::AdvisorDone{});
        } else if (const auto* mail = std::get_if<ev::MailArrived>(&event)) {
            const std::uint8_t action = mail->id % 4 == 0 ? 2 : 3;
            later_.emplace(tick_ + 30 + mail->id % 50, cmd::MailAction{mail->id, MailAnswer::Close});
            later_.emplace(tick_ + 90 + mail->id % 50, cmd::MailAction{mail->id, MailAnswer{action}});
        }
    }

    void open_park() {
        apply(cmd::GenerateMap{});
        apply(cmd::StartPark{"Rowan", 0, 5});
        apply(cmd::TypedWord{"quintaro"});
        apply(cmd::SetViewport{Viewport{40, 40, 640, 420}});
    }

    // Facilities around the entrance: a trail, bins, a bench, the ranger
    // station that receives deliveries, a fire lookout and a picnic area.
    void furnish() {
        const Entrance& entrance = world_of(sim_).park.entrance;
        const auto at = [&](int dy, int dx) {
            return Tile{static_cast<std::uint8_t>(std::clamp<int>(static_cast<int>(entrance.y) + dy, 2, 125)),
                        static_cast<std::uint8_t>(std::clamp<int>(static_cast<int>(entrance.x) + dx, 2, 125))};
        };
        for (int step = 1; step <= 12; ++step) apply(cmd::Place{sample::PATH, at(0, step)});
        apply(cmd::Place{sample::DELIVERY_POINT, at(-2, 4)});
        apply(cmd::Place{sample::LITTER_BIN, at(1, 3)});
        apply(cmd::Place{sample::LITTER_BIN, at(1, 9)});
        apply(cmd::Place{173, at(-1, 6)});
        apply(cmd::Place{172, at(2, 7)});
        apply(cmd::Place{sample::FIRE_TOWER, at(-1, 11)});
        apply(cmd::Place{177, at(3, 11)});
    }

    // Plants and animals spread over the middle of the map, a few at a time.
    void sow(std::uint32_t tick) {
        const std::uint32_t round = tick / 97;
        if (round > 40) return;
        for (std::uint32_t i = 0; i < 6; ++i) {
            const std::uint32_t n = round * 6 + i;
            const Tile tile{static_cast<std::uint8_t>(30 + (n * 7) % 70), static_cast<std::uint8_t>(30 + (n * 13) % 70)};
            ObjectType type = 0;
            switch (n % 6) {
                case 0: type = static_cast<ObjectType>(3 + 3 * (n % 20)); break;  // a grown tree
                case 1: type = static_cast<ObjectType>(61 + n % 35); break;       // a shrub
                case 2: type = static_cast<ObjectType>(96 + n % 7); break;        // a flower
                case 3: type = static_cast<ObjectType>(105 + n % 24); break;      // a mammal
                case 4: type = static_cast<ObjectType>(129 + n % 30); break;      // a bird
                default: type = static_cast<ObjectType>(159 + n % 12); break;     // a reptile
            }
            apply(cmd::Place{type, tile});
        }
    }

    Simulation& sim_;
    std::uint32_t tick_ = 0;
    std::multimap<std::uint32_t, Command> later_;
};

std::vector<std::string> play(std::uint32_t seed, std::uint32_t ticks) {
    Simulation sim(sample_catalog(), seed);
    Player player(sim);
    for (std::uint32_t tick = 0; tick < ticks; ++tick) player.play_tick(tick);
    player.trace.push_back("rng " + std::to_string(world_of(sim).rng_state));
    return player.trace;
}

std::size_t count_starting(const std::vector<std::string>& trace, std::string_view start) {
    return static_cast<std::size_t>(
        std::count_if(trace.begin(), trace.end(), [&](const std::string& text) { return text.starts_with(start); }));
}

TEST(FullPark, YearsOfPlayReplayEventForEvent) {
    ASSERT_FALSE(sample_catalog().records.empty());
    const auto first = play(4242, 3 * TICKS_PER_YEAR);
    // Everything took part: the park was furnished and planted, visitors came,
    // mail came and was answered, the advisor peeked, came and spoke.
    for (const std::string_view start : {"Placed", "Spawned", "DateChanged", "YearEnd", "MailArrived", "MalloPeek",
                                         "MalloAppearance", "Cheat", "MoneyChanged"}) {
        EXPECT_GT(count_starting(first, start), 0u) << start;
    }
    EXPECT_EQ(first, play(4242, 3 * TICKS_PER_YEAR));
}

TEST(FullPark, SavedAndLoadedParkPlaysOnLikeTheOneThatWasNot) {
    Simulation kept(sample_catalog(), 99);
    Simulation reloaded(sample_catalog(), 99);
    Player kept_player(kept);
    Player reloaded_player(reloaded);
    const std::uint32_t save_at = TICKS_PER_YEAR + 345;
    for (std::uint32_t tick = 0; tick < save_at; ++tick) {
        kept_player.play_tick(tick);
        reloaded_player.play_tick(tick);
    }
    ASSERT_EQ(kept_player.trace, reloaded_player.trace);

    const auto bytes = reloaded.save();
    ASSERT_TRUE(reloaded.load(bytes).has_value());
    EXPECT_EQ(reloaded.save(), bytes);
    // A load starts the advisor's park timers afresh and counts the identified
    // species again, as for a new park; do the same to the park that goes on.
    World& world = world_of(kept);
    world.clock_mark = world.clock_ms;
    world.park_started_ms = world.clock_ms;
    world.identifications += static_cast<std::uint32_t>(world.identified.size());
    world.special_unlock = false;
    world.situation.ticked = true;
    EXPECT_EQ(reloaded.world().identifications, world.identifications);

    const std::size_t before = kept_player.trace.size();
    for (std::uint32_t tick = save_at; tick < save_at + TICKS_PER_YEAR; ++tick) {
        kept_player.play_tick(tick);
        reloaded_player.play_tick(tick);
    }
    const std::vector<std::string> kept_on(kept_player.trace.begin() + static_cast<std::ptrdiff_t>(before),
                                           kept_player.trace.end());
    const std::vector<std::string> reloaded_on(reloaded_player.trace.begin() + static_cast<std::ptrdiff_t>(before),
                                               reloaded_player.trace.end());
    EXPECT_GT(count_starting(kept_on, "MailArrived"), 0u);
    EXPECT_GT(count_starting(kept_on, "MalloAppearance"), 0u);
    EXPECT_EQ(kept_on, reloaded_on);
    EXPECT_EQ(kept.save(), reloaded.save());
    EXPECT_EQ(kept.world().situation, reloaded.world().situation);
}

}  // namespace
