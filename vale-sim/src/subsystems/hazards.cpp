/*
 * Builds four pressures from the park's population each idle period and turns a lucky roll into a
 * call to one of the disaster starters. Commands reach the same starters directly, and typed words
 * either start aliens or change the park's objects; neither touches the pressures. The subsystem
 * class keeps the pressures as its own state and passes its hooks on to free functions that work
 * on the shared context. The pressures leave as session bytes and come back through a reader that
 * takes over all four or none.
 */
#include "subsystems/hazards.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "placement.hpp"
#include "save_reader.hpp"
#include "subsystems/hazards_disasters.hpp"
#include "subsystems/visitors.hpp"
#include "vale_base/bytes.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectCategory;

constexpr std::uint64_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

// The cap keeps the count within 32 bits, which a double holds exactly.
double population_value(const Park& park, ObjectType type) {
    return static_cast<double>(std::min<std::uint64_t>(park.population_of(type), U32_MAX));
}

// 1 / the result is the chance of the roll; a pressure at or above the limit
// makes it certain.
std::uint32_t roll_divisor(std::int64_t limit, double pressure) {
    // Stays 0 for a negative pressure and for NaN, since both comparisons below are then false.
    std::int64_t whole = 0;
    // Tested before the cast, because converting a double too large for the integer type is
    // undefined.
    if (pressure >= static_cast<double>(U32_MAX)) {
        whole = static_cast<std::int64_t>(U32_MAX);
    } else if (pressure > 0.0) {
        whole = static_cast<std::int64_t>(pressure);
    }
    // A limit of 1001 and a pressure of 950.7 give 1001 - 950 = 51, so one chance in 51. The floor
    // of 1 also keeps the caller's modulo from dividing by zero.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(limit - whole, 1));
}

// Draws one number even when the divisor is 1 and the outcome is certain, so the random sequence
// moves on equally either way.
bool roll(SimContext& ctx, std::int64_t limit, double pressure) {
    return ctx.next_random() % roll_divisor(limit, pressure) == 0;
}

// The layout is drawn only after the roll succeeds, and the pressure is cleared whether or not
// start_aliens manages to start an invasion.
void roll_aliens(SimContext& ctx, Pressures& pressures) {
    if (!roll(ctx, ALIEN_ROLL_LIMIT, pressures.aliens)) return;
    start_aliens(ctx, ctx.next_random() % ROLLED_ALIEN_LAYOUTS);
    pressures.aliens = 0.0;
}

void remove_aliens(SimContext& ctx) {
    // The ids are collected first, because the removals change the set being walked.
    for (ObjectId id : collect_ids(ctx.world.park.objects_of_type(ALIEN_TYPE))) remove_object(ctx, id, RemovalCause::Sim);
}

// Every plant gives way to a path piece.
void pave_plants(SimContext& ctx) {
    struct Plant {
        ObjectId id;
        Tile tile;
    };
    // Noted down before anything changes: removing and placing objects during the walk over the
    // park's objects would disturb that walk. The tile is kept too, as it is gone with the plant.
    std::vector<Plant> plants;
    for (const auto& [id, object] : ctx.world.park.objects()) {
        const ObjectRecord* record = ctx.catalog.object_type(object.object_type);
        if (record != nullptr && kind_of(*record) == ObjectKind::Plant) plants.push_back({id, object.tile});
    }
    for (const Plant& plant : plants) {
        remove_object(ctx, plant.id, RemovalCause::Sim);
        place_object(ctx, PATH_PIECE_TYPE, plant.tile, Attract::No);
    }
}

// Random things of random types wherever they may stand.
void fill_swamp(SimContext& ctx) {
    Park& park = ctx.world.park;
    for (std::uint32_t attempt = 0; attempt < SWAMP_ATTEMPTS; ++attempt) {
        // Type, x and y are drawn in this order before any test, so an attempt rejected early
        // still uses up its three numbers.
        const std::uint32_t t = ctx.next_random() % SWAMP_TYPE_RANGE;
        const auto x = static_cast<std::uint8_t>(ctx.next_random() % MAP_SIZE);
        const auto y = static_cast<std::uint8_t>(ctx.next_random() % MAP_SIZE);
        // The draw counts from 0 and types from 1, so t = 0 means type 1. A draw beyond the
        // catalogue wastes the attempt, and the record lookup below relies on this test.
        if (t >= ctx.catalog.records.size()) continue;
        const Tile tile{y, x};
        const auto type = static_cast<ObjectType>(t + 1);
        const ObjectRecord& record = *ctx.catalog.object_type(type);
        if ((record.terrain_mask & level_mask(park, tile)) == 0) continue;
        if (park.people_facility_at(tile, ctx.catalog)) continue;
        const ObjectKind kind = kind_of(record);
        if (kind == ObjectKind::Plant) {
            // A plant needs an empty cell, while an animal may appear on an occupied one as long
            // as no people facility stands there.
            if (!park.cells()[tile.cell_index()]) place_object(ctx, type, tile, Attract::Yes);
        } else if (kind == ObjectKind::Animal) {
            spawn_creature(ctx, type, tile, Attract::Yes);
        }
    }
}

}  // namespace

// With 10 visitors and no feeders, fire gains 0.1 + 0.2 * 10 = 2.1 a period. All four pressures
// grow every time, though the draw below lets only some of them roll.
void roll_disasters(SimContext& ctx, Pressures& p) {
    const Park& park = ctx.world.park;
    const double visitors = population_value(park, 0);
    const double fire_feeders = population_value(park, FIRE_PRESSURE_TYPE);
    const double litter = population_value(park, LITTER_TYPE);
    const double alien_lures = population_value(park, ALIEN_PRESSURE_TYPE);
    // Floating-point sums: the order of the additions is part of the result.
    p.fire = ((p.fire + 0.1) + 0.2 * visitors) + 0.3 * fire_feeders;
    p.kudzu = (p.kudzu + 0.02) + 0.02 * visitors;
    p.dump = (p.dump + 0.2) + 0.2 * litter;
    p.aliens = (p.aliens + 0.7) + 0.7 * alien_lures;
    // At their caps fire, dump and aliens keep divisors of 1001 - 950 = 51, 1201 - 1000 = 201 and
    // 2501 - 2200 = 301, so they never become certain.
    if (p.fire > FIRE_PRESSURE_CAP) p.fire = FIRE_PRESSURE_CAP;
    // From 800 the divisor is 801 - 800 = 1, so kudzu breaks out the next time its branch is
    // drawn.
    if (p.kudzu > KUDZU_PRESSURE_THRESHOLD) p.kudzu = KUDZU_PRESSURE_JUMP;
    if (p.aliens > ALIEN_PRESSURE_CAP) p.aliens = ALIEN_PRESSURE_CAP;
    if (p.dump > DUMP_PRESSURE_CAP) p.dump = DUMP_PRESSURE_CAP;

    // Fire, kudzu and dump each get one branch in four, while aliens roll in two.
    switch (ctx.next_random() % 4) {
        case 0:
            if (roll(ctx, FIRE_ROLL_LIMIT, p.fire)) {
                // The result is not looked at: the pressure falls to 0 even if nothing caught
                // fire.
                start_fire(ctx);
                p.fire = 0.0;
            }
            return;
        case 1:
            if (roll(ctx, KUDZU_ROLL_LIMIT, p.kudzu)) {
                start_kudzu(ctx);
                p.kudzu = 0.0;
            }
            return;
        case 2:
            if (roll(ctx, DUMP_ROLL_LIMIT, p.dump)) {
                start_dump(ctx);
                p.dump = 0.0;
            }
            // Rolled whatever the dump did, so both disasters can start in the same period.
            roll_aliens(ctx, p);
            return;
        default: roll_aliens(ctx, p); return;
    }
}

bool hazard_words(SimContext& ctx, std::string_view word) {
    // The shortest word has 3 letters and the longest 9; a new word outside that range needs these
    // bounds moved.
    if (word.size() < 3 || word.size() > 9) return false;
    if (word != "KZU" && word != "BLIMPO" && word != "WHIRLPOX" && word != "FERNSWAMP") return false;
    ctx.push(ev::Cheat{std::string(word)});
    if (word == "KZU") {
        remove_aliens(ctx);
    } else if (word == "BLIMPO") {
        pave_plants(ctx);
    } else if (word == "WHIRLPOX") {
        // Gives layouts 10 to 25, just past the 0 to 9 of the ordinary roll.
        start_aliens(ctx, ROLLED_ALIEN_LAYOUTS + ctx.next_random() % WORD_ALIEN_LAYOUTS);
    } else {
        // Takes whatever the list above let through and no branch named, so a word added there
        // needs its own branch too.
        fill_swamp(ctx);
    }
    return true;
}

void write_pressures(const Pressures& pressures, std::vector<std::uint8_t>& out) {
    // The order fire, kudzu, dump, aliens is the format: read_pressures fills its fields by
    // position.
    for (double value : {pressures.fire, pressures.kudzu, pressures.dump, pressures.aliens}) {
        vale_base::append_le(out, std::bit_cast<std::uint64_t>(value));
    }
}

std::expected<Pressures, std::string> read_pressures(ByteCursor& in) {
    // Reads from a copy and moves the caller's cursor only after all four values pass, so a failed
    // read leaves it where it was.
    ByteCursor rest = in;
    std::array<double, 4> values{};
    for (double& value : values) {
        if (rest.size() < sizeof(std::uint64_t)) return std::unexpected(std::string(TRUNCATED));
        value = std::bit_cast<double>(vale_base::load_le<std::uint64_t>(rest.data()));
        if (!std::isfinite(value) || value < 0.0) {
            return std::unexpected(fmt::format("disaster pressure {}", pressure_text(value)));
        }
        rest = rest.subspan(sizeof(std::uint64_t));
    }
    in = rest;
    return Pressures{values[0], values[1], values[2], values[3]};
}

// Turns 1e+16 into a 1 with sixteen zeros and 1.5e-07 into 0.00000015; text that comes without an
// exponent is returned as it is.
std::string pressure_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    std::string text = fmt::format("{}", value);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    // The shortest digits came with an exponent: write them out in full.
    const std::size_t exponent_begin = e + 1 + (text[e + 1] == '+' ? 1 : 0);
    int exponent = 0;
    // from_chars takes a leading minus but no plus, which is why the plus was stepped over.
    std::from_chars(text.data() + exponent_begin, text.data() + text.size(), exponent);
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') digits += text[i];
    }
    const std::string sign = negative ? "-" : "";
    // How many of the digits stand before the decimal point.
    const std::int64_t whole = std::int64_t{exponent} + 1;
    const auto count = static_cast<std::int64_t>(digits.size());
    // For 1.5e-07 the digits are 15 and whole is -6, so six zeros go between the point and the
    // digits.
    if (whole <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-whole), '0') + digits;
    if (whole >= count) return sign + digits + std::string(static_cast<std::size_t>(whole - count), '0');
    return sign + digits.substr(0, static_cast<std::size_t>(whole)) + "." + digits.substr(static_cast<std::size_t>(whole));
}

std::string Hazards::fmt() const {
    // The name before :: is looked up among namespaces and types only, so this finds the library
    // although the method is called fmt too.
    return fmt::format("Hazards {{ pressures: Pressures {{ fire: {}, kudzu: {}, dump: {}, aliens: {} }} }}", pressures.fire,
                       pressures.kudzu, pressures.dump, pressures.aliens);
}

void Hazards::visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) {
    if (phase == VisitPhase::Tend && type == DUMP_TYPE) grow_dump_level(ctx);
}

void Hazards::tick_type(SimContext& ctx, ObjectType type) {
    if (type == FIRE_TYPE || type == SHRUB_FIRE_TYPE || type == TREE_FIRE_TYPE) tick_fire(ctx, type);
}

void Hazards::idle(SimContext& ctx) { roll_disasters(ctx, pressures); }

// True means the command was meant for this subsystem, not that a disaster began; the starters'
// results are dropped.
bool Hazards::command(SimContext& ctx, const Command& command) {
    const auto* trigger = std::get_if<cmd::TriggerDisaster>(&command);
    if (trigger == nullptr) return false;
    switch (trigger->kind) {
        case DisasterKind::Fire: start_fire(ctx); break;
        case DisasterKind::Kudzu: start_kudzu(ctx); break;
        case DisasterKind::GarbageDump: start_dump(ctx); break;
        case DisasterKind::Aliens: start_aliens(ctx, ctx.next_random() % ROLLED_ALIEN_LAYOUTS); break;
    }
    return true;
}

bool Hazards::typed_word(SimContext& ctx, std::string_view word) { return hazard_words(ctx, word); }

void Hazards::reset(SimContext&) { pressures = Pressures{}; }

void Hazards::export_session(std::vector<std::uint8_t>& out) const { write_pressures(pressures, out); }

LoadResult Hazards::import_session(ByteCursor& in) {
    // On an error the pressures held so far stay untouched.
    auto read = read_pressures(in);
    if (!read) return std::unexpected(read.error());
    pressures = *read;
    return {};
}

std::unique_ptr<Subsystem> Hazards::clone_box() const { return std::make_unique<Hazards>(*this); }

}  // namespace vale_sim
