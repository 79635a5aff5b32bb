#pragma once
// The animals: the period's food census, foraging, health, predation and
// fights, breeding, ageing, movement on the map and wildlife.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vale_formats/object_table.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

struct Catalog;
class Park;
struct World;

inline constexpr std::size_t FOOD_CLASSES = 16;
// The map in coarse cells of 4 × 4 tiles, 32 to a row.
inline constexpr std::size_t COARSE_CELLS = 1024;

// What the park offers and what its animals want, counted once a period; the
// fish and insect food is eaten down during the period that follows.
struct FoodCensus {
    // Every counted type with a population above 0.
    std::map<ObjectType, std::uint32_t> populations;
    // Per food class: population × growth step of every type offering it.
    std::array<std::uint64_t, FOOD_CLASSES> supply{};
    // Per food class: population × food need of every animal eating it.
    std::array<std::uint64_t, FOOD_CLASSES> demand{};
    // Per coarse cell; both empty before the first census.
    std::vector<std::uint8_t> insect_cells;
    std::vector<std::uint8_t> fish_cells;
    // Left in the whole park.
    std::uint32_t insects = 0;
    std::uint32_t fish = 0;
    friend bool operator==(const FoodCensus&, const FoodCensus&) = default;
};

// The values every animal step works from, made from a type's record and its
// animation when needed.
struct AnimalProfile {
    // Health change of one period.
    std::uint32_t growth_step = 0;
    // Food wanted per period.
    std::uint32_t food_need = 0;
    std::uint32_t lifespan = 0;
    std::uint32_t spawn_type = 0;
    std::uint32_t food_mask = 0;
    std::uint32_t attracts = 0;
    std::uint16_t season_mask = 0;
    std::uint8_t alternate = 0;
    std::uint8_t brood = 0;
    std::uint8_t min_temperature = 0;
    std::uint8_t climate_mask = 0;
    std::uint8_t people_sensitive = 0;
    // The food classes it eats.
    std::uint32_t diet_mask = 0;
    ObjectType object_type = 0;
    std::uint8_t terrain_mask = 0;
    std::uint8_t max_health = 0;
    // Progress per tick, 1..24.
    std::uint8_t speed = 2;
    // Ticks a quarter turn lasts, 1..255.
    std::uint8_t turn_ticks = 1;
    vale_formats::ObjectCategory category = vale_formats::ObjectCategory::Tree;
    bool predator = false;
    bool wildlife = false;
    friend bool operator==(const AnimalProfile&, const AnimalProfile&) = default;
};

class Animals : public Subsystem {
public:
    // Where individual animals head for: the food they found last, or away
    // from a fire.
    std::map<ObjectId, Tile> targets;
    FoodCensus census;

    std::string fmt() const override;
    std::string_view name() const override { return "animals"; }
    void visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) override;
    void period_step(SimContext& ctx, PeriodPhase phase) override;
    void tick_type(SimContext& ctx, ObjectType type) override;
    void save_park(std::vector<std::uint8_t>& out) const override;
    LoadResult load_park(ByteCursor& in) override;
    std::unique_ptr<Subsystem> clone_box() const override;
};

// Census and profiles.
std::optional<AnimalProfile> animal_profile(const Catalog& catalog, ObjectType type);
FoodCensus take_food_census(const Catalog& catalog, const World& world);
// The food classes present on a tile; bit 0x4000 marks garbage or fire.
std::uint32_t tile_food_mask(const Catalog& catalog, const Park& park, Tile tile);
// A deficit of at least one unit of food per head over the classes of `mask`.
bool food_shortage(const FoodCensus& census, std::uint32_t mask, std::uint64_t population);

// Health.
std::uint8_t creature_health(const SimContext& ctx, ObjectId id);
// Whether the animal (or plant) still lives afterwards; health 0 kills it.
bool change_health(SimContext& ctx, ObjectId id, std::int32_t delta, RemovalCause cause);
bool take_bite(SimContext& ctx, ObjectId id, std::int32_t amount, std::uint8_t slot, RemovalCause cause);
// A full meal gives a growth step, half a meal nothing, none loses a step.
void apply_health_effect(SimContext& ctx, const AnimalProfile& profile, ObjectId id, std::int32_t eaten);

// Foraging and predation.
struct ForageCandidate {
    Tile tile;
    // The column within the searched square.
    std::uint32_t column = 0;
    friend bool operator==(const ForageCandidate&, const ForageCandidate&) = default;
};
std::vector<ForageCandidate> forage_candidates(std::uint32_t offset, std::uint32_t step, std::uint32_t area,
                                               std::uint32_t corner_x, std::uint32_t width, std::uint32_t corner_y,
                                               std::uint32_t first, std::uint32_t end);
// (a fire on the tile stopped the meal, the food eaten).
std::pair<bool, std::uint32_t> eat_at(SimContext& ctx, std::uint32_t diet, ObjectType own_type, Tile tile,
                                      std::uint32_t wanted);
std::vector<std::pair<ObjectType, std::uint32_t>> prey_types(const Catalog& catalog,
                                                             const std::map<ObjectType, std::uint32_t>& populations,
                                                             std::uint32_t diet, ObjectType own_type);
void forage(SimContext& ctx, const AnimalProfile& profile, Animals& animals, ObjectId id, Tile tile);
void step_species(SimContext& ctx, const AnimalProfile& profile, Animals& animals);

// Life cycle and movement.
void breed_species(SimContext& ctx, const AnimalProfile& profile, const FoodCensus& census);
void age_species(SimContext& ctx, const AnimalProfile& profile);
// (the step is allowed, the neighbour in the facing when it lies in the map).
std::pair<bool, std::optional<Tile>> can_step(const Catalog& catalog, const World& world, std::uint8_t terrain_mask,
                                              Tile from, std::uint8_t facing);
void move_animals(SimContext& ctx, const AnimalProfile& profile, const std::map<ObjectId, Tile>& targets);
std::vector<ObjectType> wildlife_types(const Catalog& catalog);
void spawn_wildlife(SimContext& ctx);

}  // namespace vale_sim
