// The figures, topic scores and letters of the mail, and what answering a
// letter does.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "placement.hpp"
#include "queries.hpp"
#include "subsystems/events.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/history.hpp"
#include "vale_sim/object_types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

namespace {

using vale_formats::ObjectCategory;

// The long-term population series (one value per 50 periods).
constexpr std::uint8_t LONG_TERM_GRAPH = 3;
// A species is steady when this many of its newest long-term values are at
// least STEADY_MINIMUM.
constexpr std::size_t STEADY_VALUES = 10;
constexpr std::uint32_t STEADY_MINIMUM = 2;
// A species vanished when its newest long-term value is 0 after at least this.
constexpr std::uint32_t VANISHED_BEFORE = 6;

// Figure index of each category's species count; people facilities have none.
constexpr std::array<std::optional<std::size_t>, 7> CATEGORY_FIGURE = {
    figure::TREES, figure::SHRUBS, figure::FLOWERS, std::nullopt, figure::MAMMALS, figure::BIRDS, figure::REPTILES};

// What each class needs for the next: the least species count of any category,
// the share of species well suited to the climate (percent), identifications
// and steady species.
struct PromotionRule {
    std::uint32_t least_category;
    std::uint32_t good_percent;
    std::uint32_t identifications;
    std::uint32_t steady;
};
// Indexed by the class the ranger holds now. A class beyond the last row has no rule and is never
// promoted.
constexpr std::array<PromotionRule, 4> PROMOTION_RULES = {{
    {3, 50, 0, 0},    // Skink
    {5, 75, 10, 0},   // Duck
    {5, 85, 20, 5},   // Owl
    {8, 95, 30, 15},  // Wolf
}};

// The two letters of each promotion (the same letter twice where only one
// exists), by the class promoted from.
struct PromotionLetters {
    std::uint16_t even;
    std::uint16_t odd;
    // When false no number is drawn and the even letter is sent.
    bool coin;
};
constexpr std::array<PromotionLetters, 4> PROMOTION_LETTERS = {{
    {26, 27, true},   // Skink → Duck
    {29, 29, false},  // Duck → Owl
    {30, 31, true},   // Owl → Wolf
    {32, 33, true},   // Wolf → Elk
}};

struct Award {
    std::uint16_t kind;
    Money amount;
};
// Searched by letter kind; a kind without a row carries no award.
constexpr std::array<Award, 13> AWARDS = {{
    {24, 1000},
    {25, 1000},
    {26, 2500},
    {27, 2500},
    {28, 5000},
    {29, 5000},
    {30, 10000},
    {31, 10000},
    {32, 25000},
    {33, 25000},
    {85, 2500},
    {86, 500},
    {87, 1000},
}};

// A row's position is its letter kind, 0 to 8, so rows cannot be reordered without changing what
// letters already in an inbox offer.
constexpr std::array<MailOffer, 9> OFFERS = {{
    {8, 200, 20081, 0},
    {16, 500, 20079, 0},
    {13, 300, 20082, 0},
    {4, 300, 20078, 0},
    {40, 400, 21111, 111},
    {40, 800, 20077, 0},
    {32, 500, 20080, 0},
    {100, 2000, 20080, 0},
    {8, 200, 20083, 0},
}};

struct GrantLetter {
    std::uint16_t kind;
    MailGrant grant;
};
constexpr std::array<GrantLetter, 6> GRANTS = {{
    {36, {48, 40}},
    {38, {115, 40}},
    {39, {6, 40}},
    {41, {39, 40}},
    {44, {96, 40}},
    {63, {95, 0}},
}};
constexpr std::uint16_t INCOME_LETTER = 72;
constexpr std::uint32_t INCOME_AMOUNT = 80;
constexpr std::uint16_t NOTHING_LETTER = 42;

// Letters after a disaster.
constexpr std::array<std::uint16_t, 3> FIRE_LETTERS = {59, 61, 62};
constexpr std::array<std::uint16_t, 2> KUDZU_LETTERS = {65, 66};
constexpr std::array<std::uint16_t, 2> DUMP_LETTERS = {67, 68};
// News without a disaster: two ranges of letters, each with conditions on some.
constexpr std::uint16_t NEWS_FIRST = 36;
// Covers kinds 36 to 58. A kind in the range without a case in news_allowed may be sent at any
// time.
constexpr std::uint16_t NEWS_COUNT = 23;
constexpr std::uint16_t NOTES_FIRST = 69;
// Covers kinds 69 to 102, with the conditions in note_allowed.
constexpr std::uint16_t NOTES_COUNT = 34;
// Tips: four about vanished species, four about identifying.
constexpr std::uint16_t VANISHED_TIPS_FIRST = 16;
constexpr std::uint16_t IDENTIFY_TIPS_FIRST = 20;
// Has to match the number of rows in OFFERS, or some offers would never be sent or a letter would
// come without its offer.
constexpr std::uint16_t OFFER_LETTERS = 9;

// The visitors' mail reacts to crowds at these two types.

// A delivered creature lands within 5 cells of the delivery point, off the
// map's edge rows and columns.
constexpr std::uint32_t DELIVERY_TRIES = 501;
// The number of different offsets: draws 0 to 9 taken from a reach of 5 give +5 down to -4.
constexpr std::int32_t DELIVERY_SPREAD = 10;
constexpr std::int32_t DELIVERY_REACH = 5;
constexpr std::int32_t DELIVERY_MIN = 1;
constexpr std::int32_t DELIVERY_MAX = 126;
// What a delivery point shows once it has delivered.
constexpr ObjectUse DELIVERED_USE = {1, 0, 0};

std::uint32_t saturated_population(const Park& park, ObjectType type) {
    return vale_base::clamp_cast<std::uint32_t>(park.population_of(type));
}

// Books the amount in a budget field and in the balance, both stopping at the largest value
// instead of wrapping. The event is sent only if the balance really moved, so a full one stays
// silent.
void add_money(SimContext& ctx, Money& field, std::uint32_t amount) {
    const Money add = vale_base::clamp_cast<Money>(amount);
    field = vale_base::sat_add(field, add);
    Park& park = ctx.world.park;
    const Money before = park.money;
    park.money = vale_base::sat_add(park.money, add);
    if (park.money != before) ctx.push(ev::MoneyChanged{park.money});
}

std::uint16_t coin(SimContext& ctx, std::uint16_t even, std::uint16_t odd) {
    return ctx.next_random() % 2 == 0 ? even : odd;
}

// Raises the class as well as choosing the letter, and does not test the conditions itself. It
// must run only after promotion_due held, which send_mail ensures through the topic's score.
std::optional<std::uint16_t> promotion_letter(SimContext& ctx) {
    Park& park = ctx.world.park;
    const auto from = static_cast<std::size_t>(park.ranger_class);
    if (from >= PROMOTION_LETTERS.size()) return std::nullopt;
    // Read by the old class, before it is raised, so the letter fits the step being taken.
    const PromotionLetters& letters = PROMOTION_LETTERS[from];
    const std::uint16_t kind = letters.coin ? coin(ctx, letters.even, letters.odd) : letters.even;
    park.ranger_class = static_cast<RangerClass>(from + 1);
    ctx.push(ev::Promoted{park.ranger_class});
    return kind;
}

std::optional<std::uint16_t> tip_letter(SimContext& ctx, const Situation& situation) {
    const auto& f = situation.figures;
    // One draw decides between the two kinds of tip; if the chosen kind does not apply, the other
    // is not tried.
    if (ctx.next_random() % 2 == 0) {
        if (situation.vanished_species <= 3) return std::nullopt;
        return static_cast<std::uint16_t>(VANISHED_TIPS_FIRST + ctx.next_random() % 4);
    }
    const std::uint64_t species = f[figure::SPECIES];
    // Needs more than 10 species and under 33 percent identified. With 30 species the mark is 990,
    // so 9 identifications (900) still bring a tip and 10 (1000) do not.
    if (species <= 10 || std::uint64_t{ctx.world.identifications} * 100 >= species * 33) return std::nullopt;
    // A second coin, so an identifying tip comes at most once in four calls.
    if (ctx.next_random() % 2 != 0) return std::nullopt;
    return static_cast<std::uint16_t>(IDENTIFY_TIPS_FIRST + ctx.next_random() % 4);
}

bool news_allowed(std::uint16_t kind, const Situation& situation) {
    const auto& f = situation.figures;
    const std::uint64_t visitors = f[figure::VISITORS];
    switch (kind) {
        case 53: return visitors > 20;
        case 54:
            return f[figure::SPECIES] > 0 &&
                   (std::uint64_t{f[figure::CLIMATE_GOOD]} + f[figure::CLIMATE_FAIR]) * 5 > f[figure::SPECIES];
        case 55:
        // Fewer than one road piece for every five visitors: with 21 visitors, 4 pieces give 20
        // and allow the letter, while 5 give 25 and do not.
        case 58: return std::uint64_t{f[figure::ROADS]} * 5 < visitors;
        case 57: return std::uint64_t{f[figure::BINS]} * 5 < visitors;
        default: return true;
    }
}

// Decides from the figures gathered earlier and, for single types, from the park's population at
// this moment. A kind without a case is always allowed.
bool note_allowed(std::uint16_t kind, const Situation& situation, const Park& park) {
    const auto& f = situation.figures;
    // A row about a type the park has never had sends nothing.
    const auto pop = [&](ObjectType type) -> std::optional<std::uint64_t> {
        const auto it = park.population().find(type);
        if (it == park.population().end()) return std::nullopt;
        return it->second;
    };
    const auto at_least = [&](ObjectType type, std::uint64_t n) {
        const auto p = pop(type);
        return p && *p >= n;
    };
    const auto present = [&](ObjectType type) {
        const auto p = pop(type);
        return p && *p > 0;
    };
    // Takes both at least 11 visitors and at least 21 of the two types together.
    const bool crowd = f[figure::VISITORS] >= 11 &&
                       park.population_of(CROWD_TYPE_A) + park.population_of(CROWD_TYPE_B) >= 21;
    const std::uint64_t species = f[figure::SPECIES];
    switch (kind) {
        case 69: return at_least(140, 6);
        case 70: return at_least(116, 31);
        case 73: return f[figure::VISITORS] > 0;
        case 74: return at_least(119, 6);
        case 75: return crowd || f[figure::DELIVERIES] > 0;
        case 76: return crowd;
        // More than three quarters: of 20 species, 15 well suited are not enough and 16 are.
        case 77: return species > 0 && std::uint64_t{f[figure::CLIMATE_GOOD]} * 4 > species * 3;
        case 78: return f[figure::BIRDS] > 0;
        case 79: return f[figure::REPTILES] > 0;
        case 80: return f[figure::VISITORS] > 0 && present(105);
        case 81: return f[figure::VISITORS] > 0 && present(109);
        case 82: return f[figure::TREES] > 0 && present(150);
        case 83: return f[figure::VISITORS] > 0 && present(144);
        case 85: return at_least(142, 6);
        case 86: return f[figure::BIRDS] >= 6;
        case 100: return at_least(59, 11);
        default: return true;
    }
}

std::optional<std::uint16_t> news_letter(SimContext& ctx, const Situation& situation) {
    World& world = ctx.world;
    // Reading clears the record, so a disaster is reported once and the next news is ordinary
    // again.
    const std::uint8_t disaster = std::exchange(world.last_disaster, NO_DISASTER);
    switch (disaster) {
        case static_cast<std::uint8_t>(DisasterKind::Fire): return FIRE_LETTERS[ctx.next_random() % FIRE_LETTERS.size()];
        case static_cast<std::uint8_t>(DisasterKind::Kudzu): return coin(ctx, KUDZU_LETTERS[0], KUDZU_LETTERS[1]);
        case static_cast<std::uint8_t>(DisasterKind::GarbageDump): return coin(ctx, DUMP_LETTERS[0], DUMP_LETTERS[1]);
        // Aliens bring no letter, yet their record has been cleared and this turn's news is used
        // up.
        case static_cast<std::uint8_t>(DisasterKind::Aliens): return std::nullopt;
        default: break;
    }
    const std::uint16_t a = ctx.next_random();
    // Both numbers are drawn before either is used: the first picks the range, the second the
    // letter in it.
    const std::uint16_t g = ctx.next_random();
    if (a % 2 == 0) {
        const auto kind = static_cast<std::uint16_t>(NEWS_FIRST + g % NEWS_COUNT);
        // A letter that is not allowed is not replaced by another; there is simply no news this
        // time.
        if (!news_allowed(kind, situation)) return std::nullopt;
        return kind;
    }
    const auto kind = static_cast<std::uint16_t>(NOTES_FIRST + g % NOTES_COUNT);
    if (!note_allowed(kind, situation, world.park)) return std::nullopt;
    return kind;
}

}  // namespace

// ---------------------------------------------------------------- effects

std::optional<MailEffect> mail_action(std::uint16_t kind) {
    // Offers are found by position and the other letters by search, so no other kind of action can
    // use a kind below the number of offers.
    if (kind < OFFERS.size()) return OFFERS[kind];
    for (const GrantLetter& letter : GRANTS) {
        if (letter.kind == kind) return letter.grant;
    }
    if (kind == INCOME_LETTER) return MailIncome{INCOME_AMOUNT};
    if (kind == NOTHING_LETTER) return MailNothing{};
    return std::nullopt;
}

std::vector<MailEffect> mail_actions(std::span<const Message> messages) {
    std::vector<MailEffect> effects;
    for (const Message& message : messages) {
        // Letters without an action are left out, so positions in the result do not match those of
        // the messages.
        if (auto effect = mail_action(message.kind)) effects.push_back(*effect);
    }
    return effects;
}

std::optional<Money> mail_award(std::uint16_t kind) {
    for (const Award& award : AWARDS) {
        if (award.kind == kind) return award.amount;
    }
    return std::nullopt;
}

void apply_mail_action(SimContext& ctx, const MailEffect& effect) {
    Park& park = ctx.world.park;
    if (const auto* offer = std::get_if<MailOffer>(&effect)) {
        ctx.push(ev::FacilitySound{offer->sound, DELIVERY_TYPE});
        const Delivery delivery = deliver_item(ctx, offer->object_type, offer->count);
        // The money is paid even when the delivery stopped early or placed nothing; only a park
        // without a delivery point gets none.
        if (delivery.result != DeliveryResult::NoDeliveryPoint) add_money(ctx, park.budget.eco_awards, offer->amount);
    } else if (const auto* grant = std::get_if<MailGrant>(&effect)) {
        if (grant->count > 0) {
            // Replaces what was left of an earlier grant instead of adding to it.
            park.free_items[grant->object_type] = grant->count;
        } else {
            // A count of zero withdraws the grant and leaves no empty entry behind.
            park.free_items.erase(grant->object_type);
        }
    } else if (const auto* income = std::get_if<MailIncome>(&effect)) {
        // Booked as park revenue, whereas offers go to the eco awards.
        add_money(ctx, park.budget.park_revenue, income->amount);
    }
}

// Picks one delivery point at random and sets creatures down around it one by one. It stops at the
// first that cannot be placed and reports how many made it.
Delivery deliver_item(SimContext& ctx, ObjectType type, std::uint32_t count) {
    const std::vector<ObjectId> points = collect_ids(ctx.world.park.ids_of_type(DELIVERY_TYPE));
    if (points.empty()) return {DeliveryResult::NoDeliveryPoint, 0};
    const ObjectId point = points[ctx.next_random() % points.size()];
    // A loaded park may hold a creature of the delivery type: its own tile serves.
    const FixedObject* facility = ctx.world.park.object(point);
    const Tile anchor = facility != nullptr ? facility->tile : ctx.world.park.creature(point)->tile;

    Delivery delivery;
    // Relies on a new Delivery starting out as Delivered; with another start value the loop would
    // not run at all.
    for (std::uint32_t item = 0; item < count && delivery.result == DeliveryResult::Delivered; ++item) {
        bool placed = false;
        for (std::uint32_t attempt = 0; attempt < DELIVERY_TRIES && !placed; ++attempt) {
            const std::int32_t a = ctx.next_random() % DELIVERY_SPREAD;
            const std::int32_t b = ctx.next_random() % DELIVERY_SPREAD;
            // From an anchor at 60 the draws 0 to 9 give 65 down to 56. Near the edge the clamp
            // folds the excess back: from 125, the 130 becomes 126.
            const auto x = static_cast<std::uint8_t>(std::clamp(anchor.x + DELIVERY_REACH - a, DELIVERY_MIN, DELIVERY_MAX));
            const auto y = static_cast<std::uint8_t>(std::clamp(anchor.y + DELIVERY_REACH - b, DELIVERY_MIN, DELIVERY_MAX));
            const Tile tile{y, x};
            const Park& park = ctx.world.park;
            // Water, other levels and facilities only cost an attempt, and a new tile is drawn.
            if (level_at(park, tile) != TerrainLevel::Land || park.people_facility_at(tile, ctx.catalog)) continue;
            // A refused creature ends the whole delivery at once, without trying another tile.
            if (!spawn_creature(ctx, type, tile, Attract::Yes)) {
                delivery.result = DeliveryResult::Stopped;
                break;
            }
            placed = true;
        }
        if (placed) {
            delivery.placed += 1;
        } else {
            // Also reached when all 501 attempts found no fitting tile.
            delivery.result = DeliveryResult::Stopped;
        }
    }
    // Marked even if nothing could be placed.
    ctx.world.park.set_object_use(point, DELIVERED_USE);
    return delivery;
}

// ---------------------------------------------------------------- figures

bool counts_as_species(const World& world, const Catalog& catalog, ObjectType type) {
    const ObjectRecord* record = catalog.object_type(type);
    if (record == nullptr || record->category == ObjectCategory::People) return false;
    if (world.park.population_of(type) == 0) return false;
    // Trees count as soon as one stands in the park, while other types must also be available in
    // this world.
    return record->category == ObjectCategory::Tree || world.is_available(catalog, type);
}

// All conditions must hold together, and a park without species never qualifies. The first rule
// asks for at least 3 species in every category and half of all species well suited to the
// climate.
bool promotion_due(std::span<const std::uint32_t, FIGURE_COUNT> figures, RangerClass ranger_class,
                   std::uint32_t identifications) {
    const auto from = static_cast<std::size_t>(ranger_class);
    if (figures[figure::SPECIES] == 0 || from >= PROMOTION_RULES.size()) return false;
    const PromotionRule& rule = PROMOTION_RULES[from];
    // Works only while the category figures lie side by side from TREES to REPTILES, because it
    // takes the smallest of the whole stretch.
    const std::uint32_t least = *std::min_element(figures.begin() + figure::TREES, figures.begin() + figure::REPTILES + 1);
    // Both sides are multiplied out in 64 bits, which avoids rounding: 30 of 40 species is exactly
    // 75 percent, as 3000 >= 3000.
    return least >= rule.least_category &&
           std::uint64_t{figures[figure::CLIMATE_GOOD]} * 100 >=
               std::uint64_t{figures[figure::SPECIES]} * rule.good_percent &&
           identifications >= rule.identifications && figures[figure::STEADY] >= rule.steady;
}

void gather_mail_figures(SimContext& ctx, Situation& situation) {
    const World& world = ctx.world;
    const Catalog& catalog = ctx.catalog;
    auto& f = situation.figures;
    // The counts below add onto the figures, so anything left from an earlier round must go first.
    f.fill(0);
    std::uint32_t vanished = 0;
    for (const ObjectType type : catalog.types) {
        if (!counts_as_species(world, catalog, type)) continue;
        const ObjectRecord& record = *catalog.object_type(type);
        f[figure::SPECIES] += 1;
        const auto category = static_cast<std::size_t>(record.category);
        if (category < CATEGORY_FIGURE.size() && CATEGORY_FIGURE[category]) f[*CATEGORY_FIGURE[category]] += 1;
        // The grade is used as an offset, so the figures for the other grades must follow
        // CLIMATE_GOOD in the order of the grades.
        f[figure::CLIMATE_GOOD + climate_grade(record, world.park.climate)] += 1;
        const GraphSeries series = graph_series(history_lookup(world.histories, type), LONG_TERM_GRAPH);
        // The newest value comes first in the series, so this looks at the latest ten.
        if (std::all_of(series.begin(), series.begin() + STEADY_VALUES,
                        [](std::uint32_t value) { return value >= STEADY_MINIMUM; })) {
            f[figure::STEADY] += 1;
        }
        if (series[0] == 0 && series[1] >= VANISHED_BEFORE) vanished += 1;
    }
    // Type 0 stands for the visitors here, as it does in the pressure sums of the disasters.
    f[figure::VISITORS] = saturated_population(world.park, 0);
    f[figure::DELIVERIES] = saturated_population(world.park, DELIVERY_TYPE);
    f[figure::FIRE_GUARDS] = saturated_population(world.park, FIRE_GUARD_TYPE);
    f[figure::BINS] = saturated_population(world.park, BIN_TYPE);
    f[figure::ROADS] = saturated_population(world.park, ROAD_TYPE);
    // Added to the value already there, unlike the figures, which start again from zero.
    situation.vanished_species = vale_base::sat_add(situation.vanished_species, vanished);
}

// ---------------------------------------------------------------- scores

void score_mail_topics(SimContext& ctx, Situation& situation) {
    const World& world = ctx.world;
    // Several topics draw a random number, so their order decides which draw each one gets.
    for (const std::uint8_t topic : situation.topic_order) {
        // Keeps an odd value in the order from indexing past the scores.
        if (topic >= TOPIC_COUNT) continue;
        std::int32_t& score = situation.mail_scores[topic];
        switch (topic) {
            case TOPIC_PROMOTION:
                score = promotion_due(situation.figures, world.park.ranger_class, world.identifications)
                            ? PROMOTION_SCORE
                            : 0;
                break;
            case TOPIC_TIPS: score = ctx.next_random() % 2 == 0 ? MAIL_SCORE : 0; break;
            case TOPIC_NEWS:
                // During a disaster news is certain and, as the second half is then skipped, no
                // number is drawn.
                score = disaster_in_progress(world.park) || ctx.next_random() % 2 == 0 ? MAIL_SCORE : 0;
                break;
            case TOPIC_OFFERS: {
                const std::uint32_t points = situation.figures[figure::DELIVERIES];
                if (points == 0) {
                    score = 0;
                    break;
                }
                // One delivery point gives d = 1, so draws 0 and 1 of 12 succeed. From 36 points
                // on d stays at 10 and 11 draws of 12 do.
                const std::uint32_t d = std::min<std::uint32_t>(points / 4, 9) + 1;
                score = ctx.next_random() % 12 <= d ? MAIL_SCORE : 0;
                break;
            }
            case 9:
            case 10: score = 0; break;
            // Other topics keep whatever score they had.
            default: break;
        }
    }
}

// ---------------------------------------------------------------- letters

void send_letter(SimContext& ctx, std::uint16_t kind) {
    World& world = ctx.world;
    // The numbers stop at the last one, as object ids do: a letter numbered past
    // it would start again at ids still in the inbox, and a park holding a letter
    // not below the counter could not be read back after saving.
    if (world.next_message_id == std::numeric_limits<std::uint32_t>::max()) return;
    const Message message{world.next_message_id, world.park.calendar.step, kind, false, false};
    ++world.next_message_id;
    // The newest letter stands first, so the cut below takes the oldest.
    world.messages.insert(world.messages.begin(), message);
    // Cuts as soon as the limit is reached, so the inbox holds at most one letter fewer than
    // INBOX_LIMIT.
    if (world.messages.size() >= INBOX_LIMIT) world.messages.resize(INBOX_LIMIT - 1);
    ctx.push(ev::MailArrived{message.id});
}

// Needs figures and scores already filled in. A positive score only gives a topic its chance: each
// sends one letter at most, and tips and news may still decide on none.
void send_mail(SimContext& ctx, Situation& situation) {
    for (const std::uint8_t topic : situation.topic_order) {
        if (topic >= TOPIC_COUNT || situation.mail_scores[topic] <= 0) continue;
        std::optional<std::uint16_t> kind;
        switch (topic) {
            case TOPIC_PROMOTION: kind = promotion_letter(ctx); break;
            case TOPIC_TIPS: kind = tip_letter(ctx, situation); break;
            case TOPIC_NEWS: kind = news_letter(ctx, situation); break;
            // The number drawn is the letter kind itself, 0 to 8, and mail_action later uses it as
            // the row of the offer.
            case TOPIC_OFFERS: kind = static_cast<std::uint16_t>(ctx.next_random() % OFFER_LETTERS); break;
            // A topic without a case here sends nothing, whatever its score.
            default: break;
        }
        if (kind) send_letter(ctx, *kind);
    }
}

}  // namespace vale_sim
