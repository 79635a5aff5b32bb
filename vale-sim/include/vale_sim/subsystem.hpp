#pragma once
// The interface through which the core drives the six simulation subsystems.
// Every operation but `fmt`, `name` and `clone_box` has a default that does
// nothing, declines or succeeds, for subsystems that do not take part.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_sim/commands.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct SimContext;
struct Situation;

// The not yet read rest of saved bytes; readers take from its front.
using ByteCursor = std::span<const std::uint8_t>;
// A failed read gives its detail text.
using LoadResult = std::expected<void, std::string>;

// The steps of a period that visit every catalogue type, in the order they run
// (Breed only in the first period of a month). Values are the phase numbers
// the subsystems have always been driven with.
enum class VisitPhase : std::uint8_t { Tend = 0, Mature = 1, Breed = 2, Age = 3, Sample = 6 };
// The two whole-park steps of a period, around the one arrival.
enum class PeriodPhase : std::uint8_t { BeforeArrival = 4, AfterArrival = 5 };
// The phases of the report broadcast: Figures to Mail on the report timer
// (Figures only when a tick passed since the last report), EveryTick on
// every tick and Requested after a report the player asked for.
enum class NotifyPhase : std::uint8_t {
    Figures = 0,
    Scores = 1,
    PeekTimer = 2,
    Mail = 3,
    EveryTick = 4,
    Requested = 5
};

class Subsystem {
public:
    virtual ~Subsystem() = default;

    // A debugging text of the state; its wording is free.
    virtual std::string fmt() const = 0;
    // The key that saved parks and session transfers file the subsystem's data by.
    virtual std::string_view name() const = 0;
    virtual void visit_type(SimContext& ctx, VisitPhase phase, ObjectType type);
    virtual void period_step(SimContext& ctx, PeriodPhase phase);
    // Whether the subsystem brings the awaited type into the park.
    virtual bool offer_arrival(SimContext& ctx, ObjectType type);
    virtual void tick_type(SimContext& ctx, ObjectType type);
    virtual void tick(SimContext& ctx);
    // After a period step in which no hazard object exists.
    virtual void idle(SimContext& ctx);
    // The situation is lent for the call; the world's own field holds a
    // default record meanwhile.
    virtual void notify(SimContext& ctx, NotifyPhase phase, Situation& situation);
    // Whether the subsystem handled the command.
    virtual bool command(SimContext& ctx, const Command& command);
    // Whether the subsystem recognised the upper-case word.
    virtual bool typed_word(SimContext& ctx, std::string_view word);
    // A new park starts.
    virtual void reset(SimContext& ctx);
    virtual void save_park(std::vector<std::uint8_t>& out) const;
    virtual LoadResult load_park(ByteCursor& in);
    virtual void export_session(std::vector<std::uint8_t>& out) const;
    virtual LoadResult import_session(ByteCursor& in);
    // A copy with all its state.
    virtual std::unique_ptr<Subsystem> clone_box() const = 0;
};

using SubsystemList = std::vector<std::unique_ptr<Subsystem>>;

// Makes a fresh list of the six; new maps, new parks and loads rebuild the
// subsystems through it, and tests put recording fakes in.
using SubsystemFactory = std::function<SubsystemList()>;

// The six in their fresh state, in their fixed order: visitors, plants,
// animals, hazards, events (mail), mallo (the advisor).
SubsystemList build_subsystems();
SubsystemFactory default_subsystem_factory();

// Moves the world's situation out, hands it to every subsystem's `notify` in
// list order and moves it back; what a subsystem writes into the world's own
// field meanwhile is lost.
void lend_situation(SimContext& ctx, SubsystemList& subsystems, NotifyPhase phase);

}  // namespace vale_sim
