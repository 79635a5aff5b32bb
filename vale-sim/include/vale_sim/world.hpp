#pragma once
// All state of the park and of the playing session that the simulation keeps,
// and the context every step of the simulation works in.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <map>
#include <vector>

#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/random.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;

inline constexpr std::size_t TOPIC_COUNT = 11;
inline constexpr std::size_t FIGURE_COUNT = 17;
inline constexpr std::uint8_t NO_DISASTER = 255;
inline constexpr std::size_t MAX_ARRIVALS = 20;
inline constexpr std::size_t MAX_MESSAGES = 19;

// The digest of reports and peeks that the core lends to the subsystems that
// report (the mail and the advisor).
struct Situation {
    // The advisor's peek cycle, 0..3.
    std::uint32_t peek_state = 0;
    // Meaningful only while a peek is shown.
    std::uint64_t peek_deadline_ms = 0;
    std::uint32_t peek_interval = 3;
    std::uint32_t reports_since_peek = 0;
    std::uint32_t peek_misses = 0;
    // The clock reading at or after which the next report is due.
    std::uint64_t next_report_ms = 0;
    std::array<std::int32_t, TOPIC_COUNT> mail_scores{};
    std::array<std::int32_t, TOPIC_COUNT> advice_scores = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::uint8_t, TOPIC_COUNT> topic_order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::uint32_t reports = 0;
    // Figures of the park gathered at the start of a report.
    std::array<std::uint32_t, FIGURE_COUNT> figures{};
    std::uint32_t vanished_species = 0;
    std::uint32_t lapsed_species = 0;
    std::uint32_t tallied_species = 0;
    // A tick has run since the last phase-0 notification.
    bool ticked = false;
    // An immediate advisor report is wanted after the current command.
    bool report_requested = false;
    friend bool operator==(const Situation&, const Situation&) = default;
};

// The terrain under a refused placement; refusals in a row under the same
// conditions make the advisor hint at the terrain.
struct RefusalConditions {
    bool low = false;
    // The cell is land and holds a fixed object of the people category.
    bool people_object = false;
    bool facility = false;
    TerrainLevel level = TerrainLevel::Land;
    std::uint8_t shore = 0;
    friend bool operator==(const RefusalConditions&, const RefusalConditions&) = default;
};

// One letter of the inbox.
struct Message {
    MailId id = 0;
    // The calendar step when it was sent.
    std::uint32_t sent = 0;
    // Which letter; its text is an email resource.
    std::uint16_t kind = 0;
    bool read = false;
    bool answered = false;
    friend bool operator==(const Message&, const Message&) = default;
};

// One card of the card tray.
struct CardEntry {
    std::uint32_t price = 0;
    ObjectType object_type = 0;
    std::uint8_t category = 0;
    // How well the type suits the park's climate: 0 good, 1 fair, 2 poor.
    std::uint8_t grade = 0;
    friend bool operator==(const CardEntry&, const CardEntry&) = default;
};

// The playing session: the player's, not the park's. Not saved; it survives
// new parks, new maps and loads.
struct PlaySession {
    Situation situation;
    // Milliseconds of simulated play.
    std::uint64_t clock_ms = 0;
    std::uint64_t clock_mark = 0;
    // `clock_ms` when the current park was installed.
    std::uint64_t park_started_ms = 0;
    std::optional<Viewport> viewport;
    std::uint32_t identifications = 0;
    bool advisor_on = true;
    // Makes the special type available at a fixed price.
    bool special_unlock = false;
    bool no_peeks = false;
    // The kind of the last disaster started, NO_DISASTER for none.
    std::uint8_t last_disaster = NO_DISASTER;
};

// The park's state: what a saved park holds besides the subsystems' sections.
struct ParkState {
    Park park;
    // Types waiting to be brought into the park, newest first.
    std::vector<ObjectType> arrivals;
    // Newest first.
    std::vector<Message> messages;
    MailId next_message_id = 1;
    std::optional<ObjectType> last_refused_type;
    std::uint32_t refusal_streak = 0;
    std::optional<RefusalConditions> refusal_terrain;
    IdMap<ObjectVitals> object_vitals;
    std::set<ObjectType> identified;
    Histories histories;
    // Phase-6 passes taken; numbers the history samples.
    std::uint32_t history_samples = 0;
    Tallies tallies;
    GraphSlots graph_slots{};
    std::uint32_t rng_state = 0;
    std::uint32_t seed = 0;
    // Ticks since the last period step, 0..39.
    std::uint32_t tick_in_period = 0;
    // Only a running world ticks: false after a new map, true after a new park
    // or a load.
    bool running = false;
    bool disasters_off = false;
};

// Both halves: the session the player brings, the park's state it plays.
struct World : PlaySession, ParkState {
    static World new_(std::uint32_t seed);

    PlaySession& session() { return *this; }
    const PlaySession& session() const { return *this; }

    // The simulation's only source of randomness: 0..32767.
    std::uint16_t next_random() { return vale_sim::next_random(rng_state); }

    // Queries of the screens; none changes the world.
    std::uint64_t population(ObjectType type) const;
    bool is_available(const Catalog& catalog, ObjectType type) const;
    bool is_identified(ObjectType type) const;
    // The newest population sample summed over the type's group.
    std::uint32_t history_value(const Catalog& catalog, ObjectType type) const;
    GraphSeries graph_series(const Catalog& catalog, ObjectType type, std::uint8_t kind) const;
    Tally tally(ObjectType type) const;
    // The buyable types of a category, as the card tray shows them.
    std::vector<CardEntry> category_object_types(const Catalog& catalog, std::uint8_t category) const;
    std::optional<ObjectId> first_disaster_object(DisasterKind kind) const;
    std::optional<ObjectId> first_fire_object() const;
};

// Makes `incoming` the park the session plays: the session and the free items
// granted by mail move over from `world`; the park's time counts from now, the
// next report gathers its figures, the special unlock lapses, and the species
// it holds count as identified in this session too. New parks, new maps and
// loads of either format all come in this way.
void install_park(World& world, World incoming);

// The argument of every core step and subsystem operation that changes the
// world: the events of the current tick or command, in the order pushed.
struct SimContext {
    std::vector<GameEvent> events;
    const Catalog& catalog;
    World& world;

    SimContext(const Catalog& catalog, World& world) : catalog(catalog), world(world) {}
    void push(GameEvent event) { events.push_back(std::move(event)); }
    std::uint16_t next_random() { return world.next_random(); }
};

}  // namespace vale_sim
