#pragma once
// The play harness's little programs and the bounds that keep one input quick.
//
// An input's first byte picks where play starts (see `plan_of`). Then each
// step starts with an operation byte: the first three run ticks, the others
// apply a command (its payload read from the bytes after it), and a byte that
// names no operation is passed over. Missing bytes read as 0, and zero, the
// commonest byte of the fuzzer's inputs, runs a tick rather than building a
// new map.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "sim_fuzz.hpp"
#include "vale_sim/simulation.hpp"
#include "vale_test/sim/sim_access.hpp"

namespace vale_sim_fuzz {

using namespace vale_sim;

constexpr std::uint8_t OP_ONE_TICK = 0;
constexpr std::uint8_t OP_TICKS = 1;    // 1 to 256 ticks
constexpr std::uint8_t OP_PERIODS = 2;  // 1 to 8 whole periods
// The command of index i of `Command`, whose order never changes: a new
// command takes the next operation, and the others keep theirs.
constexpr std::uint8_t OP_COMMAND = 3;
constexpr std::uint8_t OP_COUNT = OP_COMMAND + std::variant_size_v<Command>;
// A byte names the operation of its value modulo OP_VALUES, or none. Values
// are left for commands to come, so that an input kept among the regressions
// (with the bytes that name none taken out) plays the same program after
// commands are added; OP_VALUES never changes.
constexpr std::uint8_t OP_VALUES = 64;
static_assert(OP_COUNT <= OP_VALUES);

// The operation that applies a command of type C.
template <typename C, std::size_t I = 0>
constexpr std::uint8_t op_of() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Command>, C>) {
        return static_cast<std::uint8_t>(OP_COMMAND + I);
    } else {
        return op_of<C, I + 1>();
    }
}

// Bounds that keep one input quick. Every prepared game stands at the last
// tick of a period, so one period's ticks take an input through a whole
// period step. The busy park's ticks cost many times the small park's, and
// building a new map or park costs about as much as a period's ticks.
constexpr std::uint32_t MAX_TICKS = TICKS_PER_PERIOD;
constexpr std::uint32_t MAX_BUSY_TICKS = 4;
constexpr std::size_t MAX_NEW_PARKS = 1;
constexpr std::size_t MAX_STEPS = 64;
constexpr std::size_t MAX_TEXT = 40;
constexpr std::size_t MAX_FREE_ITEMS = 8;

// How an input is played. Its first byte picks one of the small park's
// moments. Two choices come from the sum of all its bytes, which almost any
// change to an input changes, so that they keep their shares whatever inputs
// the fuzzer favours: one input in 64 plays on the busy park, where an input
// costs several times as much as on the small one, and one in four checks the
// save round trip, the costliest part of an input on any park.
struct Plan {
    bool busy = false;
    // Taken modulo the number of moments.
    std::uint8_t moment = 0;
    std::uint32_t max_ticks = MAX_TICKS;
    bool round_trip = true;
};

constexpr std::uint8_t BUSY_SUM = 63;

inline Plan plan_of(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    Plan plan;
    plan.moment = bytes.empty() ? 0 : bytes[0];
    plan.busy = sum % 64 == BUSY_SUM;
    if (plan.busy) plan.max_ticks = MAX_BUSY_TICKS;
    plan.round_trip = sum < 64;
    return plan;
}

// Every typed word some part of the game knows, so that inputs reach them
// without guessing the letters.
inline constexpr std::string_view WORDS[] = {"dingodingo", "cloverdock", "quintaro", "qopha",    "posty",
                                             "kzu",        "blimpo",     "whirlpox", "fernswamp"};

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

// The payload of a command of type C, each command read by a branch of its
// own: a command added without one does not build, rather than being read
// as another.
template <typename C>
C read_payload(Program& in, const World& world) {
    if constexpr (std::is_same_v<C, cmd::GenerateMap>) {
        return {};
    } else if constexpr (std::is_same_v<C, cmd::StartPark>) {
        std::string name = in.text();
        const std::uint8_t difficulty = in.u8();
        return cmd::StartPark{std::move(name), difficulty, in.u8()};
    } else if constexpr (std::is_same_v<C, cmd::Place>) {
        const ObjectType type = in.object_type();
        return cmd::Place{type, in.tile()};
    } else if constexpr (std::is_same_v<C, cmd::Bulldoze>) {
        const auto target = in.optional_id(world.park);
        return cmd::Bulldoze{target, in.tile()};
    } else if constexpr (std::is_same_v<C, cmd::Net>) {
        return cmd::Net{in.object_id(world.park)};
    } else if constexpr (std::is_same_v<C, cmd::AdvisorRequest>) {
        const auto target = in.optional_id(world.park);
        return cmd::AdvisorRequest{target, in.tile()};
    } else if constexpr (std::is_same_v<C, cmd::DropFreeItems>) {
        std::vector<ObjectType> types(in.u8() % (MAX_FREE_ITEMS + 1));
        for (ObjectType& type : types) type = in.object_type();
        return cmd::DropFreeItems{std::move(types)};
    } else if constexpr (std::is_same_v<C, cmd::SetPaused>) {
        return cmd::SetPaused{in.flag()};
    } else if constexpr (std::is_same_v<C, cmd::SetMapCategories>) {
        return cmd::SetMapCategories{in.u8()};
    } else if constexpr (std::is_same_v<C, cmd::TypedWord>) {
        return cmd::TypedWord{in.text()};
    } else if constexpr (std::is_same_v<C, cmd::AddClock>) {
        return cmd::AddClock{in.u32()};
    } else if constexpr (std::is_same_v<C, cmd::MarkClock>) {
        return {};
    } else if constexpr (std::is_same_v<C, cmd::SetNoPeeks>) {
        return cmd::SetNoPeeks{in.flag()};
    } else if constexpr (std::is_same_v<C, cmd::SetViewport>) {
        Viewport v;
        v.x = in.u32();
        v.y = in.u32();
        v.width = in.u32();
        v.height = in.u32();
        return cmd::SetViewport{v};
    } else if constexpr (std::is_same_v<C, cmd::TriggerDisaster>) {
        // Mostly one of the four kinds the menu offers.
        const std::uint8_t kind = in.u8();
        return cmd::TriggerDisaster{static_cast<DisasterKind>(kind < 0x80 ? kind % 4 : kind)};
    } else if constexpr (std::is_same_v<C, cmd::SetDisastersOff>) {
        return cmd::SetDisastersOff{in.flag()};
    } else if constexpr (std::is_same_v<C, cmd::SetAdvisorOn>) {
        return cmd::SetAdvisorOn{in.flag()};
    } else if constexpr (std::is_same_v<C, cmd::AdvisorFlag>) {
        return cmd::AdvisorFlag{in.u8()};
    } else if constexpr (std::is_same_v<C, cmd::AdvisorDone>) {
        return {};
    } else if constexpr (std::is_same_v<C, cmd::MailAction>) {
        const MailId message = in.mail_id(world);
        return cmd::MailAction{message, MailAnswer{in.u8()}};
    } else if constexpr (std::is_same_v<C, cmd::Identify>) {
        return cmd::Identify{in.object_type()};
    } else if constexpr (std::is_same_v<C, cmd::SetClimate>) {
        return cmd::SetClimate{in.u8()};
    } else if constexpr (std::is_same_v<C, cmd::SetGraphSlots>) {
        GraphSlots slots{};
        const std::uint8_t present = in.u8();
        for (std::size_t i = 0; i < GRAPH_SLOT_COUNT; ++i) {
            if (present >> i & 1) slots[i] = in.object_type();
        }
        return cmd::SetGraphSlots{slots};
    } else {
        static_assert(sizeof(C) == 0, "every command is read");
    }
}

// The command of index `index` of `Command`, which is below its count.
template <std::size_t I = 0>
Command read_command(std::uint8_t index, Program& in, const World& world) {
    if constexpr (I + 1 < std::variant_size_v<Command>) {
        if (index != I) return read_command<I + 1>(index, in, world);
    }
    return read_payload<std::variant_alternative_t<I, Command>>(in, world);
}

// Limits the rest of the game relies on, checked after every step.
inline void check_limits(const World& w) {
    require(w.arrivals.size() <= MAX_ARRIVALS);
    require(w.messages.size() <= MAX_MESSAGES);
    require(w.tick_in_period < TICKS_PER_PERIOD);
    require(w.situation.peek_state <= 3);
}

// Plays an input on `sim`, the game its plan picked, within the bounds: the
// plan's ticks at most, and a new map or park past the bound read and
// dropped. Checks the limits after every step.
inline void play(Simulation& sim, std::span<const std::uint8_t> bytes, const Plan& plan) {
    Program in(bytes.subspan(std::min<std::size_t>(bytes.size(), 1)));
    std::uint32_t ticks = 0;
    std::size_t new_parks = 0;
    const auto run = [&](std::uint32_t n) {
        for (std::uint32_t i = 0; i < n && ticks < plan.max_ticks; ++i, ++ticks) sim.tick();
    };
    for (std::size_t step = 0; step < MAX_STEPS && !in.done(); ++step) {
        const std::uint8_t op = in.u8() % OP_VALUES;
        if (op >= OP_COUNT) continue;
        if (op == OP_ONE_TICK) {
            run(1);
        } else if (op == OP_TICKS) {
            run(1 + std::uint32_t{in.u8()});
        } else if (op == OP_PERIODS) {
            run(TICKS_PER_PERIOD * (1 + in.u8() % 8u));
        } else {
            Command command = read_command(static_cast<std::uint8_t>(op - OP_COMMAND), in, world_of(sim));
            const bool new_park =
                std::holds_alternative<cmd::GenerateMap>(command) || std::holds_alternative<cmd::StartPark>(command);
            if (!new_park || new_parks++ < MAX_NEW_PARKS) sim.apply(std::move(command));
        }
        check_limits(world_of(sim));
    }
}

}  // namespace vale_sim_fuzz
