/*
 * Runs the park forward tick by tick and swaps one park for another. In a tick the subsystems get
 * their steps type by type and then as a whole; when TICKS_PER_PERIOD ticks are full, a period
 * adds its visits, the arrival and the calendar step, and the situation broadcast closes the tick.
 * The steps work on one World through a SimContext, which collects the events for the caller. A
 * load builds the new world and subsystems completely before take_over moves them in, with the
 * sessions of the old subsystems carried across by name. The order of steps and random draws is
 * part of the result.
 */
#include "vale_sim/simulation.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "placement.hpp"
#include "queries.hpp"
#include "saved_park.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/history.hpp"

namespace vale_sim {

namespace {

// Sends Figures at most once per tick: world_tick sets `ticked`, and the first report or request
// after it clears it. The flag is cleared after the lend, so the subsystems still see it set in
// the lent situation.
void notify_ticked(SimContext& ctx, SubsystemList& subsystems) {
    if (!ctx.world.situation.ticked) return;
    lend_situation(ctx, subsystems, NotifyPhase::Figures);
    ctx.world.situation.ticked = false;
}

bool hazard_present(const Park& park) {
    return std::ranges::any_of(HAZARD_TYPES, [&](ObjectType type) { return park.first_of_type(type).has_value(); });
}

bool fire_burning(const Park& park) {
    return std::ranges::any_of(disaster_types(DisasterKind::Fire),
                               [&](ObjectType type) { return park.population_of(type) > 0; });
}

}  // namespace

// ---------------------------------------------------------------- Simulation

Simulation::Simulation(Catalog catalog, std::uint32_t seed)
    : Simulation(std::move(catalog), seed, default_subsystem_factory()) {}

// The list is built from the parameter before that is moved into factory_. This needs subsystems_
// to be declared ahead of factory_, since members are initialised in declaration order.
Simulation::Simulation(Catalog catalog, std::uint32_t seed, SubsystemFactory factory)
    : world_(World::new_(seed)), catalog_(std::move(catalog)), subsystems_(factory()), factory_(std::move(factory)) {}

std::vector<GameEvent> Simulation::tick() {
    if (!world_.running || world_.park.paused) return {};
    SimContext ctx(catalog_, world_);
    world_tick(ctx, subsystems_);
    return std::move(ctx.events);
}

std::vector<std::uint8_t> Simulation::save() const { return write_saved_park(world_, subsystems_); }

Sessions Simulation::sessions() const { return export_sessions(subsystems_); }

std::expected<void, SaveError> Simulation::load(std::span<const std::uint8_t> bytes) {
    if (is_legacy_park(bytes)) return load_legacy_park(*this, bytes);
    return load_saved_park(*this, bytes);
}

// The import runs on the new list before it replaces the old one. A failed import may leave part
// of that list changed, so the other branch builds a second list.
void Simulation::rebuild_subsystems() {
    SubsystemList fresh = factory_();
    if (import_sessions(fresh, export_sessions(subsystems_))) {
        subsystems_ = std::move(fresh);
    } else {
        // A session that cannot be carried over is dropped: the subsystems
        // start without one.
        subsystems_ = factory_();
    }
}

// The sessions go into the new subsystems first, so a failure returns with world_ and subsystems_
// untouched.
std::expected<void, SaveError> Simulation::take_over(World world, SubsystemList subsystems, bool legacy) {
    if (auto imported = import_sessions(subsystems, export_sessions(subsystems_)); !imported)
        return std::unexpected(SaveError::corrupt(std::move(imported.error())));
    // Nothing can fail from here on.
    install_park(world_, std::move(world));
    // Unlike a park of our own format, an imported park's mail has no news
    // of a disaster in the park it replaces.
    if (legacy) world_.last_disaster = NO_DISASTER;
    subsystems_ = std::move(subsystems);
    return {};
}

// ---------------------------------------------------------------- tick

void world_tick(SimContext& ctx, SubsystemList& subsystems) {
    World& world = ctx.world;
    world.clock_ms = vale_base::sat_add(world.clock_ms, TICK_MS);
    world.situation.ticked = true;

    // A population is read when its type's turn comes, so a type that first appears during an
    // earlier type's step is still ticked.
    for (const ObjectType type : ctx.catalog.types) {
        if (world.park.population_of(type) == 0) continue;
        for (auto& subsystem : subsystems) subsystem->tick_type(ctx, type);
    }
    for (auto& subsystem : subsystems) subsystem->tick(ctx);

    world.tick_in_period += 1;
    if (world.tick_in_period >= TICKS_PER_PERIOD) {
        world.tick_in_period = 0;
        world_period(ctx, subsystems);
        // Tested after the period has run, so a hazard that began in it already holds back the
        // idle step.
        if (!world.disasters_off && !hazard_present(world.park)) {
            for (auto& subsystem : subsystems) subsystem->idle(ctx);
        }
    }
    broadcast_situation(ctx, subsystems);
}

void world_period(SimContext& ctx, SubsystemList& subsystems) {
    World& world = ctx.world;
    // Read before the calendar moves on: step 0 breeds, while the year end below tests the
    // advanced step, so step 0 closes no year.
    const std::uint32_t step = world.park.calendar.step;
    visit_types(ctx, subsystems, VisitPhase::Tend);
    visit_types(ctx, subsystems, VisitPhase::Mature);
    if (step % STEPS_PER_MONTH == 0) visit_types(ctx, subsystems, VisitPhase::Breed);
    visit_types(ctx, subsystems, VisitPhase::Age);
    for (auto& subsystem : subsystems) subsystem->period_step(ctx, PeriodPhase::BeforeArrival);
    place_arrival(ctx, subsystems);
    for (auto& subsystem : subsystems) subsystem->period_step(ctx, PeriodPhase::AfterArrival);
    visit_types(ctx, subsystems, VisitPhase::Sample);

    world.park.calendar.step = vale_base::wrap_add(world.park.calendar.step, 1u);
    ctx.push(ev::DateChanged{world.park.calendar});
    if (world.park.calendar.step % STEPS_PER_YEAR == 0) year_end(ctx);
    update_season(ctx);
}

// Visits the types in random order without repeats: the picked entry is overwritten by the last
// one and the list shortened, so {A, B, C} with pick 0 becomes {C, B}. The draw comes before the
// population test, so types without objects use up a random number too.
void visit_types(SimContext& ctx, SubsystemList& subsystems, VisitPhase phase) {
    World& world = ctx.world;
    auto types =
        types_of_phase(ctx.catalog, phase == VisitPhase::Mature ? std::optional<std::uint8_t>(0) : std::nullopt);
    if (phase == VisitPhase::Sample) world.history_samples = vale_base::wrap_add(world.history_samples, 1u);
    while (!types.empty()) {
        const std::size_t pick = ctx.next_random() % types.size();
        const ObjectType type = types[pick];
        types[pick] = types.back();
        types.pop_back();
        const std::uint64_t population = world.park.population_of(type);
        // Sampling also covers types with no population: they record a zero, close their tally
        // period and still reach the subsystems.
        if (phase == VisitPhase::Sample) {
            record_history(world.histories, type, vale_base::clamp_cast<std::uint32_t>(population), world.history_samples);
            close_tally_period(world.tallies, type);
        } else if (population == 0) {
            continue;
        }
        for (auto& subsystem : subsystems) subsystem->visit_type(ctx, phase, type);
    }
}

void broadcast_situation(SimContext& ctx, SubsystemList& subsystems) {
    World& world = ctx.world;
    // A refusal streak makes a report due before its time. The streak is not reset here but in
    // park_advice_line, in terrain mode.
    const bool due = world.clock_ms >= world.situation.next_report_ms ||
                     (world.advisor_on && world.refusal_streak > REPORT_STREAK);
    if (due) {
        world.situation.next_report_ms = vale_base::sat_add(world.clock_ms, REPORT_INTERVAL_MS);
        world.situation.reports = vale_base::wrap_add(world.situation.reports, 1u);
        notify_ticked(ctx, subsystems);
        lend_situation(ctx, subsystems, NotifyPhase::Scores);
        // The mail waits while a peek is under way; whether one is, is decided
        // before the peek step runs.
        const bool peeking = world.situation.peek_state != 0;
        lend_situation(ctx, subsystems, NotifyPhase::PeekTimer);
        if (!peeking) lend_situation(ctx, subsystems, NotifyPhase::Mail);
    }
    if (fire_burning(world.park) || !world.advisor_on) world.situation.peek_state = 0;
    lend_situation(ctx, subsystems, NotifyPhase::EveryTick);
}

// The flag is cleared before the phases run, so a request that a subsystem makes in the lent
// situation survives for the next call.
void broadcast_request(SimContext& ctx, SubsystemList& subsystems) {
    World& world = ctx.world;
    if (!world.situation.report_requested) return;
    world.situation.report_requested = false;
    notify_ticked(ctx, subsystems);
    lend_situation(ctx, subsystems, NotifyPhase::Scores);
    lend_situation(ctx, subsystems, NotifyPhase::Requested);
}

// ---------------------------------------------------------------- new parks

void replace_park(World& world, Park park) {
    World fresh = World::new_(world.seed);
    // The generator runs on from the old park.
    fresh.rng_state = world.rng_state;
    fresh.park = std::move(park);
    install_park(world, std::move(fresh));
}

Sessions export_sessions(const SubsystemList& subsystems) {
    Sessions sessions;
    sessions.reserve(subsystems.size());
    for (const auto& subsystem : subsystems) {
        SessionEntry entry{std::string(subsystem->name()), {}};
        subsystem->export_session(entry.bytes);
        sessions.push_back(std::move(entry));
    }
    return sessions;
}

// Matches by name: a subsystem without an entry keeps its state. A failure stops the loop with
// earlier subsystems already changed, so pass a list that can be thrown away.
LoadResult import_sessions(SubsystemList& subsystems, const Sessions& sessions) {
    for (auto& subsystem : subsystems) {
        const auto entry = std::ranges::find_if(sessions, [&](const SessionEntry& e) { return e.name == subsystem->name(); });
        if (entry == sessions.end()) continue;
        ByteCursor cursor(entry->bytes);
        if (auto imported = subsystem->import_session(cursor); !imported) return imported;
        // Leftover bytes are a failure too, so a subsystem's export and import must agree to the
        // last byte.
        if (!cursor.empty()) return std::unexpected(fmt::format("session of {} not read", subsystem->name()));
    }
    return {};
}

}  // namespace vale_sim
