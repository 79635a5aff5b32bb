#pragma once
// The small value types every part of the simulation shares.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace vale_sim {

inline constexpr std::uint32_t MAP_SIZE = 128;
inline constexpr std::uint32_t CELL_COUNT = MAP_SIZE * MAP_SIZE;

// 1-based index into the catalogue; 0 is the visitor.
using ObjectType = std::uint16_t;
// One counter serves fixed objects and creatures alike.
using ObjectId = std::uint32_t;
using Money = std::int32_t;
using MailId = std::uint32_t;

struct Tile {
    std::uint8_t y = 0;
    std::uint8_t x = 0;

    std::uint32_t cell_index() const { return std::uint32_t{y} * MAP_SIZE + x; }
    static Tile from_cell_index(std::uint32_t index) {
        return Tile{static_cast<std::uint8_t>(index / MAP_SIZE), static_cast<std::uint8_t>(index % MAP_SIZE)};
    }
    // Tiles order by y first, then x.
    friend auto operator<=>(const Tile&, const Tile&) = default;
};

enum class TerrainLevel : std::uint8_t { Land = 0, Shallow = 1, Deep = 2 };

enum class RemovalCause : std::uint8_t { Bulldozer = 0, Net = 1, Terrain = 2, Sim = 3, Fire = 4, Eaten = 5, Died = 6, Disaster = 7 };

enum class RefusalReason : std::uint8_t { CantAfford = 0, Terrain = 1, Occupied = 2, NotRemovable = 3, NotAllowed = 4 };

enum class RangerClass : std::uint8_t { Skink = 0, Duck = 1, Owl = 2, Wolf = 3, Elk = 4 };

enum class DisasterKind : std::uint8_t { Fire = 0, Kudzu = 1, GarbageDump = 2, Aliens = 3 };

enum class Vegetation : std::uint8_t { Green = 0, Autumn = 1, Winter = 2 };

enum class Side : std::uint8_t { Left = 0, Bottom = 1 };

enum class Snack : std::uint8_t { Pictee = 0, CatchFly = 1 };

// Four steps a month, 48 a year.
struct Calendar {
    std::uint32_t step = 0;
    friend auto operator<=>(const Calendar&, const Calendar&) = default;
};

struct Budget {
    Money balance_last_year = 0;
    Money tax_revenue = 0;
    Money park_revenue = 0;
    Money eco_awards = 0;
    Money plants = 0;
    Money animals = 0;
    Money people_stuff = 0;
    friend bool operator==(const Budget&, const Budget&) = default;
};

// Debug texts of the small types, as traces and error messages write them:
// Tile { y: 5, x: 7 }, ObjectType(12), ObjectId(40).
inline std::string tile_text(Tile tile) { return fmt::format("Tile {{ y: {}, x: {} }}", tile.y, tile.x); }
inline std::string object_type_text(ObjectType type) { return fmt::format("ObjectType({})", type); }
inline std::string object_id_text(ObjectId id) { return fmt::format("ObjectId({})", id); }

}  // namespace vale_sim

template <>
struct fmt::formatter<vale_sim::Tile> : fmt::formatter<std::string> {
    auto format(vale_sim::Tile tile, fmt::format_context& ctx) const {
        return fmt::formatter<std::string>::format(vale_sim::tile_text(tile), ctx);
    }
};
