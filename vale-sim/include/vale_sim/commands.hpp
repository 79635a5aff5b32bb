#pragma once
// Every request of the player or the interface reaches the simulation as one
// of these; the screens never change the world directly.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vale_sim/types.hpp"

namespace vale_sim {

// The part of the map the park screen shows: origin column and row, then
// width and height.
struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

inline constexpr std::size_t GRAPH_SLOT_COUNT = 5;
using GraphSlots = std::array<std::optional<ObjectType>, GRAPH_SLOT_COUNT>;

// What the player did with a letter on the mail page. A sender may pass any
// byte; values beyond `No` do nothing.
enum class MailAnswer : std::uint8_t { Close = 0, Back = 1, Delete = 2, Yes = 3, No = 4 };

namespace cmd {

struct GenerateMap {
    friend bool operator==(const GenerateMap&, const GenerateMap&) = default;
};
struct StartPark {
    std::string ranger_name;
    std::uint8_t difficulty = 0;  // 0..2
    std::uint8_t climate = 0;     // 0..8
    friend bool operator==(const StartPark&, const StartPark&) = default;
};
struct Place {
    ObjectType object_type = 0;
    Tile tile;
    friend bool operator==(const Place&, const Place&) = default;
};
struct Bulldoze {
    // The fixed object under the pointer, if any.
    std::optional<ObjectId> target;
    Tile tile;
    friend bool operator==(const Bulldoze&, const Bulldoze&) = default;
};
struct Net {
    ObjectId id = 0;
    friend bool operator==(const Net&, const Net&) = default;
};
struct AdvisorRequest {
    std::optional<ObjectId> target;
    Tile tile;
    friend bool operator==(const AdvisorRequest&, const AdvisorRequest&) = default;
};
struct DropFreeItems {
    std::vector<ObjectType> types;
    friend bool operator==(const DropFreeItems&, const DropFreeItems&) = default;
};
struct SetPaused {
    bool value = false;
    friend bool operator==(const SetPaused&, const SetPaused&) = default;
};
struct SetMapCategories {
    // Bit n shows object category n on the Park Map.
    std::uint8_t mask = 0;
    friend bool operator==(const SetMapCategories&, const SetMapCategories&) = default;
};
struct TypedWord {
    std::string word;
    friend bool operator==(const TypedWord&, const TypedWord&) = default;
};
struct AddClock {
    std::uint32_t ms = 0;
    friend bool operator==(const AddClock&, const AddClock&) = default;
};
struct MarkClock {
    friend bool operator==(const MarkClock&, const MarkClock&) = default;
};
struct SetNoPeeks {
    bool value = false;
    friend bool operator==(const SetNoPeeks&, const SetNoPeeks&) = default;
};
struct SetViewport {
    Viewport viewport;
    friend bool operator==(const SetViewport&, const SetViewport&) = default;
};
struct TriggerDisaster {
    DisasterKind kind = DisasterKind::Fire;
    friend bool operator==(const TriggerDisaster&, const TriggerDisaster&) = default;
};
struct SetDisastersOff {
    bool value = false;
    friend bool operator==(const SetDisastersOff&, const SetDisastersOff&) = default;
};
struct SetAdvisorOn {
    bool value = false;
    friend bool operator==(const SetAdvisorOn&, const SetAdvisorOn&) = default;
};
struct AdvisorFlag {
    std::uint8_t value = 0;  // 0 or 1
    friend bool operator==(const AdvisorFlag&, const AdvisorFlag&) = default;
};
struct AdvisorDone {
    friend bool operator==(const AdvisorDone&, const AdvisorDone&) = default;
};
struct MailAction {
    MailId message = 0;
    MailAnswer action = MailAnswer::Close;
    friend bool operator==(const MailAction&, const MailAction&) = default;
};
struct Identify {
    ObjectType object_type = 0;
    friend bool operator==(const Identify&, const Identify&) = default;
};
struct SetClimate {
    std::uint8_t climate = 0;  // 0..8
    friend bool operator==(const SetClimate&, const SetClimate&) = default;
};
struct SetGraphSlots {
    GraphSlots slots{};
    friend bool operator==(const SetGraphSlots&, const SetGraphSlots&) = default;
};

}  // namespace cmd

// The variant's index is the command's number; saved data and traces rely on
// the order.
using Command = std::variant<cmd::GenerateMap, cmd::StartPark, cmd::Place, cmd::Bulldoze, cmd::Net, cmd::AdvisorRequest,
                             cmd::DropFreeItems, cmd::SetPaused, cmd::SetMapCategories, cmd::TypedWord, cmd::AddClock,
                             cmd::MarkClock, cmd::SetNoPeeks, cmd::SetViewport, cmd::TriggerDisaster, cmd::SetDisastersOff,
                             cmd::SetAdvisorOn, cmd::AdvisorFlag, cmd::AdvisorDone, cmd::MailAction, cmd::Identify,
                             cmd::SetClimate, cmd::SetGraphSlots>;

}  // namespace vale_sim
