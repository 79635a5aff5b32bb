/*
 * Defines plain value types, one per kind of consequence, and gathers them in the `GameEvent`
 * variant, so a single list can carry them in the order they happened. A receiver picks its case
 * by the alternative held, and the payload is a copy that stays readable after the park has moved
 * on. Equality is memberwise throughout, so whole event lists can be compared. A new event needs
 * both a struct and a place in the variant; inserting it anywhere but at the end shifts the tags
 * after it.
 */
#pragma once
// What a tick or a command tells the screens: each consequence they may want
// to show or sound. An event owns its text and lists.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vale_sim/types.hpp"

namespace vale_sim {

// One visit of the advisor on screen.
struct Appearance {
    // The defaults here are placeholders: zero ids lie outside the ranges noted below and `lines`
    // starts empty, so a visit has to be filled in before it is sent.
    Side side = Side::Left;
    std::uint32_t greeting = 0;           // 1100..1103
    std::vector<std::uint32_t> lines;     // 1 to 4 advice line ids
    std::uint32_t farewell = 0;           // 2200..2203
    std::uint32_t exit_sound = 0;         // 1800..1802
    std::optional<Snack> snack;
    // One entry per line: the filler script (6000..6013) spoken after it.
    std::vector<std::optional<std::uint32_t>> fillers;
    friend bool operator==(const Appearance&, const Appearance&) = default;
};

namespace ev {

// Has no data, since the alternative itself is the message. As the first alternative (index 0) it
// is also what a default-constructed `GameEvent` holds.
struct MapGenerated {
    friend bool operator==(const MapGenerated&, const MapGenerated&) = default;
};
struct ParkStarted {
    friend bool operator==(const ParkStarted&, const ParkStarted&) = default;
};
struct Placed {
    ObjectId id = 0;
    ObjectType object_type = 0;
    friend bool operator==(const Placed&, const Placed&) = default;
};
struct Removed {
    ObjectId id = 0;
    // Carried along because an id taken out of the park no longer finds a record to read the type
    // from.
    ObjectType object_type = 0;
    RemovalCause cause = RemovalCause::Bulldozer;
    friend bool operator==(const Removed&, const Removed&) = default;
};
struct TerrainChanged {
    Tile tile;
    TerrainLevel level = TerrainLevel::Land;
    RemovalCause cause = RemovalCause::Bulldozer;
    friend bool operator==(const TerrainChanged&, const TerrainChanged&) = default;
};
struct Refused {
    // Empty when the refusal concerns no particular type; 0 could not say that, being the
    // visitors' type.
    std::optional<ObjectType> object_type;
    RefusalReason reason = RefusalReason::CantAfford;
    friend bool operator==(const Refused&, const Refused&) = default;
};
struct TerrainHint {
    ObjectType species = 0;
    friend bool operator==(const TerrainHint&, const TerrainHint&) = default;
};
struct DateChanged {
    Calendar calendar;
    friend bool operator==(const DateChanged&, const DateChanged&) = default;
};
struct VegetationChanged {
    Vegetation vegetation = Vegetation::Green;
    friend bool operator==(const VegetationChanged&, const VegetationChanged&) = default;
};
struct ColdLevelChanged {
    std::uint8_t level = 0;  // 0..3
    friend bool operator==(const ColdLevelChanged&, const ColdLevelChanged&) = default;
};
struct MoneyChanged {
    // An absolute amount rather than a difference, so a receiver needs no running total.
    Money money = 0;  // the new amount
    friend bool operator==(const MoneyChanged&, const MoneyChanged&) = default;
};
struct YearEnd {
    Budget budget;
    friend bool operator==(const YearEnd&, const YearEnd&) = default;
};
struct Cheat {
    std::string word;
    friend bool operator==(const Cheat&, const Cheat&) = default;
};
struct Paused {
    bool value = false;
    friend bool operator==(const Paused&, const Paused&) = default;
};
struct Spawned {
    ObjectId id = 0;
    ObjectType object_type = 0;
    friend bool operator==(const Spawned&, const Spawned&) = default;
};
// Differs from `Removed`: a plant marked dead leaves the population but keeps its id and its
// footprint.
struct PlantDied {
    ObjectId id = 0;
    ObjectType object_type = 0;
    friend bool operator==(const PlantDied&, const PlantDied&) = default;
};
struct DisasterStarted {
    DisasterKind kind = DisasterKind::Fire;
    friend bool operator==(const DisasterStarted&, const DisasterStarted&) = default;
};
struct MailArrived {
    MailId id = 0;
    friend bool operator==(const MailArrived&, const MailArrived&) = default;
};
struct Promoted {
    RangerClass ranger_class = RangerClass::Skink;  // the new class
    friend bool operator==(const Promoted&, const Promoted&) = default;
};
struct FacilitySound {
    std::uint32_t sound = 0;
    ObjectType facility = 0;
    friend bool operator==(const FacilitySound&, const FacilitySound&) = default;
};
struct MalloPeek {
    std::uint8_t video = 0;
    std::uint32_t call = 0;
    friend bool operator==(const MalloPeek&, const MalloPeek&) = default;
};
// Wraps the visit in its own type, giving it a distinct tag and name among the events.
struct MalloAppearance {
    Appearance appearance;
    friend bool operator==(const MalloAppearance&, const MalloAppearance&) = default;
};
struct MicReport {
    std::vector<std::uint32_t> lines;
    friend bool operator==(const MicReport&, const MicReport&) = default;
};
struct Remark {
    std::uint32_t sound = 0;
    friend bool operator==(const Remark&, const Remark&) = default;
};
// The last alternative, index 24.
struct MicKudzu {
    friend bool operator==(const MicKudzu&, const MicKudzu&) = default;
};

}  // namespace ev

// The variant's index is the event's tag; traces print the variant names.
using GameEvent = std::variant<ev::MapGenerated, ev::ParkStarted, ev::Placed, ev::Removed, ev::TerrainChanged, ev::Refused,
                               ev::TerrainHint, ev::DateChanged, ev::VegetationChanged, ev::ColdLevelChanged,
                               ev::MoneyChanged, ev::YearEnd, ev::Cheat, ev::Paused, ev::Spawned, ev::PlantDied,
                               ev::DisasterStarted, ev::MailArrived, ev::Promoted, ev::FacilitySound, ev::MalloPeek,
                               ev::MalloAppearance, ev::MicReport, ev::Remark, ev::MicKudzu>;

}  // namespace vale_sim
