// The advisor's choice of lines, its peeks and its microphone reports.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "queries.hpp"
#include "subsystems/events.hpp"
#include "subsystems/mallo_advice.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectBody;

// Compared with the `code` of a catalog record, not with an ObjectType.
constexpr std::uint16_t KUDZU_CODE = 4;
// Terrain bits of a type's terrain mask.
constexpr std::uint8_t SHALLOW_BIT = 2;
constexpr std::uint8_t DEEP_BIT = 4;
// The largest use count a line can have: such a line lasts 255 uses.
constexpr std::uint8_t ALWAYS = 255;

// Peeks: three clips, five calls.
constexpr std::uint32_t PEEK_VIDEOS = 3;
constexpr std::uint32_t PEEK_CALL_FIRST = 1000;
constexpr std::uint32_t PEEK_CALLS = 5;
// The clip that shows the advisor at the bottom of the view.
constexpr std::uint8_t BOTTOM_VIDEO = 1;

// Microphone reports start with the type's name line.
constexpr std::uint32_t NAME_LINE_BASE = 28000;
// A visitor's remark: four voices, each with its number of remarks.
constexpr std::uint32_t REMARK_FIRST = 1000;
// Must stay at least as large as the biggest remark count, 36, or the voices would share lines.
// Voice 2 covers 1200 to 1212.
constexpr std::uint32_t REMARK_VOICE_STEP = 100;
constexpr std::array<std::uint32_t, 4> REMARKS_PER_VOICE = {36, 16, 13, 9};

// Many of these are the first of a group: the variant, 0 or 1, is added, so 3000 also takes up
// 3001. Where a drawn 0 or 2 is added as well, the group has four lines, as 3034 to 3037 for the
// wrong climate. LINE_MIC_DEAD_RARE is used as it stands.
constexpr std::uint32_t LINE_MIC_UNWELL = 3000;
constexpr std::uint32_t LINE_MIC_PEOPLE = 3021;
constexpr std::array<std::uint32_t, 3> LINES_MIC_COLD = {3002, 3006, 3013};
constexpr std::uint32_t LINE_MIC_DEAD_RARE = 3023;
constexpr std::uint32_t LINE_MIC_DEAD = 3030;
constexpr std::uint32_t LINE_MIC_DEAD_BITTEN = 3028;
constexpr std::uint32_t LINE_MIC_DEAD_LOSSES = 3024;
constexpr std::uint32_t LINE_MIC_CLIMATE_SUITS = 3032;
constexpr std::uint32_t LINE_MIC_CLIMATE_WRONG = 3034;
constexpr std::uint32_t LINE_MIC_HEALTHY_PLANT = 2913;
constexpr std::uint32_t LINE_MIC_FOOD_4 = 2909;
constexpr std::uint32_t LINE_MIC_FOOD_5 = 2911;
constexpr std::uint32_t LINE_MIC_FOOD_PLENTY = 2900;
constexpr std::uint32_t LINE_MIC_THRIVING = 2902;

// Topic 0: the introductions, in the order they are told (2703 is never told).
constexpr std::array<std::uint32_t, 5> INTRODUCTION_LINES = {2700, 2701, 2702, 2704, 2705};
// Topic 2: the next promotion, by class Duck to Elk; a Skink hears only the
// general line.
constexpr std::array<std::uint32_t, 4> PROMOTION_LINES = {5000, 5001, 5002, 5003};
constexpr std::uint32_t PROMOTION_GENERAL_LINE = 5004;

// Topic 4 looks further ahead once the park has run this many periods.
constexpr std::uint32_t MATURE_PARK_STEP = 480;
constexpr std::uint32_t YOUNG_PARK_STEP = 96;

// Since the mark, in milliseconds.
constexpr std::uint64_t IDLE_SHORT_MS = 180000;
constexpr std::uint64_t IDLE_LONG_MS = 300000;

// The types topic 3's tests 8 to 11 look at.
constexpr std::array<ObjectType, 4> AILING_TYPES = {161, 159, 163, 167};

struct Offer {
    std::uint32_t line;
    std::uint8_t max_uses;
    std::uint8_t period;
};

bool is_even(std::uint16_t value) { return value % 2 == 0; }

// Gives 0 when the mark lies ahead of the clock; a plain unsigned subtraction would turn that into
// a huge idle time.
std::uint64_t since_mark(const World& world) { return vale_base::sat_sub(world.clock_ms, world.clock_mark); }

// Only the low eight bits of the flags count: 0x100 is no card, 0x101 is one. A type without an
// entry has none.
bool has_card(const Catalog& catalog, ObjectType type) {
    const auto it = catalog.resource_flags.find(type);
    return it != catalog.resource_flags.end() && (it->second & 0xFFu) != 0;
}

// Any positive amount in slot 4 is enough here, unlike the reports, which hold that slot against
// tally_threshold.
bool has_losses(const World& world, ObjectType type) { return world.tally(type).smoothed[4] > 0.0f; }

// The first offer of the list that is spoken.
std::optional<std::uint32_t> first_spoken(Usage& usage, std::initializer_list<std::pair<Offer, bool>> offers) {
    // The list order is the priority. Offers with a false condition are passed on as well, because
    // an offer can advance a line's turn; those behind the spoken one are left alone. The
    // conditions were all worked out before the first offer, so they cannot depend on an earlier
    // one.
    for (const auto& [offer, condition] : offers) {
        if (usage.try_use(offer.line, offer.max_uses, offer.period, condition)) return offer.line;
    }
    return std::nullopt;
}

// Keeps the introductions in order: exhausted lines are passed over and the first one left is the
// only candidate. If it is not spoken now, the answer is nothing rather than a later line, so 2704
// cannot come before 2702 is used up.
std::optional<std::uint32_t> introduction_line(Usage& usage) {
    for (const std::uint32_t line : INTRODUCTION_LINES) {
        if (usage.exhausted(line)) continue;
        if (usage.try_use(line, 1, 1, true)) return line;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> park_advice_line(SimContext& ctx, Usage& usage, const Situation& situation,
                                              bool terrain_mode) {
    World& world = ctx.world;
    const auto& f = situation.figures;
    const std::uint64_t species = f[figure::SPECIES];
    if (terrain_mode) {
        // Reset even when no line is found below, since a streak above REPORT_STREAK makes
        // broadcast_situation report ahead of time.
        world.refusal_streak = 0;
        // Type 0 stands for no refusal, so a missing type and a stored 0 both skip the terrain
        // lines.
        const ObjectType refused = world.last_refused_type.value_or(0);
        if (const ObjectRecord* record = refused != 0 ? ctx.catalog.object_type(refused) : nullptr) {
            const bool animal = kind_of(*record) == ObjectKind::Animal;
            const bool shallow = (record->terrain_mask & SHALLOW_BIT) != 0;
            const bool deep = (record->terrain_mask & DEEP_BIT) != 0;
            // Shallow goes before deep: an animal with both bits, mask 6, is offered 2103 first
            // and 2101 only if that is not spoken. If nothing is spoken, the general advice below
            // still gets its chance.
            if (auto line = first_spoken(usage, {{{2103, ALWAYS, 1}, animal && shallow},
                                                 {{2101, ALWAYS, 1}, animal && deep},
                                                 {{2102, ALWAYS, 1}, !animal && shallow},
                                                 {{2100, ALWAYS, 1}, !animal && deep}})) {
                return line;
            }
        }
    }
    if (usage.try_use(2115, 1, 1, world.identifications >= 20)) return 2115;
    // Drawn whether or not 2116 has uses left, so the number of draws does not depend on that
    // line's usage.
    const bool lucky = ctx.next_random() % 5 == 0;
    const std::uint64_t animals = std::uint64_t{f[figure::MAMMALS]} + f[figure::BIRDS] + f[figure::REPTILES];
    // The climate shares are compared as whole numbers: with 20 species, 2105 needs at least 15 in
    // CLIMATE_GOOD (150 > 140) and 2104 at most 11 (110 < 120), while 12 to 14 bring neither. The
    // division by 4 drops the remainder, so 7 animals count as 1. 2109 and 2110 share a condition,
    // so the second is reached only when the first is not spoken.
    return first_spoken(usage, {
                                   {{2116, 1, 1}, lucky},
                                   {{2106, 1, 1}, species < 6 && since_mark(world) > IDLE_LONG_MS},
                                   {{2107, 1, 1}, f[figure::UNUSED] > 10},
                                   {{2105, 1, 1}, species > 10 && std::uint64_t{f[figure::CLIMATE_GOOD]} * 10 > species * 7},
                                   {{2104, 1, 1}, species > 10 && std::uint64_t{f[figure::CLIMATE_GOOD]} * 10 < species * 6},
                                   {{2109, 1, 1}, animals / 4 < situation.tallied_species},
                                   {{2110, 1, 1}, animals / 4 < situation.tallied_species},
                               });
}

// Classes 1 to 4 take entries 0 to 3, so class 1 hears 5000 and class 4 hears 5003. Any other
// class, or one whose own line is not spoken, falls through to the general line.
std::optional<std::uint32_t> promotion_line(const World& world, Usage& usage) {
    const auto ranger = static_cast<std::size_t>(world.park.ranger_class);
    if (ranger >= 1 && ranger <= PROMOTION_LINES.size()) {
        const std::uint32_t line = PROMOTION_LINES[ranger - 1];
        if (usage.try_use(line, 1, 1, true)) return line;
    }
    if (usage.try_use(PROMOTION_GENERAL_LINE, 1, 1, true)) return PROMOTION_GENERAL_LINE;
    return std::nullopt;
}

std::optional<std::uint32_t> progress_line(const World& world, Usage& usage, const Situation& situation) {
    const auto& f = situation.figures;
    const std::uint32_t step = world.park.calendar.step;
    const std::uint32_t ident = world.identifications;
    const std::uint64_t species = f[figure::SPECIES];
    // Needs the figures from TREES to REPTILES to be neighbours; the + 1 takes in REPTILES itself.
    // One count below 2 is enough to fail.
    const bool all_six = std::all_of(f.begin() + figure::TREES, f.begin() + figure::REPTILES + 1,
                                     [](std::uint32_t count) { return count >= 2; });
    bool a = false, b = false, c = false, d = false;
    // Below step 96 none of the four flags can hold, from 96 to 479 only d can, and from 480 on
    // all of them are tested.
    if (step < MATURE_PARK_STEP) {
        d = step >= YOUNG_PARK_STEP && situation.vanished_species > 3;
    } else {
        a = f[figure::STEADY] > 15 && ident > 15;
        b = f[figure::STEADY] > 25;
        c = situation.lapsed_species > 19;
        d = situation.vanished_species > 3;
    }
    const bool poor = world.park.money <= 99;
    // 2406 has the same condition as 2408 and is its second choice. 2407 asks for fewer
    // identifications than three tenths of the species: with 10 species, 2 qualify (20 < 30) and 3
    // do not.
    return first_spoken(usage, {
                                   {{2408, 2, 2}, poor},
                                   {{2406, 2, 2}, poor},
                                   {{2400, 1, 1}, a},
                                   {{2402, 1, 1}, b},
                                   {{2401, 3, 3}, c},
                                   {{2404, 1, 1}, all_six && ident > 15},
                                   {{2405, 3, 2}, d},
                                   {{2407, 3, 3}, species > 2 && std::uint64_t{ident} * 10 < species * 3},
                               });
}

std::optional<std::uint32_t> planting_line(SimContext& ctx, Usage& usage, const Situation& situation) {
    const auto& f = situation.figures;
    const std::uint64_t plants = std::uint64_t{f[figure::TREES]} + f[figure::SHRUBS] + f[figure::FLOWERS];
    const std::uint64_t species = f[figure::SPECIES];
    // Of each pair only the drawn line is offered; the other keeps its uses and its turn. The draw
    // is made just before the offer, so a call uses one to three random numbers, depending on how
    // far it gets.
    const std::uint32_t few = is_even(ctx.next_random()) ? 2000 : 2003;
    if (usage.try_use(few, 1, 1, plants < 5 && since_mark(ctx.world) > IDLE_SHORT_MS)) return few;
    const std::uint32_t some = is_even(ctx.next_random()) ? 2001 : 2002;
    if (usage.try_use(some, 1, 1, plants > 0 && species < 4)) return some;
    const std::uint32_t any = is_even(ctx.next_random()) ? 2004 : 2114;
    if (usage.try_use(any, 1, 1, true)) return any;
    return std::nullopt;
}

std::optional<std::uint32_t> visitor_line(SimContext& ctx, Usage& usage) {
    // One of 1400 to 1402 is drawn, and the other two are not tried in this call. 1404 to 1406
    // follow in fixed order.
    const auto first = static_cast<std::uint32_t>(1400 + ctx.next_random() % 3);
    return first_spoken(usage, {{{first, 1, 1}, true}, {{1404, 1, 1}, true}, {{1405, 1, 1}, true}, {{1406, 1, 1}, true}});
}

std::optional<std::uint32_t> mail_line(SimContext& ctx, Usage& usage, const Situation& situation) {
    const World& world = ctx.world;
    if (world.messages.size() <= 3) {
        // Offered only to advance their turns; neither is spoken.
        usage.try_use(2606, 2, 2, false);
        usage.try_use(2607, 2, 2, false);
    } else {
        // With four or more messages each line has its own even chance, and the second draw
        // happens only if 2606 was not spoken.
        if (usage.try_use(2606, 2, 2, is_even(ctx.next_random()))) return 2606;
        if (usage.try_use(2607, 2, 2, is_even(ctx.next_random()))) return 2607;
    }
    const std::uint64_t species = situation.figures[figure::SPECIES];
    if (usage.try_use(2605, 3, 2, species > 0 && std::uint64_t{world.identifications} * 10 < species * 3)) return 2605;
    return std::nullopt;
}

// 2500 has no condition of its own, so it is the fallback when there are no deliveries or 2108 is
// not spoken.
std::optional<std::uint32_t> facility_line(Usage& usage, const Situation& situation) {
    return first_spoken(usage, {
                                   {{2108, 1, 1}, situation.figures[figure::DELIVERIES] > 0},
                                   // Offered only to advance its turn; never spoken.
                                   {{2111, 1, 1}, false},
                                   {{2500, 1, 1}, true},
                               });
}

// The climate line of a report: whether the type suits the park's climate zone.
std::uint32_t climate_line(SimContext& ctx, ObjectType type, std::uint32_t variant) {
    const std::uint8_t climate = ctx.world.park.climate;
    // Climates 0 to 2 give zone 4, climate 6 gives zone 1 and the rest give zone 2. As the mask is
    // compared by size, zone 2 is suited by masks 2 and 3 but also by 4, which shares no bit with
    // it.
    std::uint8_t zone = 2;
    if (climate <= 2) {
        zone = 4;
    } else if (climate == 6) {
        zone = 1;
    }
    // Stays 0 for a type without a record or a plant part. That is below every zone, so such a
    // type gets the line for the wrong climate.
    std::uint8_t mask = 0;
    if (const ObjectRecord* record = ctx.catalog.object_type(type)) {
        if (const auto* plant = record->body.plant_part()) mask = plant->climate_mask;
    }
    // Compared as numbers, not as a bit test.
    if (mask >= zone) return LINE_MIC_CLIMATE_SUITS + variant;
    // Adding 0 or 2 keeps the variant's parity: variant 1 gives 3035 or 3037.
    return LINE_MIC_CLIMATE_WRONG + variant + 2 * (ctx.next_random() % 2);
}

// A fifth of the tally's sum, rounded to single precision; a slot passes only
// when it is strictly above it, never when it is not a number.
float tally_threshold(const Tally& tally) {
    // The entry at index TALLY_SLOTS, behind the slots, holds the sum. A sum of 10 gives 2, so a
    // slot of exactly 2 does not pass; a sum of 0 gives 0, which any positive slot would pass.
    return static_cast<float>(0.2 * static_cast<double>(tally.smoothed[TALLY_SLOTS]));
}

}  // namespace

// clang-format off
const std::array<ConditionalAdvice, CONDITIONAL_ADVICE_ROWS> CONDITIONAL_ADVICE = {{
    {7005, 0, 0, 0},
    {7000, 1, 0, 0},
    {8000, 2, 71, 6},
    {8001, 3, 0, 6},
    {8002, 4, 0, 6},
    {8003, 2, 102, 6},
    {8004, 5, 0, 11},
    {8005, 2, 146, 6},
    {8006, 2, 109, 4},
    {8007, 2, 66, 6},
    {8008, 2, 125, 6},
    {8009, 2, 105, 6},
    {8010, 2, 113, 6},
    {8011, 9, 0, 0},
    {8012, 2, 160, 6},
    {8013, 6, 0, 4},
    {8014, 2, 157, 6},
    {8016, 7, 149, 0},
    {8017, 2, 119, 1},
    {8018, 7, 103, 0},
    {7001, 2, 103, 6},
    {8019, 7, 116, 0},
    {8020, 7, 106, 0},
    {8021, 10, 0, 0},
    {8022, 7, 113, 0},
    {8023, 11, 0, 0},
    {8024, 7, 128, 0},
    {8025, 7, 130, 0},
    {8026, 7, 135, 0},
    {8027, 7, 137, 0},
    {8028, 2, 136, 11},
    {8029, 7, 139, 0},
    {8030, 7, 146, 0},
    {8031, 7, 171, 0},
    {8032, 8, 0, 0},
    {7002, 8, 0, 0},
    {7003, 2, 171, 6},
    {8033, 12, 0, 0},
    {8034, 12, 0, 0},
}};
// clang-format on

std::optional<std::uint32_t> choose_conditional_advice(SimContext& ctx, Usage& usage, const Situation& situation) {
    const World& world = ctx.world;
    const auto& f = situation.figures;
    const auto pop = [&](ObjectType type) { return world.park.population_of(type); };
    // The parity of the last drawing test.
    bool last_even = false;
    // Rows are offered in table order until one is spoken, also when their test fails. Tests 0 and
    // 12 draw nothing; the others draw one number before looking at the park, so the draws do not
    // depend on what lives there. Test 12 reuses the latest parity: 8033 and 8034 follow 7003, so
    // they hold when its draw was even, even if its population test failed.
    for (const ConditionalAdvice& row : CONDITIONAL_ADVICE) {
        bool holds = false;
        if (row.test == 0) {
            holds = true;
        } else if (row.test == 12) {
            holds = last_even;
        } else {
            const bool even = is_even(ctx.next_random());
            last_even = even;
            switch (row.test) {
                case 1: holds = even; break;
                case 2: holds = even && pop(row.type) >= row.n; break;
                case 3: holds = even && f[figure::FLOWERS] >= row.n; break;
                case 4: holds = even && f[figure::TREES] >= row.n; break;
                case 5: holds = even && f[figure::BIRDS] >= row.n; break;
                case 6: holds = even && f[figure::REPTILES] >= row.n; break;
                case 7: holds = even && pop(row.type) > 0 && has_losses(world, row.type); break;
                case 8:
                    holds = even && std::any_of(AILING_TYPES.begin(), AILING_TYPES.end(), [&](ObjectType type) {
                                return pop(type) > 0 && has_losses(world, type);
                            });
                    break;
                // The parity applies to type 160 only; more than five of type 165 satisfy the test
                // on an odd draw too.
                case 9: holds = (even && pop(160) > 5) || pop(165) > 5; break;
                case 10: holds = even && pop(110) > 0 && pop(114) == 0; break;
                // Needs more than 50 of both 116 and 122 with at most one 125 left.
                case 11: holds = even && pop(116) >= 51 && pop(122) >= 51 && pop(125) < 2; break;
                default: break;
            }
        }
        if (usage.try_use(row.line, 1, 1, holds)) return row.line;
    }
    return std::nullopt;
}

// Only topic 1 looks at terrain_mode. Topics 0, 2, 4 and 8 get no SimContext and so draw no random
// numbers; a topic above 8 gives no line.
std::optional<std::uint32_t> choose_advice_line(SimContext& ctx, Usage& usage, const Situation& situation,
                                                std::uint8_t topic, bool terrain_mode) {
    switch (topic) {
        case 0: return introduction_line(usage);
        case 1: return park_advice_line(ctx, usage, situation, terrain_mode);
        case 2: return promotion_line(ctx.world, usage);
        case 3: return choose_conditional_advice(ctx, usage, situation);
        case 4: return progress_line(ctx.world, usage, situation);
        case 5: return planting_line(ctx, usage, situation);
        case 6: return visitor_line(ctx, usage);
        case 7: return mail_line(ctx, usage, situation);
        case 8: return facility_line(usage, situation);
        default: return std::nullopt;
    }
}

// ---------------------------------------------------------------- peeks

namespace {

// True only if a peek event was pushed. Each show is counted as a miss at once, and the deadline
// starts from the present clock.
bool show_peek(SimContext& ctx, Situation& situation, Session& session) {
    const World& world = ctx.world;
    situation.peek_misses = vale_base::sat_add(situation.peek_misses, 1u);
    situation.peek_state = peek::SHOWN;
    situation.peek_deadline_ms = vale_base::sat_add(world.clock_ms, PEEK_WAIT_MS);
    // Without peeks the cycle still runs through its shows and deadlines.
    if (world.no_peeks) return false;
    // The clip is drawn before the call, and swapping the two would change both for the same
    // random sequence. Clip 1 puts the advisor at the bottom, clips 0 and 2 on the left.
    const auto video = static_cast<std::uint8_t>(ctx.next_random() % PEEK_VIDEOS);
    const std::uint32_t call = PEEK_CALL_FIRST + ctx.next_random() % PEEK_CALLS;
    session.side = video == BOTTOM_VIDEO ? Side::Bottom : Side::Left;
    ctx.push(ev::MalloPeek{video, call});
    return true;
}

}  // namespace

// An armed peek is shown at once. A shown one waits until the clock is past its deadline, then is
// shown again while peek_misses is below PEEK_SHOWS. After that the state goes idle and the
// interval grows by one, up to MAX_PEEK_INTERVAL. Nothing in this function leaves the idle state.
bool schedule_peek(SimContext& ctx, Situation& situation, Session& session) {
    switch (situation.peek_state) {
        case peek::ARMED: return show_peek(ctx, situation, session);
        case peek::SHOWN:
            if (ctx.world.clock_ms <= situation.peek_deadline_ms) return false;
            if (situation.peek_misses < PEEK_SHOWS) return show_peek(ctx, situation, session);
            situation.peek_interval = std::min(vale_base::sat_add(situation.peek_interval, 1u), MAX_PEEK_INTERVAL);
            situation.peek_state = peek::IDLE;
            return false;
        default: return false;
    }
}

// ---------------------------------------------------------------- reports

ObjectType mapped_type(const Catalog& catalog, ObjectType type) {
    // The final stage takes precedence over an alias, and only one step is made: the result is not
    // looked up again.
    if (const auto it = catalog.final_stage.find(type); it != catalog.final_stage.end()) return it->second;
    if (const auto it = catalog.alias_of.find(type); it != catalog.alias_of.end()) return it->second;
    return type;
}

// Adds the general line and then one line for each cause whose slot passes, in the order they are
// to be heard. A random number is drawn only for causes that pass, so the draws vary with the
// tally.
void unwell_lines(SimContext& ctx, std::vector<std::uint32_t>& lines, ObjectType type, std::uint32_t variant,
                  const Tally& tally) {
    const float x = tally_threshold(tally);
    const auto& slot = tally.smoothed;
    lines.push_back(LINE_MIC_UNWELL + variant);
    if (slot[1] > x) lines.push_back(climate_line(ctx, type, variant));
    if (slot[2] > x) lines.push_back(LINE_MIC_PEOPLE + variant);
    // Slot 0 needs only a positive value here, while dead_plant_lines holds it to the threshold
    // like the others.
    if (slot[0] > 0.0f) lines.push_back(LINES_MIC_COLD[ctx.next_random() % 3] + variant);
    if (slot[3] > x) {
        // 3018 has no variant: both parities share it, as they do 3015 among the losses below.
        const std::array<std::uint32_t, 3> bitten = {3016 + variant, 3018, 3019 + variant};
        lines.push_back(bitten[ctx.next_random() % 3]);
    }
    if (slot[4] > x) {
        const std::array<std::uint32_t, 4> losses = {3004 + variant, 3009 + variant, 3011 + variant, 3015};
        lines.push_back(losses[ctx.next_random() % 4]);
    }
}

void dead_plant_lines(SimContext& ctx, std::vector<std::uint32_t>& lines, ObjectType type, std::uint32_t variant,
                      const Tally& tally) {
    const float x = tally_threshold(tally);
    const auto& slot = tally.smoothed;
    // Comes in addition to the usual line and ahead of it, in one report out of ten on average.
    if (ctx.next_random() % 10 == 0) lines.push_back(LINE_MIC_DEAD_RARE);
    lines.push_back(LINE_MIC_DEAD + variant);
    if (slot[1] > x) lines.push_back(climate_line(ctx, type, variant));
    if (slot[2] > x) lines.push_back(LINE_MIC_PEOPLE + variant);
    if (slot[0] > x) lines.push_back(LINES_MIC_COLD[ctx.next_random() % 3] + variant);
    if (slot[3] > x) lines.push_back(LINE_MIC_DEAD_BITTEN + variant);
    if (slot[4] > x) lines.push_back(LINE_MIC_DEAD_LOSSES + variant + 2 * (ctx.next_random() % 2));
}

namespace {

// Well means at least six tenths of the object's own maximum, in whole numbers: with a maximum of
// 50, health 30 is well (300 >= 300) and 29 is not. An object without vitals counts as health 0.
bool is_well(const World& world, ObjectId id, const ObjectRecord& own) {
    const auto vitals = world.object_vitals.find(id);
    const std::uint32_t health = vitals == world.object_vitals.end() ? 0 : vitals->second.health;
    return health * 10 >= 6u * own.max_health;
}

// How many kinds of food the type finds in the park.
std::uint32_t food_types_present(const World& world, const Catalog& catalog, const ObjectRecord* eater) {
    // A missing record or one that is not an animal finds no food.
    const auto* animal = eater == nullptr ? nullptr : eater->body.get<ObjectBody::Animal>();
    if (animal == nullptr) return 0;
    std::uint32_t count = 0;
    for (const ObjectType type : catalog.types) {
        const ObjectRecord* record = catalog.object_type(type);
        if (record == nullptr || is_people(*record)) continue;
        const auto* plant = record->body.plant_part();
        // One shared bit between the plant's food mask and the diet is enough. Types are counted,
        // not plants, so a single specimen adds as much as a hundred.
        if (plant == nullptr || (plant->food_mask & animal->diet_mask) == 0) continue;
        if (world.park.population_of(type) > 0) count += 1;
    }
    return count;
}

std::optional<GameEvent> creature_report(SimContext& ctx, ObjectId id, const Creature& creature) {
    const World& world = ctx.world;
    const Catalog& catalog = ctx.catalog;
    // Taken from the id, so one creature keeps the same variant from report to report.
    const std::uint32_t variant = id % 2;
    if (creature.object_type == VISITOR_TYPE) {
        const std::uint16_t r = ctx.next_random();
        // A missing colour set takes voice 0, and larger ones wrap around: set 5 gives voice 1,
        // and a draw of 20 then gives remark 1000 + 100 + 20 % 16 = 1104.
        const std::uint32_t voice = creature.colour_set.value_or(0) % REMARKS_PER_VOICE.size();
        return ev::Remark{REMARK_FIRST + REMARK_VOICE_STEP * voice + r % REMARKS_PER_VOICE[voice]};
    }
    const ObjectRecord* own = catalog.object_type(creature.object_type);
    if (own == nullptr || kind_of(*own) != ObjectKind::Animal) return std::nullopt;
    const ObjectType type = mapped_type(catalog, creature.object_type);
    if (!has_card(catalog, type)) return std::nullopt;
    std::vector<std::uint32_t> lines = {NAME_LINE_BASE + type};
    const Tally tally = world.tally(type);
    // Health is measured against the creature's own record, while name, card and tally come from
    // the mapped type. Passing the mapped record here would judge it by another type's maximum.
    if (!is_well(world, id, *own)) {
        unwell_lines(ctx, lines, type, variant, tally);
        return ev::MicReport{std::move(lines)};
    }
    const ObjectRecord* mapped = catalog.object_type(type);
    const std::uint32_t food = food_types_present(world, catalog, mapped);
    // Fewer than four kinds of food add nothing, so such a report consists of the name line alone.
    if (food == 4) {
        lines.push_back(LINE_MIC_FOOD_4 + variant);
    } else if (food == 5) {
        lines.push_back(LINE_MIC_FOOD_5 + variant);
    } else if (food >= 6) {
        lines.push_back(LINE_MIC_FOOD_PLENTY + variant);
        // Heard only with plenty of food, slot 1 at exactly zero and climate grade 0 for the
        // mapped type.
        if (tally.smoothed[1] == 0.0f && mapped != nullptr && climate_grade(*mapped, world.park.climate) == 0) {
            lines.push_back(LINE_MIC_THRIVING + variant + 2 * (ctx.next_random() % 2));
        }
    }
    return ev::MicReport{std::move(lines)};
}

std::optional<GameEvent> object_report(SimContext& ctx, ObjectId id, const FixedObject& object) {
    const World& world = ctx.world;
    const Catalog& catalog = ctx.catalog;
    const std::uint32_t variant = id % 2;
    const ObjectRecord* own = catalog.object_type(object.object_type);
    if (own == nullptr) return std::nullopt;
    // Tested before the kind and the state of health, so this answer comes for dead and ailing
    // objects as well.
    if (own->code == KUDZU_CODE) return ev::MicKudzu{};
    if (kind_of(*own) != ObjectKind::Plant) return std::nullopt;
    const ObjectType type = mapped_type(catalog, object.object_type);
    // Plants are held to availability, where creatures need a card.
    if (catalog.object_type(type) == nullptr || !world.is_available(catalog, type)) return std::nullopt;
    std::vector<std::uint32_t> lines = {NAME_LINE_BASE + type};
    const Tally tally = world.tally(type);
    // Death goes first, since the health test below would otherwise choose the lines for a dead
    // plant.
    if (object.dead) {
        dead_plant_lines(ctx, lines, type, variant, tally);
    } else if (!is_well(world, id, *own)) {
        unwell_lines(ctx, lines, type, variant, tally);
    } else {
        lines.push_back(LINE_MIC_HEALTHY_PLANT + variant + 2 * (ctx.next_random() % 2));
    }
    return ev::MicReport{std::move(lines)};
}

}  // namespace

// Creatures are looked up before fixed objects. No event means there is nothing to say: the id is
// unknown, or the object is of a kind or type that gets no report.
std::optional<GameEvent> mic_report(SimContext& ctx, ObjectId id) {
    const Park& park = ctx.world.park;
    if (const Creature* creature = park.creature(id)) return creature_report(ctx, id, *creature);
    if (const FixedObject* object = park.object(id)) return object_report(ctx, id, *object);
    return std::nullopt;
}

}  // namespace vale_sim
