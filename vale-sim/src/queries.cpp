/*
 * Answers read-only questions about the park and the catalog: which disaster objects stand, how
 * well a type suits the climate, what a type's figures add up to and which cards a category shows.
 * Disaster queries go through disaster_types, so its order decides which object is found first,
 * and the figures go through type_group. The card list draws on availability, climate grade and
 * free items together. Nothing here changes the world.
 */
#include "queries.hpp"

#include <algorithm>
#include <array>

#include <utility>  // before int.hpp, which uses std::cmp_less without it

#include "vale_base/int.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/park.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {
namespace {


// The climate-zone bit a type's climate mask is tested against.
std::uint8_t zone_bit(std::uint8_t climate) {
    // Climates 0 to 2 give 4 and climate 6 gives 1; the others, including numbers outside the
    // table, give 2.
    if (climate <= 2) return 4;
    if (climate == 6) return 1;
    return 2;
}

// Only the low byte of the flags counts, so flags of 0x0100 give no card, and neither does a type
// without an entry.
bool has_card(const Catalog& catalog, ObjectType type) {
    const auto it = catalog.resource_flags.find(type);
    return it != catalog.resource_flags.end() && (it->second & 0xFFu) != 0;
}

}  // namespace

std::span<const ObjectType> disaster_types(DisasterKind kind) {
    switch (kind) {
        case DisasterKind::Fire: return FIRE_TYPES;
        case DisasterKind::Kudzu: return KUDZU_TYPES;
        case DisasterKind::GarbageDump: return DUMP_TYPES;
        case DisasterKind::Aliens: return ALIEN_TYPES;
    }
    // A value outside the enumeration yields an empty span, so loops over it simply find nothing.
    return {};
}

bool disaster_in_progress(const Park& park) {
    for (const auto kind : {DisasterKind::GarbageDump, DisasterKind::Fire, DisasterKind::Kudzu, DisasterKind::Aliens}) {
        for (const ObjectType type : disaster_types(kind)) {
            if (!park.type_ids(type).empty()) return true;
        }
    }
    return false;
}

std::vector<ObjectType> type_group(const Catalog& catalog, ObjectType type) {
    if (const auto stage = catalog.final_stage.find(type); stage != catalog.final_stage.end()) {
        // A younger stage returns an empty group, so its sums come out as 0. With A, B and C all
        // ending in C, C yields all three while A yields none.
        if (stage->second != type) return {};
        std::vector<ObjectType> group;
        for (const auto& [member, last] : catalog.final_stage) {
            if (last == type) group.push_back(member);
        }
        return group;
    }
    // The alias is looked up in one direction only: the type it points to gets a pair only if it
    // has an entry of its own.
    if (const auto alias = catalog.alias.find(type); alias != catalog.alias.end()) return {type, alias->second};
    return {type};
}

std::optional<std::int32_t> climate_score(const vale_formats::ObjectRecord& record, std::uint8_t climate) {
    const auto* plant = record.body.plant_part();
    const auto row = climate_row(climate);
    if (plant == nullptr || !row) return std::nullopt;
    const std::int32_t s = row->start;
    const std::int32_t m = row->middle;
    const std::int32_t t = plant->min_temperature;
    // With start -10, middle 30 and a minimum of 0 this is 3000 / 40 = 75; a minimum of 35 gives
    // -500 / 40, rounded down to -13. The two climate figures must differ, since their difference
    // is the divisor.
    return vale_base::floor_div((m - t) * 100, m - s);
}

std::uint8_t climate_grade(const vale_formats::ObjectRecord& record, std::uint8_t climate) {
    const auto* plant = record.body.plant_part();
    if (plant == nullptr) return 0;
    const auto score = climate_score(record, climate);
    // A plant part is present here, so a missing score means a climate without a row, which grades
    // as poor.
    if (!score) return 2;
    const std::int32_t d = *score;
    const std::uint8_t z = zone_bit(climate);
    // Categories above 3 skip the climate mask, so animals are graded by temperature alone.
    const bool animal = static_cast<std::uint8_t>(record.category) > 3;
    if (animal || (plant->climate_mask & z) != 0) {
        if (d >= 95) return 0;
        return d >= 50 ? 1 : 2;
    }
    // A type marked only for the zone one bit higher can reach fair at best. For climate 6 the
    // zone bit is 1, so a mask of 2 passes this test and a score of 100 still gives 1.
    if (((plant->climate_mask >> 1) & z) != 0) return d >= 50 ? 1 : 2;
    return 2;
}

std::uint64_t World::population(ObjectType type) const { return park.population_of(type); }

bool World::is_available(const Catalog& catalog, ObjectType type) const {
    if (type == 0 || catalog.object_type(type) == nullptr) return false;
    const bool card = has_card(catalog, type);
    switch (type) {
        case DUCK_TYPE: return card && park.ranger_class >= RangerClass::Duck;
        case OWL_TYPE: return card && park.ranger_class >= RangerClass::Owl;
        // The unlock replaces both the card and the class, but the type must still have a catalog
        // record to get this far.
        case SPECIAL_TYPE: return special_unlock || (card && park.ranger_class >= RangerClass::Wolf);
        default: return card;
    }
}

bool World::is_identified(ObjectType type) const { return identified.contains(type); }

std::uint32_t World::history_value(const Catalog& catalog, ObjectType type) const {
    std::uint32_t sum = 0;
    for (const ObjectType member : type_group(catalog, type)) {
        const auto it = histories.find(member);
        // Members without a history or with an empty first ring add nothing, so the check must
        // come before front(), which needs an element.
        if (it != histories.end() && !it->second.rings[0].empty()) {
            sum = vale_base::sat_add(sum, it->second.rings[0].front());
        }
    }
    return sum;
}

GraphSeries World::graph_series(const Catalog& catalog, ObjectType type, std::uint8_t kind) const {
    GraphSeries sum{};
    for (const ObjectType member : type_group(catalog, type)) {
        // The namespace is spelled out because the member function of the same name would
        // otherwise hide the free one.
        const GraphSeries series = vale_sim::graph_series(history_lookup(histories, member), kind);
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = vale_base::sat_add(sum[i], series[i]);
    }
    return sum;
}

Tally World::tally(ObjectType type) const {
    const auto it = tallies.find(type);
    return it == tallies.end() ? Tally{} : it->second;
}

std::vector<CardEntry> World::category_object_types(const Catalog& catalog, std::uint8_t category) const {
    // Pointers into the catalog are sorted instead of whole records; they hold only while the
    // catalog's records stay put.
    std::vector<const vale_formats::ObjectRecord*> records;
    for (const auto& record : catalog.records) {
        if (static_cast<std::uint8_t>(record.category) == category && is_available(catalog, record.id)) {
            records.push_back(&record);
        }
    }
    // People facilities keep the table's order; the rest sort by name, byte by
    // byte, equal names in table order.
    if (category != static_cast<std::uint8_t>(vale_formats::ObjectCategory::People)) {
        // Comparing as unsigned char keeps the order equal on platforms where char is signed: byte
        // 0xC3 sorts after 'z' (0x7A) instead of before it.
        std::stable_sort(records.begin(), records.end(), [](const auto* a, const auto* b) {
            return std::lexicographical_compare(
                a->name.begin(), a->name.end(), b->name.begin(), b->name.end(),
                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        });
    }
    std::vector<CardEntry> cards;
    cards.reserve(records.size());
    for (const auto* record : records) {
        CardEntry card;
        card.object_type = record->id;
        card.category = category;
        card.grade = climate_grade(*record, park.climate);
        const auto free = park.free_items.find(record->id);
        // A free item is tested first, so it brings even the unlocked special type down to 0. An
        // entry whose count has dropped to 0 no longer counts.
        if (free != park.free_items.end() && free->second > 0) {
            card.price = 0;
        } else if (record->id == SPECIAL_TYPE && special_unlock) {
            card.price = SPECIAL_PRICE;
        } else {
            card.price = record->price;
        }
        cards.push_back(card);
    }
    return cards;
}

std::optional<ObjectId> World::first_disaster_object(DisasterKind kind) const {
    for (const ObjectType type : disaster_types(kind)) {
        if (auto id = park.first_of_type(type)) return id;
    }
    return std::nullopt;
}

std::optional<ObjectId> World::first_fire_object() const { return first_disaster_object(DisasterKind::Fire); }

}  // namespace vale_sim
