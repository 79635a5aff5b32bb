// Playing a running game with any sequence of commands and ticks: whatever the
// player sends, with whatever values, nothing crashes, the park keeps its
// registry and its limits, and it saves to bytes that load into a fresh
// simulation and save again to the same bytes.
//
// An input is a little program. Each step starts with an operation byte: the
// values below COMMAND_COUNT apply that command (its payload read from the
// bytes after it), the others run ticks. Missing bytes read as 0.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim_fuzz.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/sim/busy_park.hpp"
#include "vale_test/sim/park_builder.hpp"
#include "vale_test/sim/sim_access.hpp"

using namespace vale_sim;
using vale_sim_fuzz::require;
using vale_sim_fuzz::sample_catalog;

namespace {

constexpr std::uint8_t COMMAND_COUNT = std::variant_size_v<Command>;
// Operations after the commands.
constexpr std::uint8_t OP_ONE_TICK = COMMAND_COUNT;
constexpr std::uint8_t OP_TICKS = COMMAND_COUNT + 1;    // 1 to 256 ticks
constexpr std::uint8_t OP_PERIODS = COMMAND_COUNT + 2;  // 1 to 8 whole periods
constexpr std::uint8_t OP_COUNT = COMMAND_COUNT + 3;

// Bounds that keep one input quick.
constexpr std::uint32_t MAX_TICKS = 1200;
constexpr std::size_t MAX_STEPS = 400;
constexpr std::size_t MAX_TEXT = 40;
constexpr std::size_t MAX_FREE_ITEMS = 8;

// Ticks the prepared game has run before any input: a little over two
// seasons, so that plants have grown and seeded, animals bred, visitors come
// and litter lies about.
constexpr std::uint32_t WARM_UP_TICKS = 1100;

// Every typed word some part of the game knows, so that inputs reach them
// without guessing the letters.
constexpr std::string_view WORDS[] = {"dingodingo", "cloverdock", "quintaro", "qopha", "posty",
                                      "kzu",        "blimpo",     "whirlpox", "fernswamp"};

// The game every input plays on; built once.
const Simulation& prepared() {
    static const Simulation sim = [] {
        Simulation s = vale_test::busy_simulation(sample_catalog());
        s.apply(cmd::SetViewport{Viewport{30, 30, 640, 420}});
        for (std::uint32_t i = 0; i < WARM_UP_TICKS; ++i) s.tick();
        return s;
    }();
    return sim;
}

// A simulation that takes over another's whole state, subsystems included.
void copy_into(Simulation& to, const Simulation& from) {
    world_of(to) = world_of(from);
    subsystems_of(to).clear();
    for (const auto& subsystem : subsystems_of(from)) subsystems_of(to).push_back(subsystem->clone_box());
}

class Program {
public:
    explicit Program(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }

    std::uint8_t u8() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    std::uint16_t u16() {
        const std::uint8_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint16_t low = u16();
        return low | static_cast<std::uint32_t>(u16()) << 16;
    }
    bool flag() { return (u8() & 1) != 0; }

    // Mostly the catalogue's range and a little past it; 255 takes any u16.
    ObjectType object_type() {
        const std::uint8_t b = u8();
        return b == 255 ? u16() : ObjectType{b};
    }

    // Any two bytes: half of each range lies off the map.
    Tile tile() {
        const std::uint8_t y = u8();
        const std::uint8_t x = u8();
        return Tile{y, x};
    }

    std::string text() {
        const std::uint8_t b = u8();
        if (b & 0x80) return std::string(WORDS[(b & 0x7F) % std::size(WORDS)]);
        const std::size_t n = std::min<std::size_t>(b % MAX_TEXT, bytes_.size() - std::min(at_, bytes_.size()));
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }

    // An id of a creature or an object of the park, one just around the ids
    // handed out, or any value.
    ObjectId object_id(const Park& park) {
        const std::uint8_t mode = u8();
        switch (mode % 4) {
            case 0: return nth_key(park.creatures(), u16()).value_or(u32());
            case 1: return nth_key(park.objects(), u16()).value_or(u32());
            case 2: return park.next_id() + static_cast<std::int8_t>(u8());
            default: return u32();
        }
    }

    std::optional<ObjectId> optional_id(const Park& park) {
        if (!flag()) return std::nullopt;
        return object_id(park);
    }

    MailId mail_id(const World& world) {
        const std::uint8_t b = u8();
        if (b & 0x80 || world.messages.empty()) return b & 0x40 ? u32() : MailId{b & 0x3Fu};
        return world.messages[b % world.messages.size()].id;
    }

private:
    template <typename Map>
    static std::optional<ObjectId> nth_key(const Map& map, std::uint16_t n) {
        if (map.empty()) return std::nullopt;
        return std::next(map.begin(), static_cast<std::ptrdiff_t>(n % map.size()))->first;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

Command read_command(std::uint8_t op, Program& in, const World& world) {
    const Park& park = world.park;
    switch (op) {
        case 0: return cmd::GenerateMap{};
        case 1: {
            std::string name = in.text();
            const std::uint8_t difficulty = in.u8();
            return cmd::StartPark{std::move(name), difficulty, in.u8()};
        }
        case 2: {
            const ObjectType type = in.object_type();
            return cmd::Place{type, in.tile()};
        }
        case 3: {
            const auto target = in.optional_id(park);
            return cmd::Bulldoze{target, in.tile()};
        }
        case 4: return cmd::Net{in.object_id(park)};
        case 5: {
            const auto target = in.optional_id(park);
            return cmd::AdvisorRequest{target, in.tile()};
        }
        case 6: {
            std::vector<ObjectType> types(in.u8() % (MAX_FREE_ITEMS + 1));
            for (ObjectType& type : types) type = in.object_type();
            return cmd::DropFreeItems{std::move(types)};
        }
        case 7: return cmd::SetPaused{in.flag()};
        case 8: return cmd::SetMapCategories{in.u8()};
        case 9: return cmd::TypedWord{in.text()};
        case 10: return cmd::AddClock{in.u32()};
        case 11: return cmd::MarkClock{};
        case 12: return cmd::SetNoPeeks{in.flag()};
        case 13: {
            Viewport v;
            v.x = in.u32();
            v.y = in.u32();
            v.width = in.u32();
            v.height = in.u32();
            return cmd::SetViewport{v};
        }
        // Mostly one of the four kinds the menu offers.
        case 14: {
            const std::uint8_t kind = in.u8();
            return cmd::TriggerDisaster{static_cast<DisasterKind>(kind < 0x80 ? kind % 4 : kind)};
        }
        case 15: return cmd::SetDisastersOff{in.flag()};
        case 16: return cmd::SetAdvisorOn{in.flag()};
        case 17: return cmd::AdvisorFlag{in.u8()};
        case 18: return cmd::AdvisorDone{};
        case 19: {
            const MailId message = in.mail_id(world);
            return cmd::MailAction{message, MailAnswer{in.u8()}};
        }
        case 20: return cmd::Identify{in.object_type()};
        case 21: return cmd::SetClimate{in.u8()};
        default: {
            GraphSlots slots{};
            const std::uint8_t present = in.u8();
            for (std::size_t i = 0; i < GRAPH_SLOT_COUNT; ++i) {
                if (present >> i & 1) slots[i] = in.object_type();
            }
            return cmd::SetGraphSlots{slots};
        }
    }
}

// Limits the rest of the game relies on, checked after every step.
void check_limits(const World& w) {
    require(w.arrivals.size() <= MAX_ARRIVALS);
    require(w.messages.size() <= MAX_MESSAGES);
    require(w.tick_in_period < TICKS_PER_PERIOD);
    require(w.situation.peek_state <= 3);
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

// Plays one input on `sim`.
void play(Simulation& sim, std::span<const std::uint8_t> bytes) {
    Program in(bytes);
    std::uint32_t ticks = 0;
    const auto run = [&](std::uint32_t n) {
        for (std::uint32_t i = 0; i < n && ticks < MAX_TICKS; ++i, ++ticks) sim.tick();
    };
    for (std::size_t step = 0; step < MAX_STEPS && !in.done(); ++step) {
        const std::uint8_t op = in.u8() % OP_COUNT;
        if (op < COMMAND_COUNT) {
            sim.apply(read_command(op, in, world_of(sim)));
        } else if (op == OP_ONE_TICK) {
            run(1);
        } else if (op == OP_TICKS) {
            run(1 + std::uint32_t{in.u8()});
        } else {
            run(TICKS_PER_PERIOD * (1 + in.u8() % 8u));
        }
        check_limits(world_of(sim));
    }
}

// Seed programs: a byte list per step.
std::vector<std::uint8_t> program(std::initializer_list<std::initializer_list<std::uint8_t>> steps) {
    std::vector<std::uint8_t> bytes;
    for (const auto& step : steps) bytes.insert(bytes.end(), step.begin(), step.end());
    return bytes;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    const std::uint8_t word = 0x80;
    return {
        // The tools on the running park: place, bulldoze, net, the
        // microphone, disasters and words, with ticks between.
        program({{2, 105, 60, 60},
                 {2, 174, 61, 61},
                 {2, 255, 0xFF, 0x7F, 200, 3},
                 {OP_TICKS, 30},
                 {3, 1, 1, 5, 0, 60, 60},
                 {3, 0, 70, 70},
                 {4, 0, 3, 0},
                 {4, 3, 1, 2, 3, 4},
                 {5, 0, 64, 64},
                 {5, 1, 0, 7, 0, 0, 0},
                 {14, 0},
                 {OP_PERIODS, 2},
                 {14, 1},
                 {14, 2},
                 {14, 3},
                 {9, word + 0},
                 {9, word + 1},
                 {9, word + 2},
                 {9, word + 3},
                 {9, word + 4},
                 {9, word + 5},
                 {9, word + 6},
                 {9, word + 7},
                 {9, word + 8},
                 {9, 3, 'a', 'b', 'c'},
                 {OP_PERIODS, 7}}),
        // The menus, the clock, mail, the PDA and the switches.
        program({{7, 1},
                 {OP_TICKS, 10},
                 {7, 0},
                 {8, 0x15},
                 {10, 0x40, 0xD4, 0x01, 0x00},
                 {11},
                 {12, 1},
                 {13, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0},
                 {15, 1},
                 {16, 0},
                 {16, 1},
                 {17, 1},
                 {18},
                 {19, 0, 3},
                 {19, 0x81, 2},
                 {20, 105},
                 {20, 0},
                 {20, 255, 0xFF, 0xFF},
                 {21, 7},
                 {21, 200},
                 {22, 0x1F, 105, 3, 0, 255, 0x00, 0x10, 129},
                 {6, 3, 61, 61, 0},
                 {OP_ONE_TICK},
                 {OP_PERIODS, 3}}),
        // A new map and a new park, with commands sent while not running.
        program({{0},
                 {OP_TICKS, 5},
                 {2, 105, 60, 60},
                 {9, word + 2},
                 {20, 3},
                 {1, 4, 'R', 'o', 'w', 'a', 2, 8},
                 {OP_PERIODS, 4},
                 {1, 0, 200, 250},
                 {OP_TICKS, 255},
                 {OP_PERIODS, 7}}),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Simulation sim(sample_catalog(), 1);
    static Simulation fresh(sample_catalog(), 1);
    copy_into(sim, prepared());
    play(sim, std::span<const std::uint8_t>(data, size));
    check_park(world_of(sim));

    const std::vector<std::uint8_t> saved = sim.save();
    world_of(fresh) = World::new_(1);
    subsystems_of(fresh) = SimulationTestAccess::new_subsystems(fresh);
    if (auto loaded = fresh.load(saved); !loaded) {
        std::fprintf(stderr, "the saved park does not load: %s\n", loaded.error().message().c_str());
        require(false);
    }
    check_park(world_of(fresh));
    require(fresh.save() == saved);
    return 0;
}
