#pragma once
// The whole park simulation as the game owns it: the world, the catalogue and
// the six subsystems. It is the one door to them: commands and 125 ms ticks go
// in, game events come out, a park is saved and loaded whole, and the screens,
// the renderer and the PDA read the world through const views and queries.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_formats/legacy_park.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/save_error.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

inline constexpr std::uint64_t TICK_MS = 125;
inline constexpr std::uint32_t TICKS_PER_PERIOD = 40;
// Play time between two advisor reports.
inline constexpr std::uint64_t REPORT_INTERVAL_MS = 120000;
// Refusals in a row beyond which the advisor reports at once.
inline constexpr std::uint32_t REPORT_STREAK = 2;
// Starting money: the base less this much per difficulty step.
inline constexpr Money START_MONEY = 15000;
inline constexpr Money START_MONEY_PER_DIFFICULTY = 5000;
inline constexpr Money CHEAT_MONEY = 100000;
inline constexpr std::uint8_t MAX_DIFFICULTY = 2;
inline constexpr std::uint8_t MAX_DISASTER_KIND = 3;
inline constexpr MailAnswer MAX_MAIL_ACTION = MailAnswer::No;


// One subsystem's session state, carried over a rebuild.
struct SessionEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const SessionEntry&, const SessionEntry&) = default;
};
using Sessions = std::vector<SessionEntry>;

class Simulation {
public:
    // Not running until a park is started or loaded; the subsystems come from
    // the factory, the game's own six unless tests put others in.
    Simulation(Catalog catalog, std::uint32_t seed);
    Simulation(Catalog catalog, std::uint32_t seed, SubsystemFactory factory);

    // Runs one command, then the advisor report it may have asked for. Never
    // fails: a command that does not apply does nothing.
    std::vector<GameEvent> apply(Command command);
    // One 125 ms tick; nothing, not even the clock, while the park is not
    // running or paused.
    std::vector<GameEvent> tick();
    // The park in the program's own saved-park format; cannot fail.
    std::vector<std::uint8_t> save() const;
    // A saved park of either format replaces the running park and subsystems,
    // keeping the session; after an error nothing has changed.
    std::expected<void, SaveError> load(std::span<const std::uint8_t> bytes);

    // Views; none changes anything, and each stays valid until the next
    // command, tick or load.
    const World& world() const { return world_; }
    const Park& park() const { return world_.park; }
    const Catalog& catalog() const { return catalog_; }
    // Always in the order visitors, plants, animals, hazards, events, mallo.
    const SubsystemList& subsystems() const { return subsystems_; }
    // The subsystems' session state, as a new park or a load carries it over.
    Sessions sessions() const;

    // The world's queries that need the catalogue.
    bool is_available(ObjectType type) const { return world_.is_available(catalog_, type); }
    std::uint32_t history_value(ObjectType type) const { return world_.history_value(catalog_, type); }
    GraphSeries graph_series(ObjectType type, std::uint8_t kind) const {
        return world_.graph_series(catalog_, type, kind);
    }
    std::vector<CardEntry> category_object_types(std::uint8_t category) const {
        return world_.category_object_types(catalog_, category);
    }

private:
    friend struct SimulationTestAccess;
    friend std::expected<void, SaveError> load_saved_park(Simulation& sim, std::span<const std::uint8_t> bytes);
    friend std::expected<void, SaveError> convert_legacy_park(Simulation& sim,
                                                              const vale_formats::LegacyPark& park);

    // New subsystems from the factory that keep the old ones' session state.
    void rebuild_subsystems();
    // A park read from a saved park of either format, with the subsystems that
    // read their sections, takes over from the running one; nothing has
    // changed when the subsystems' session cannot be carried over.
    std::expected<void, SaveError> take_over(World world, SubsystemList subsystems, bool legacy);

    World world_;
    // Built once from the game data; never changed.
    Catalog catalog_;
    SubsystemList subsystems_;
    SubsystemFactory factory_;
};

// One tick of the world: types with a population, every subsystem, the period
// step every 40th tick with the hazard test, then the report broadcast.
void world_tick(SimContext& ctx, SubsystemList& subsystems);
// Every 40th tick: the visit phases, one arrival, the calendar and the season.
void world_period(SimContext& ctx, SubsystemList& subsystems);
// Every type of the catalogue once, in an order drawn from the generator (one
// draw per type); phases 0 to 3 visit only types with a population, phase 1
// only trees, phase 6 samples every type's history and tally.
void visit_types(SimContext& ctx, SubsystemList& subsystems, VisitPhase phase);
// The advisor's report when it is due, and the per-tick notification.
void broadcast_situation(SimContext& ctx, SubsystemList& subsystems);
// The report that the advisor's typed word asked for, after a command.
void broadcast_request(SimContext& ctx, SubsystemList& subsystems);

// Installs a new park: its free items and the session survive, the rest of
// the world starts afresh, not running.
void replace_park(World& world, Park park);

Sessions export_sessions(const SubsystemList& subsystems);
// Hands each subsystem the first entry of its name; a subsystem that fails or
// leaves bytes unread ends the import with an error.
LoadResult import_sessions(SubsystemList& subsystems, const Sessions& sessions);

// The core's own typed words (upper case, exact length); true when recognised.
bool check_typed_word(SimContext& ctx, std::string_view word);
// The core's handling of a mail action when no subsystem takes mail.
void set_message_flag(std::vector<Message>& messages, MailId message, MailAnswer action);

}  // namespace vale_sim
