#pragma once
// What the advisor says and when it shows itself: the line it picks for an
// advice topic, its peeks into the park view, and its answer when the player
// points the microphone at a creature or a fixed object.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "subsystems/mallo_state.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

struct Catalog;

// A peek is shown at most this often before it is given up, each time for
// this long.
inline constexpr std::uint32_t PEEK_SHOWS = 6;
inline constexpr std::uint64_t PEEK_WAIT_MS = 6000;
inline constexpr std::uint32_t MAX_PEEK_INTERVAL = 5;

// The peek cycle kept in the situation's `peek_state`.
namespace peek {
inline constexpr std::uint32_t IDLE = 0;
inline constexpr std::uint32_t ARMED = 1;
inline constexpr std::uint32_t SHOWN = 2;
inline constexpr std::uint32_t ANSWERED = 3;
}  // namespace peek

// One row of the advice on particular species: the line is offered when the
// row's test holds.
struct ConditionalAdvice {
    std::uint32_t line = 0;
    std::uint16_t test = 0;
    // An object type, or 0 when the test reads none.
    ObjectType type = 0;
    std::uint32_t n = 0;
};
inline constexpr std::size_t CONDITIONAL_ADVICE_ROWS = 39;
extern const std::array<ConditionalAdvice, CONDITIONAL_ADVICE_ROWS> CONDITIONAL_ADVICE;

// The line the advisor says for a topic, or none. May create and advance usage
// records, draw, and clear the refusal streak.
std::optional<std::uint32_t> choose_advice_line(SimContext& ctx, Usage& usage, const Situation& situation,
                                                std::uint8_t topic, bool terrain_mode);
// Topic 3: the first row of the table whose test holds and whose line is due.
std::optional<std::uint32_t> choose_conditional_advice(SimContext& ctx, Usage& usage, const Situation& situation);

// The peek step of every tick: shows an armed peek, shows it again when the
// player has not answered in time, gives it up after the last show. True when
// a `MalloPeek` was pushed.
bool schedule_peek(SimContext& ctx, Situation& situation, Session& session);

// The type a report speaks of: a young tree's full-grown stage, an alias's
// species, else the type itself.
ObjectType mapped_type(const Catalog& catalog, ObjectType type);

// The advisor's answer to the microphone pointed at a creature or an object:
// a `MicReport`, a visitor's `Remark`, `MicKudzu`, or nothing.
std::optional<GameEvent> mic_report(SimContext& ctx, ObjectId id);

// The lines about a type that is unwell or a plant that died, from the type's
// tally; `variant` (0 or 1) picks one of two wordings.
void unwell_lines(SimContext& ctx, std::vector<std::uint32_t>& lines, ObjectType type, std::uint32_t variant,
                  const Tally& tally);
void dead_plant_lines(SimContext& ctx, std::vector<std::uint32_t>& lines, ObjectType type, std::uint32_t variant,
                      const Tally& tally);

}  // namespace vale_sim
