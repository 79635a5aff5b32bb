// A game on the sample catalogue played for two years with every tool the
// player has: placing, the bulldozer on things and on water, the net, the
// disasters from the menu, typed words, the microphone, mail answers, pauses,
// a change of climate and free items dropped. Played twice from one seed it
// tells the same story event for event and saves the same bytes; saved midway
// and loaded into a fresh simulation it plays on exactly as the game that
// kept running. The game saved and loaded midway hashes to a pinned digest.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "save_writer.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sim/busy_park.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/sim/store_catalog.hpp"

namespace {

using namespace vale_sim;
namespace sample = vale_test::sample;

constexpr std::uint32_t TICKS_PER_YEAR = 40 * 48;
constexpr std::uint32_t YEARS = 2;
// Inside a period, after all four disasters and the paused spell, before the
// player identifies anything or unlocks the special facility: a load counts
// the identified species again and clears the unlock, which a game that goes
// on does not.
constexpr std::uint32_t SAVE_AT = TICKS_PER_YEAR + 17;
constexpr std::uint32_t SEED = 20260611;

const Catalog& sample_catalog() {
    static const Catalog catalog = vale_test::store_catalog(*vale_test::open_sample_store()->store);
    return catalog;
}

bool in_map(int y, int x) { return y >= 0 && x >= 0 && y < static_cast<int>(MAP_SIZE) && x < static_cast<int>(MAP_SIZE); }

// The first cell of the wanted level, with nothing on it and no creature, in
// growing squares around `centre`.
std::optional<Tile> free_cell(const Park& park, Tile centre, TerrainLevel level) {
    for (int r = 0; r < 40; ++r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dy), std::abs(dx)) != r) continue;
                const int y = centre.y + dy, x = centre.x + dx;
                if (!in_map(y, x) || y < 2 || x < 2 || y > 125 || x > 125) continue;
                const std::uint32_t cell = static_cast<std::uint32_t>(y) * MAP_SIZE + static_cast<std::uint32_t>(x);
                if (park.tiles[cell].level == level && !park.cells()[cell] && park.creature_counts()[cell] == 0)
                    return Tile::from_cell_index(cell);
            }
        }
    }
    return std::nullopt;
}

std::optional<ObjectId> first_animal(const Park& park) {
    for (const auto& [id, creature] : park.creatures())
        if (creature.object_type != 0) return id;
    return std::nullopt;
}

// The player. Every command comes from the tick and the state of the park, so
// a game loaded from a save is played on just as the one that was saved.
class Ranger {
public:
    explicit Ranger(Simulation& sim) : sim_(sim) {}

    void play_tick(std::uint32_t tick) {
        tick_ = tick;
        plan(tick);
        record(sim_.tick());
    }

    std::vector<std::string> trace;

private:
    void apply(Command command) { record(sim_.apply(std::move(command))); }

    void record(const std::vector<GameEvent>& events) {
        for (const GameEvent& event : events) trace.push_back(fmt::format("{} {}", tick_, debug_text(event)));
    }

    const Park& park() const { return world_of(sim_).park; }

    Tile entrance(int dy, int dx) const {
        const Entrance& e = park().entrance;
        return Tile{static_cast<std::uint8_t>(std::clamp<int>(static_cast<int>(e.y) + dy, 2, 125)),
                    static_cast<std::uint8_t>(std::clamp<int>(static_cast<int>(e.x) + dx, 2, 125))};
    }

    void place_near(ObjectType type, Tile centre, TerrainLevel level = TerrainLevel::Land) {
        if (const auto tile = free_cell(park(), centre, level)) apply(cmd::Place{type, *tile});
    }

    void plan(std::uint32_t tick) {
        switch (tick) {
            case 0:
                apply(cmd::GenerateMap{});
                apply(cmd::StartPark{"Rowan", 0, 4});
                apply(cmd::SetViewport{Viewport{40, 40, 640, 420}});
                break;
            case 2: apply(cmd::TypedWord{"quintaro"}); break;
            case 5: furnish(); break;
            case 150: bulldoze_a_tree(); break;
            case 160: bulldoze_water(); break;
            case 300: apply(cmd::TriggerDisaster{DisasterKind::Fire}); break;
            case 700: apply(cmd::AddClock{120000}); break;
            case 900: apply(cmd::TriggerDisaster{DisasterKind::Kudzu}); break;
            case 1000:
                if (const auto tile = free_cell(park(), entrance(5, 5), TerrainLevel::Land))
                    apply(cmd::AdvisorRequest{std::nullopt, *tile});
                if (const auto id = first_animal(park()))
                    apply(cmd::AdvisorRequest{*id, park().creature(*id)->tile});
                break;
            case 1100: apply(cmd::TriggerDisaster{DisasterKind::Aliens}); break;
            case 1300: apply(cmd::TypedWord{"qopha"}); break;
            case 1400: apply(cmd::AdvisorFlag{1}); break;
            case 1460: apply(cmd::AdvisorDone{}); break;
            case 1500: apply(cmd::TriggerDisaster{DisasterKind::GarbageDump}); break;
            case 1600: apply(cmd::TypedWord{"whirlpox"}); break;
            case 1650: apply(cmd::TypedWord{"kzu"}); break;
            case 1700:
                apply(cmd::TypedWord{"cloverdock"});
                apply(cmd::SetGraphSlots{GraphSlots{ObjectType{105}, ObjectType{3}, std::nullopt, ObjectType{129}}});
                break;
            case 1800: apply(cmd::SetClimate{2}); break;
            case 1850: apply(cmd::SetPaused{true}); break;
            case 1860: apply(cmd::SetPaused{false}); break;
            // A load restarts the advisor's clock mark; so does the player here.
            case SAVE_AT: apply(cmd::MarkClock{}); break;
            case 2000:
                for (ObjectType type : {ObjectType{105}, ObjectType{3}, ObjectType{61}, ObjectType{105}})
                    apply(cmd::Identify{type});
                apply(cmd::TypedWord{"dingodingo"});
                place_near(sample::SPECIAL_FACILITY, entrance(-4, 4));
                break;
            case 2200: apply(cmd::TriggerDisaster{DisasterKind::Fire}); break;
            case 2800: drop_free_items(); break;
            case 2900: apply(cmd::SetAdvisorOn{false}); break;
            case 3000: apply(cmd::SetAdvisorOn{true}); break;
            case 3100: apply(cmd::SetNoPeeks{true}); break;
            case 3200: apply(cmd::SetDisastersOff{true}); break;
            case 3400: apply(cmd::TypedWord{"blimpo"}); break;
            case 3500: apply(cmd::SetDisastersOff{false}); break;
            // Late, for the crowd that they bring slows every tick after them.
            case 3700: apply(cmd::TypedWord{"posty"}); break;
            case 3750: apply(cmd::TypedWord{"fernswamp"}); break;
            default: break;
        }
        if (tick % 60 == 10 && tick < 1200) sow(tick / 60);
        if (tick % 97 == 50 && tick > 200) net_an_animal();
        if (tick % 480 == 400) answer_mail();
    }

    // A trail from the entrance with bins, facilities, a ranger station that
    // takes deliveries and a fire lookout beside it.
    void furnish() {
        for (int step = 1; step <= 14; ++step) apply(cmd::Place{sample::PATH, entrance(0, step)});
        apply(cmd::Place{sample::DELIVERY_POINT, entrance(-2, 4)});
        apply(cmd::Place{sample::LITTER_BIN, entrance(1, 3)});
        apply(cmd::Place{sample::LITTER_BIN, entrance(1, 10)});
        apply(cmd::Place{173, entrance(-1, 7)});
        apply(cmd::Place{172, entrance(2, 7)});
        apply(cmd::Place{sample::FIRE_TOWER, entrance(-1, 12)});
        apply(cmd::Place{177, entrance(3, 12)});
        // A refusal: the entrance's own trail is taken.
        apply(cmd::Place{sample::LITTER_BIN, entrance(0, 2)});
    }

    // Round n: a tree, a shrub or a flower, and a land animal or a bird or a
    // reptile around a centre that wanders over the middle of the map; now
    // and then a water bird and a marsh plant on the nearest water.
    void sow(std::uint32_t n) {
        const Tile centre{static_cast<std::uint8_t>(30 + (n * 17) % 68), static_cast<std::uint8_t>(30 + (n * 29) % 68)};
        place_near(static_cast<ObjectType>(3 + 3 * (n % 20)), centre);
        place_near(static_cast<ObjectType>(n % 2 ? 61 + n % 35 : 96 + n % 7), centre);
        if (n % 2 == 0) place_near(static_cast<ObjectType>(105 + n % 23), centre);
        if (n % 2 == 1) place_near(static_cast<ObjectType>(n % 3 ? 129 + n % 30 : 159 + n % 12), centre);
        if (n % 4 == 1) {
            place_near(sample::FISH_EATER, centre, TerrainLevel::Shallow);
            place_near(sample::VARIANT_PLANT, centre, TerrainLevel::Shallow);
        }
    }

    void bulldoze_a_tree() {
        for (const auto& [id, object] : park().objects()) {
            if (object.object_type >= 1 && object.object_type < sample::FIRST_SHRUB) {
                apply(cmd::Bulldoze{id, object.tile});
                return;
            }
        }
    }

    // Fills the water nearest the entrance one level, deep water first.
    void bulldoze_water() {
        for (TerrainLevel level : {TerrainLevel::Deep, TerrainLevel::Shallow}) {
            if (const auto tile = free_cell(park(), entrance(0, 0), level)) {
                apply(cmd::Bulldoze{std::nullopt, *tile});
                return;
            }
        }
    }

    void net_an_animal() {
        if (const auto id = first_animal(park())) apply(cmd::Net{*id});
    }

    // The inbox as it stands: letters opened, answered yes or no, left, or
    // deleted, by their place in it.
    void answer_mail() {
        static constexpr std::array<std::uint8_t, 5> ACTIONS = {3, 4, 0, 1, 2};
        const std::vector<Message> inbox = world_of(sim_).messages;
        for (std::size_t i = 0; i < inbox.size(); ++i)
            apply(cmd::MailAction{inbox[i].id, MailAnswer{ACTIONS[(inbox[i].id + i) % ACTIONS.size()]}});
    }

    // Every free item once, one of them twice.
    void drop_free_items() {
        std::vector<ObjectType> types;
        for (const auto& [type, count] : park().free_items) types.push_back(type);
        if (!types.empty()) types.push_back(types.front());
        apply(cmd::DropFreeItems{types});
    }

    Simulation& sim_;
    std::uint32_t tick_ = 0;
};

// What a saved park leaves to the game that loads it.
struct Session {
    World world;
    Sessions subsystems;
};

struct Playthrough {
    std::vector<std::string> trace;
    // The trace's length and the saved bytes when the game was saved midway.
    std::size_t saved_at_entry = 0;
    SaveBytes saved;
    // At the end: the park, and the session that the saved park leaves out.
    SaveBytes last;
    Situation situation;
    Sessions sessions;
};

// The session is the player's, not the park's: a fresh game takes it over
// from the one that saved, as the same running game would have it, so that
// all of the park comes from the bytes.
Simulation load_into_fresh_game(const Session& session, const SaveBytes& bytes) {
    Simulation fresh(sample_catalog(), SEED + 1);
    const World& from = session.world;
    World& w = world_of(fresh);
    w.situation = from.situation;
    w.clock_ms = from.clock_ms;
    w.clock_mark = from.clock_mark;
    w.park_started_ms = from.park_started_ms;
    w.viewport = from.viewport;
    w.identifications = from.identifications;
    w.advisor_on = from.advisor_on;
    w.special_unlock = from.special_unlock;
    w.no_peeks = from.no_peeks;
    w.last_disaster = from.last_disaster;
    w.park.free_items = from.park.free_items;
    EXPECT_TRUE(import_sessions(subsystems_of(fresh), session.subsystems).has_value());
    const auto loaded = fresh.load(bytes);
    EXPECT_TRUE(loaded.has_value()) << loaded.error().message();
    return fresh;
}

// The whole game in one simulation, or (`reload`) saved midway and played on
// in a fresh one.
Playthrough play(bool reload) {
    std::optional<Simulation> sim(std::in_place, sample_catalog(), SEED);
    std::optional<Ranger> ranger(std::in_place, *sim);
    Playthrough run;
    std::vector<std::string> before;
    for (std::uint32_t tick = 0; tick < YEARS * TICKS_PER_YEAR; ++tick) {
        if (tick == SAVE_AT) {
            run.saved_at_entry = ranger->trace.size();
            run.saved = sim->save();
            if (reload) {
                const Session session{world_of(*sim), export_sessions(subsystems_of(*sim))};
                before = std::move(ranger->trace);
                ranger.reset();
                sim.emplace(load_into_fresh_game(session, run.saved));
                EXPECT_TRUE(sim->save() == run.saved);
                ranger.emplace(*sim);
            }
        }
        ranger->play_tick(tick);
    }
    run.trace = std::move(before);
    run.trace.insert(run.trace.end(), ranger->trace.begin(), ranger->trace.end());
    run.last = sim->save();
    run.situation = world_of(*sim).situation;
    run.sessions = export_sessions(subsystems_of(*sim));
    return run;
}

// The first entry where two traces part, with the entries around it.
::testing::AssertionResult same_trace(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a == b) return ::testing::AssertionSuccess();
    const auto at = static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    auto failure = ::testing::AssertionFailure();
    failure << "the traces (" << a.size() << " and " << b.size() << " entries) part at entry " << at << "\n";
    for (std::size_t i = at >= 2 ? at - 2 : 0; i < at + 3; ++i) {
        failure << "  " << i << ": " << (i < a.size() ? a[i] : "(end)") << "  |  " << (i < b.size() ? b[i] : "(end)")
                << "\n";
    }
    return failure;
}

std::size_t count_with(const std::vector<std::string>& trace, std::string_view part) {
    return static_cast<std::size_t>(std::count_if(
        trace.begin(), trace.end(), [&](const std::string& text) { return text.find(part) != text.npos; }));
}

// Both games are played once for all the tests.
const Playthrough& straight_game() {
    static const Playthrough run = play(false);
    return run;
}
const Playthrough& reloaded_game() {
    static const Playthrough run = play(true);
    return run;
}

std::vector<std::string> part(const std::vector<std::string>& trace, std::size_t from, std::size_t to) {
    to = std::min(to, trace.size());
    from = std::min(from, to);
    return {trace.begin() + static_cast<std::ptrdiff_t>(from), trace.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST(Replay, TheSameGameTwiceTellsTheSameStoryAndSavesTheSameBytes) {
    const Playthrough& first = straight_game();
    // The script reached what it was written for.
    for (const std::string_view text :
         {"Placed {", "Refused {", "cause: Bulldozer", "cause: Net", "TerrainChanged {", "DisasterStarted(Fire)",
          "DisasterStarted(Kudzu)", "DisasterStarted(GarbageDump)", "DisasterStarted(Aliens)", "Cheat(\"QUINTARO\")",
          "Cheat(\"WHIRLPOX\")", "Cheat(\"DINGODINGO\")", "MailArrived", "YearEnd", "Paused", "MicReport",
          "MalloAppearance", "Spawned {"}) {
        EXPECT_GT(count_with(first.trace, text), 0u) << text;
    }
    // The second game is the same up to the save.
    const Playthrough& second = reloaded_game();
    EXPECT_TRUE(same_trace(part(first.trace, 0, first.saved_at_entry), part(second.trace, 0, second.saved_at_entry)));
    EXPECT_TRUE(first.saved == second.saved);
}

TEST(Replay, ASavedGameLoadedIntoAFreshSimulationPlaysOnAsTheOneThatKeptRunning) {
    const Playthrough& kept = straight_game();
    const Playthrough& reloaded = reloaded_game();
    const auto kept_on = part(kept.trace, kept.saved_at_entry, kept.trace.size());
    EXPECT_GT(count_with(kept_on, "YearEnd"), 0u);
    EXPECT_TRUE(same_trace(kept_on, part(reloaded.trace, reloaded.saved_at_entry, reloaded.trace.size())));
    EXPECT_TRUE(kept.last == reloaded.last);
    // The session handed over went on as it would have.
    EXPECT_EQ(kept.situation, reloaded.situation);
    ASSERT_EQ(kept.sessions.size(), reloaded.sessions.size());
    for (std::size_t i = 0; i < kept.sessions.size(); ++i)
        EXPECT_EQ(kept.sessions[i].bytes, reloaded.sessions[i].bytes) << kept.sessions[i].name;
}

// FNV-1a over the texts of the events, each closed by a newline, then over
// both saved parks.
std::uint64_t digest(const Playthrough& run) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const std::string& text : run.trace) {
        for (const char c : text) add(static_cast<std::uint8_t>(c));
        add('\n');
    }
    for (const std::uint8_t byte : run.saved) add(byte);
    for (const std::uint8_t byte : run.last) add(byte);
    return hash;
}

// The game that is saved and loaded midway, pinned: any change to what the
// simulation does (a draw more or less, an event in another order, a byte of
// the saved park) changes this number. Change it only with a change of
// behaviour that is meant.
TEST(Replay, TheScriptedGameKeepsItsPinnedDigest) {
    const Playthrough& run = reloaded_game();
    EXPECT_EQ(fmt::format("{:016x}", digest(run)), "6ef2ea2118053f6e")
        << run.trace.size() << " events, saved parks of " << run.saved.size() << " and " << run.last.size() << " bytes";
}

}  // namespace
