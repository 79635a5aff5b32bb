/*
 * Writes game events and the values inside them as readable text, in a style with named fields in
 * braces and single values in parentheses. An event's text is its name, found by its position in
 * the variant, followed by a payload that a visitor builds from the smaller text functions.
 * Enumerations go through one shared helper that picks a name by number.
 */
#include "vale_sim/debug_text.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "vale_base/text.hpp"

namespace vale_sim {
namespace {

template <std::size_t N, class E>
std::string enum_text(const std::array<std::string_view, N>& names, E value) {
    const auto index = static_cast<std::size_t>(value);
    // A value beyond the names is printed as its number, so with three names the value 3 gives "3"
    // and the array is never read past its end.
    if (index < N) return std::string(names[index]);
    return fmt::format("{}", index);
}

std::string number_list(const std::vector<std::uint32_t>& values) {
    // An empty list prints as "[]".
    return fmt::format("[{}]", fmt::join(values, ", "));
}

template <class T, class F>
std::string optional_text(const std::optional<T>& value, F&& inner) {
    if (!value) return "None";
    return fmt::format("Some({})", inner(*value));
}

// The order must be that of the variant's alternatives, because event_name uses the variant's
// index to find the name.
constexpr std::array<std::string_view, 25> EVENT_NAMES = {
    "MapGenerated", "ParkStarted",   "Placed",          "Removed",     "TerrainChanged",  "Refused",
    "TerrainHint",  "DateChanged",   "VegetationChanged", "ColdLevelChanged", "MoneyChanged", "YearEnd",
    "Cheat",        "Paused",        "Spawned",         "PlantDied",   "DisasterStarted", "MailArrived",
    "Promoted",     "FacilitySound", "MalloPeek",       "MalloAppearance", "MicReport",  "Remark",
    "MicKudzu",
};
// Catches a missing or surplus name, but not two names in swapped places; that would compile and
// label events wrongly.
static_assert(EVENT_NAMES.size() == std::variant_size_v<GameEvent>);

// std::visit needs a call operator for every alternative, so a new event doesn't compile until it
// has one here. Payloads with named fields start with a space and the others don't, because
// debug_text joins name and payload with nothing between. Doubled braces in a format string print
// as one.
struct EventPayload {
    // With an empty payload the event prints as its bare name.
    std::string operator()(const ev::MapGenerated&) const { return {}; }
    std::string operator()(const ev::ParkStarted&) const { return {}; }
    std::string operator()(const ev::Placed& e) const {
        return fmt::format(" {{ id: {}, object_type: {} }}", object_id_text(e.id), object_type_text(e.object_type));
    }
    std::string operator()(const ev::Removed& e) const {
        return fmt::format(" {{ id: {}, object_type: {}, cause: {} }}", object_id_text(e.id),
                           object_type_text(e.object_type), debug_text(e.cause));
    }
    std::string operator()(const ev::TerrainChanged& e) const {
        return fmt::format(" {{ tile: {}, level: {}, cause: {} }}", tile_text(e.tile), debug_text(e.level),
                           debug_text(e.cause));
    }
    std::string operator()(const ev::Refused& e) const {
        // A refusal may come without a type, which then shows as None.
        return fmt::format(" {{ object_type: {}, reason: {} }}", optional_text(e.object_type, object_type_text),
                           debug_text(e.reason));
    }
    std::string operator()(const ev::TerrainHint& e) const {
        return fmt::format(" {{ species: {} }}", object_type_text(e.species));
    }
    // The inner text names its own type, so step 5 reads "DateChanged(Calendar { step: 5 })".
    std::string operator()(const ev::DateChanged& e) const { return fmt::format("({})", debug_text(e.calendar)); }
    std::string operator()(const ev::VegetationChanged& e) const {
        return fmt::format("({})", debug_text(e.vegetation));
    }
    std::string operator()(const ev::ColdLevelChanged& e) const { return fmt::format("({})", e.level); }
    std::string operator()(const ev::MoneyChanged& e) const { return fmt::format("({})", money_text(e.money)); }
    std::string operator()(const ev::YearEnd& e) const { return fmt::format("({})", debug_text(e.budget)); }
    std::string operator()(const ev::Cheat& e) const { return fmt::format("({})", vale_base::quoted(e.word)); }
    std::string operator()(const ev::Paused& e) const { return fmt::format("({})", e.value); }
    std::string operator()(const ev::Spawned& e) const {
        return fmt::format(" {{ id: {}, object_type: {} }}", object_id_text(e.id), object_type_text(e.object_type));
    }
    std::string operator()(const ev::PlantDied& e) const {
        return fmt::format(" {{ id: {}, object_type: {} }}", object_id_text(e.id), object_type_text(e.object_type));
    }
    std::string operator()(const ev::DisasterStarted& e) const { return fmt::format("({})", debug_text(e.kind)); }
    std::string operator()(const ev::MailArrived& e) const { return fmt::format("({})", mail_id_text(e.id)); }
    std::string operator()(const ev::Promoted& e) const { return fmt::format("({})", debug_text(e.ranger_class)); }
    std::string operator()(const ev::FacilitySound& e) const {
        return fmt::format(" {{ sound: {}, facility: {} }}", e.sound, object_type_text(e.facility));
    }
    std::string operator()(const ev::MalloPeek& e) const {
        return fmt::format(" {{ video: {}, call: {} }}", e.video, e.call);
    }
    std::string operator()(const ev::MalloAppearance& e) const {
        return fmt::format("({})", debug_text(e.appearance));
    }
    // The list keeps its brackets inside the parentheses, as in "MicReport([4, 9])".
    std::string operator()(const ev::MicReport& e) const { return fmt::format("({})", number_list(e.lines)); }
    std::string operator()(const ev::Remark& e) const { return fmt::format("({})", e.sound); }
    std::string operator()(const ev::MicKudzu&) const { return {}; }
};

}  // namespace

// The wrapper keeps amounts distinct from plain counts in the output, as in "Money(500)".
std::string money_text(Money money) { return fmt::format("Money({})", money); }
std::string mail_id_text(MailId id) { return fmt::format("MailId({})", id); }

std::string debug_text(Calendar calendar) { return fmt::format("Calendar {{ step: {} }}", calendar.step); }

std::string debug_text(const Budget& b) {
    return fmt::format(
        "Budget {{ balance_last_year: {}, tax_revenue: {}, park_revenue: {}, eco_awards: {}, plants: {}, animals: {}, "
        "people_stuff: {} }}",
        money_text(b.balance_last_year), money_text(b.tax_revenue), money_text(b.park_revenue),
        money_text(b.eco_awards), money_text(b.plants), money_text(b.animals), money_text(b.people_stuff));
}

std::string debug_text(const Appearance& a) {
    // Each filler becomes text first, since a join can't print optionals by itself. Empty ones
    // stay in place as None, so positions in the printed list match those in the data: "[Some(3),
    // None]".
    std::vector<std::string> fillers;
    fillers.reserve(a.fillers.size());
    for (const auto& f : a.fillers) fillers.push_back(optional_text(f, [](std::uint32_t v) { return fmt::format("{}", v); }));
    // The snack goes through a lambda because debug_text is overloaded and can't be passed by name
    // alone to a template.
    return fmt::format(
        "Appearance {{ side: {}, greeting: {}, lines: {}, farewell: {}, exit_sound: {}, snack: {}, fillers: [{}] }}",
        debug_text(a.side), a.greeting, number_list(a.lines), a.farewell, a.exit_sound,
        optional_text(a.snack, [](Snack s) { return debug_text(s); }), fmt::join(fillers, ", "));
}

std::string debug_text(const GameEvent& event) {
    // A MoneyChanged event of 500 gives "MoneyChanged(Money(500))".
    return fmt::format("{}{}", event_name(event), std::visit(EventPayload{}, event));
}

// The view points at a string literal, so it stays valid after the event is gone.
std::string_view event_name(const GameEvent& event) { return EVENT_NAMES[event.index()]; }

// Here and in the functions below, the names must follow the order of the enumerators, counted
// from 0. An enumerator added at the end without a name prints as a number, while one inserted in
// the middle shifts the names after it.
std::string debug_text(TerrainLevel value) {
    return enum_text(std::array<std::string_view, 3>{"Land", "Shallow", "Deep"}, value);
}
// Wildlife that swims off is reported as "Sim", and an animal whose health runs out through hunger
// is killed with the cause "Died".
std::string debug_text(RemovalCause value) {
    return enum_text(
        std::array<std::string_view, 8>{"Bulldozer", "Net", "Terrain", "Sim", "Fire", "Eaten", "Died", "Disaster"},
        value);
}
std::string debug_text(RefusalReason value) {
    return enum_text(std::array<std::string_view, 5>{"CantAfford", "Terrain", "Occupied", "NotRemovable", "NotAllowed"},
                     value);
}
// The array size must equal the number of names. Too small a size doesn't compile, but too large a
// one fills up with empty names, and those would print as nothing instead of falling back to the
// number.
std::string debug_text(RangerClass value) {
    return enum_text(std::array<std::string_view, 5>{"Skink", "Duck", "Owl", "Wolf", "Elk"}, value);
}
std::string debug_text(DisasterKind value) {
    return enum_text(std::array<std::string_view, 4>{"Fire", "Kudzu", "GarbageDump", "Aliens"}, value);
}
std::string debug_text(Vegetation value) {
    return enum_text(std::array<std::string_view, 3>{"Green", "Autumn", "Winter"}, value);
}
std::string debug_text(Side value) { return enum_text(std::array<std::string_view, 2>{"Left", "Bottom"}, value); }
// Used on its own and, through optional_text, inside an Appearance, where it reads "Some(Pictee)".
std::string debug_text(Snack value) { return enum_text(std::array<std::string_view, 2>{"Pictee", "CatchFly"}, value); }

}  // namespace vale_sim
