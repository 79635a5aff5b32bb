/*
 * Decides when the advisor appears and what it says, and passes the result on as game events. A
 * report gathers figures, scores the topics and may arm a peek; the tick step then runs the peek
 * cycle, and an answered peek becomes an appearance built from the best-scored topics. A typed
 * word leads to an appearance by a second way that skips the peek. Usage records, the session and
 * the world's situation carry state between these steps, so the scores must be written before an
 * appearance is built. The clock mark and the refusal streak are reset along the way, which starts
 * the waiting times behind several scores afresh.
 */
#include "subsystems/mallo.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "queries.hpp"
#include "subsystems/events.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/debug_text.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/simulation.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectCategory;

constexpr std::string_view REPORT_WORD = "QOPHA";

// After an answered peek the next one comes sooner.
constexpr std::uint32_t ANSWERED_PEEK_INTERVAL = 2;

// Index of the graph whose series the lapse test reads. The test looks at the first ten values:
// value 0 must be zero and values 1 to 9 must each be at least 2.
constexpr std::uint8_t LONG_TERM_GRAPH = 3;
constexpr std::size_t LAPSE_VALUES = 10;
constexpr std::uint32_t LAPSE_MINIMUM = 2;

// Scores matter only relative to each other, as the sort key in build_appearance, and a topic
// below 1 is passed over. The crowd score is bounded so that its maximum, 850000 + 150000, equals
// SCORE_TOP and cannot outrank it.
constexpr std::int32_t SCORE_TOP = 1000000;
constexpr std::int32_t SCORE_HIGH = 800000;
constexpr std::int32_t SCORE_FIRST_TIPS = 600000;
constexpr std::int32_t SCORE_MEDIUM = 500000;
constexpr std::int32_t SCORE_RARE = 50000;
constexpr std::int32_t SCORE_CROWD_BASE = 150000;
constexpr std::int64_t SCORE_CROWD_STEP = 20000;
constexpr std::int64_t SCORE_CROWD_MAX = 850000;
// Visitors that one facility of type 173 serves.
constexpr std::int64_t VISITORS_PER_FACILITY = 20;

// The first line of topic 3 and the last of topic 8; once spoken, the topics
// weigh less or more.
constexpr std::uint32_t FIRST_TIPS_LINE = 7005;
constexpr std::uint32_t FACILITY_LINE = 2500;

// These limits are compared with a strict greater-than, so a wait of exactly 180000 ms is not yet
// long enough.
constexpr std::uint64_t SINCE_MARK_SHORT_MS = 180000;
constexpr std::uint64_t SINCE_MARK_LONG_MS = 300000;
constexpr std::uint64_t SINCE_START_SHORT_MS = 300000;
constexpr std::uint64_t SINCE_START_LONG_MS = 600000;

// Greetings, farewells and exit sounds pair by one value.
constexpr std::uint32_t GREETING_FIRST = 1100;
constexpr std::uint32_t FAREWELL_FIRST = 2200;
constexpr std::uint32_t EXIT_SOUND_FIRST = 1800;
constexpr std::uint32_t FILLER_FIRST = 6000;
constexpr std::uint32_t FILLERS = 14;

// Scoring has to read the streak before the PeekTimer phase clears it; the answer is therefore
// kept in session.terrain_mode until the appearance is built.
bool terrain_hint_due(const World& world) { return world.refusal_streak > REPORT_STREAK; }

// The tests run in order of weight, so a refusal streak wins over everything else. The shares are
// compared by multiplication to avoid fractions: with 10 species, 5 that are fair or poor give 50
// > 40, and 8 that are good give 80 > 70, and either one is enough. With no species only the time
// since the mark counts.
std::int32_t park_advice_score(const World& world, const Situation& situation, bool refused) {
    const auto& f = situation.figures;
    const std::uint64_t species = f[figure::SPECIES];
    const std::uint64_t since_mark = vale_base::sat_sub(world.clock_ms, world.clock_mark);
    const std::uint64_t since_start = vale_base::sat_sub(world.clock_ms, world.park_started_ms);
    const std::uint64_t good = f[figure::CLIMATE_GOOD];
    const std::uint64_t not_good = std::uint64_t{f[figure::CLIMATE_FAIR]} + f[figure::CLIMATE_POOR];
    const bool unsuited = species == 0 ? since_mark > SINCE_MARK_LONG_MS
                                       : (not_good * 10 > species * 4 || good * 10 > species * 7 ||
                                          since_mark > SINCE_MARK_LONG_MS);
    if (refused) return SCORE_TOP;
    if (unsuited) return SCORE_MEDIUM;
    if (since_start > SINCE_START_LONG_MS) return species < 6 ? SCORE_MEDIUM : 0;
    return 0;
}

// Fewer than three animals make the topic due at once, exactly three only after five minutes of
// park time, and four or more only when the mark is over three minutes old.
std::int32_t animal_score(const World& world, const Situation& situation) {
    const auto& f = situation.figures;
    const std::uint64_t animals = std::uint64_t{f[figure::MAMMALS]} + f[figure::BIRDS] + f[figure::REPTILES];
    const std::uint64_t since_mark = vale_base::sat_sub(world.clock_ms, world.clock_mark);
    const std::uint64_t since_start = vale_base::sat_sub(world.clock_ms, world.park_started_ms);
    const bool due = since_mark > SINCE_MARK_SHORT_MS || animals < 3 || (animals < 4 && since_start > SINCE_START_SHORT_MS);
    return due ? SCORE_MEDIUM : 0;
}

// The division drops the remainder, so one facility copes with 39 visitors and is crowded at 40: d
// is then 20 and the score 400000 + 150000 = 550000. Without facilities a single visitor already
// scores 170000. From d = 43 the cap applies, and it is taken in 64 bits before the narrowing
// cast.
std::int32_t crowd_score(const Situation& situation) {
    const std::int64_t visitors = situation.figures[figure::VISITORS];
    const std::int64_t facilities = situation.figures[figure::ROADS];
    const bool crowded = visitors / VISITORS_PER_FACILITY > facilities || (facilities == 0 && visitors > 0);
    if (!crowded) return 0;
    const std::int64_t d = visitors - VISITORS_PER_FACILITY * facilities;
    return static_cast<std::int32_t>(std::min(d * SCORE_CROWD_STEP, SCORE_CROWD_MAX)) + SCORE_CROWD_BASE;
}

}  // namespace

// ---------------------------------------------------------------- figures and scores

void gather_advice_figures(SimContext& ctx, Situation& situation) {
    const World& world = ctx.world;
    const Catalog& catalog = ctx.catalog;
    std::uint32_t lapsed = 0;
    std::uint32_t tallied = 0;
    for (const ObjectType type : catalog.types) {
        const ObjectRecord* record = catalog.object_type(type);
        if (record == nullptr || record->category == ObjectCategory::People) continue;
        if (world.park.population_of(type) == 0) continue;
        // Counted before the availability check below, so a type that is no longer available still
        // adds to the tallied species but not to the lapsed ones.
        if (world.tally(type).smoothed[4] > 0.0f) tallied += 1;
        if (record->category != ObjectCategory::Tree && !world.is_available(catalog, type)) continue;
        const GraphSeries series = graph_series(history_lookup(world.histories, type), LONG_TERM_GRAPH);
        if (series[0] == 0 && std::all_of(series.begin() + 1, series.begin() + LAPSE_VALUES,
                                          [](std::uint32_t value) { return value >= LAPSE_MINIMUM; })) {
            lapsed += 1;
        }
    }
    // Added to the totals rather than stored, so a type that still meets a test at the next report
    // is counted again.
    situation.lapsed_species = vale_base::sat_add(situation.lapsed_species, lapsed);
    situation.tallied_species = vale_base::sat_add(situation.tallied_species, tallied);
}

// Topics are visited in the order left by the last sort, and topics 0 and 7 draw random numbers,
// so that order also decides which draw each of them gets. A case that breaks without assigning
// leaves the score already held in advice_scores.
bool score_advice_topics(SimContext& ctx, const Usage& usage, Situation& situation) {
    const World& world = ctx.world;
    const bool refused = terrain_hint_due(world);
    for (const std::uint8_t topic : situation.topic_order) {
        if (topic >= TOPIC_COUNT) continue;
        std::int32_t& score = situation.advice_scores[topic];
        switch (topic) {
            case 0: score = ctx.next_random() % 20 == 0 ? SCORE_RARE : 0; break;
            case 1: score = park_advice_score(world, situation, refused); break;
            case 2:
                score = promotion_due(situation.figures, world.park.ranger_class, world.identifications) ? SCORE_TOP : 0;
                break;
            case 3: score = usage.uses(FIRST_TIPS_LINE) >= 1 ? SCORE_FIRST_TIPS : SCORE_TOP; break;
            case 4: score = SCORE_HIGH; break;
            case 5: score = animal_score(world, situation); break;
            case 6: score = crowd_score(situation); break;
            case 7:
                if (disaster_in_progress(world.park)) break;
                // Two draws in three keep the present score. Otherwise a second draw takes the
                // news mail score two times in three and zero the rest.
                if (ctx.next_random() % 3 != 0) break;
                score = ctx.next_random() % 3 < 2 ? situation.mail_scores[TOPIC_NEWS] : 0;
                break;
            case 8: {
                if (situation.figures[figure::DELIVERIES] == 0) break;
                const std::int32_t visitors = situation.figures[figure::VISITORS] > 0 ? SCORE_MEDIUM : 0;
                // Before the facility line has been spoken the topic needs at least one visitor;
                // afterwards it scores high even with none.
                score = usage.uses(FACILITY_LINE) >= 1 ? SCORE_HIGH : visitors;
                break;
            }
            default: score = 0; break;
        }
    }
    return refused;
}

// ---------------------------------------------------------------- appearances

std::optional<Appearance> build_appearance(SimContext& ctx, Usage& usage, Situation& situation, bool terrain_mode,
                                           Side side) {
    // One appearance in five may hold a fourth line. The draws in this function come from a shared
    // sequence, so adding, dropping or moving one changes the results of those after it.
    const std::size_t allowed = ctx.next_random() % 5 == 0 ? APPEARANCE_LINES + 1 : APPEARANCE_LINES;
    auto& order = situation.topic_order;
    const auto& scores = situation.advice_scores;
    // Equal scores keep the order of the previous appearance.
    std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) {
        // An id outside the score table counts as 0 instead of reading past its end; the loop
        // below skips it as well.
        const std::int32_t sa = a < TOPIC_COUNT ? scores[a] : 0;
        const std::int32_t sb = b < TOPIC_COUNT ? scores[b] : 0;
        return sa > sb;
    });

    Appearance appearance;
    std::uint16_t pairing = 0;
    for (const std::uint8_t topic : order) {
        // Tested before a line is chosen, because choosing can advance usage records for a line
        // that would then not be spoken.
        if (appearance.lines.size() >= allowed) break;
        if (topic >= TOPIC_COUNT || scores[topic] < 1) continue;
        const auto line = choose_advice_line(ctx, usage, situation, topic, terrain_mode);
        // A topic without a line takes up no room, so the next lower topic gets its chance.
        if (!line) continue;
        appearance.lines.push_back(*line);
        if (appearance.lines.size() == 1) {
            // Only the last of the four draws is kept, but the other three still move the random
            // sequence on.
            for (int i = 0; i < 4; ++i) pairing = ctx.next_random();
        }
    }
    if (appearance.lines.empty()) return std::nullopt;

    // The side is tested first, so other sides make no draw here.
    if (side == Side::Bottom && ctx.next_random() % 30 == 0) {
        appearance.snack = ctx.next_random() % 2 == 0 ? Snack::Pictee : Snack::CatchFly;
    }
    // Each line gets an entry, empty or not, which keeps fillers and lines matched by index.
    for (std::size_t i = 0; i < appearance.lines.size(); ++i) {
        std::optional<std::uint32_t> filler;
        if (ctx.next_random() % 3 == 0) filler = FILLER_FIRST + ctx.next_random() % FILLERS;
        appearance.fillers.push_back(filler);
    }
    // With a pairing of 7 the greeting is 1103 and the farewell 2203, both from 7 % 4 = 3, while
    // the exit sound is 1801 from 7 % 3 = 1.
    appearance.greeting = GREETING_FIRST + pairing % 4;
    appearance.farewell = FAREWELL_FIRST + pairing % 4;
    appearance.exit_sound = EXIT_SOUND_FIRST + pairing % 3;
    appearance.side = side;
    return appearance;
}

// ---------------------------------------------------------------- the subsystem

std::string Mallo::fmt() const {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    std::string playing = "None";
    if (session.playing) playing = *session.playing == ClipSource::Scheduler ? "Some(Scheduler)" : "Some(Requested)";
    return fmt::format(
        "Mallo {{ usage: {} records, session: Session {{ terrain_mode: {}, peek_shown: {}, side: {}, playing: {}, "
        "requested: {} }} }}",
        usage.records.size(), flag(session.terrain_mode), flag(session.peek_shown), debug_text(session.side), playing,
        flag(session.requested));
}

std::unique_ptr<Subsystem> Mallo::clone_box() const { return std::make_unique<Mallo>(*this); }

void Mallo::notify(SimContext& ctx, NotifyPhase phase, Situation& situation) {
    World& world = ctx.world;
    switch (phase) {
        case NotifyPhase::Figures: gather_advice_figures(ctx, situation); break;
        case NotifyPhase::Scores: session.terrain_mode = score_advice_topics(ctx, usage, situation); break;
        case NotifyPhase::PeekTimer: {
            situation.reports_since_peek = vale_base::wrap_add(situation.reports_since_peek, 1u);
            // The lower bound of 1 prevents a division by zero. A due report that finds the
            // advisor off or a peek under way does not reset the count: with an interval of 5 a
            // chance missed at 5 returns at 10, unless a refusal streak brings it sooner.
            const bool due = situation.reports_since_peek % std::max(situation.peek_interval, 1u) == 0 ||
                             terrain_hint_due(world);
            if (due && world.advisor_on && situation.peek_state == peek::IDLE) {
                situation.reports_since_peek = 0;
                situation.peek_misses = 0;
                situation.peek_state = peek::ARMED;
                world.clock_mark = world.clock_ms;
                world.refusal_streak = 0;
            }
            break;
        }
        case NotifyPhase::EveryTick: {
            session.peek_shown = schedule_peek(ctx, situation, session);
            if (situation.peek_state != peek::ANSWERED) break;
            situation.peek_interval = ANSWERED_PEEK_INTERVAL;
            auto appearance = build_appearance(ctx, usage, situation, session.terrain_mode, session.side);
            world.clock_mark = world.clock_ms;
            world.refusal_streak = 0;
            // Back to idle even when no topic gave a line; otherwise the answered state would
            // build again on the next tick.
            situation.peek_state = peek::IDLE;
            if (appearance) {
                session.playing = ClipSource::Scheduler;
                ctx.push(ev::MalloAppearance{std::move(*appearance)});
            }
            break;
        }
        case NotifyPhase::Requested: {
            if (!session.requested) break;
            // Cleared before building, so a request that yields no line is dropped and not
            // retried. Unlike the answered peek, this path leaves the clock mark and the peek
            // state as they are.
            session.requested = false;
            auto appearance = build_appearance(ctx, usage, situation, session.terrain_mode, Side::Bottom);
            if (appearance) {
                session.playing = ClipSource::Requested;
                ctx.push(ev::MalloAppearance{std::move(*appearance)});
            }
            break;
        }
        default: break;
    }
}

// Returns true for the advisor's three commands even when they change nothing, and false for other
// commands.
bool Mallo::command(SimContext& ctx, const Command& command) {
    World& world = ctx.world;
    if (const auto* request = std::get_if<cmd::AdvisorRequest>(&command)) {
        if (request->target) {
            if (auto report = mic_report(ctx, *request->target)) ctx.push(std::move(*report));
        }
        return true;
    }
    if (const auto* flag = std::get_if<cmd::AdvisorFlag>(&command)) {
        // Only the peek shown by the latest peek step can be answered.
        const bool shown = std::exchange(session.peek_shown, false);
        Situation& situation = world.situation;
        if (shown && flag->value != 0 && situation.peek_state == peek::SHOWN) {
            situation.peek_misses = 0;
            situation.peek_state = peek::ANSWERED;
        }
        return true;
    }
    if (std::holds_alternative<cmd::AdvisorDone>(command)) {
        // Nothing playing compares unequal to Scheduler, so a stray or repeated done command has
        // no effect. Only a scheduled clip restarts the waiting time when it ends.
        const auto finished = std::exchange(session.playing, std::nullopt);
        if (finished == ClipSource::Scheduler) {
            world.clock_mark = world.clock_ms;
            world.refusal_streak = 0;
        }
        return true;
    }
    return false;
}

// The word must match exactly, including case. The appearance is not built here but waits for the
// Requested phase, so typing the word twice before then gives one appearance.
bool Mallo::typed_word(SimContext& ctx, std::string_view word) {
    if (word != REPORT_WORD) return false;
    ctx.push(ev::Cheat{std::string(word)});
    session.requested = true;
    ctx.world.situation.report_requested = true;
    return true;
}

// Only the usage records go into the park data; the session is written separately by
// export_session.
void Mallo::save_park(std::vector<std::uint8_t>& out) const { write_usage(usage.records, out); }

LoadResult Mallo::load_park(ByteCursor& in) {
    auto records = read_usage(in);
    // Returning before the assignment keeps the present records when the read fails.
    if (!records) return std::unexpected(records.error());
    usage.records = std::move(*records);
    return {};
}

void Mallo::export_session(std::vector<std::uint8_t>& out) const { write_session(session, out); }

// The session is replaced as a whole, and only after a successful read.
LoadResult Mallo::import_session(ByteCursor& in) {
    auto imported = read_session(in);
    if (!imported) return std::unexpected(imported.error());
    session = *imported;
    return {};
}

}  // namespace vale_sim
