#pragma once
// Builds parks for simulation tests: terrain from a small text picture, fixed
// objects and creatures through the park's own registry operations, and a
// check of every registry invariant.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vale_sim/park.hpp"

namespace vale_test {

class ParkBuilder {
public:
    ParkBuilder() = default;
    explicit ParkBuilder(vale_sim::Park park) : park_(std::move(park)) {}

    // Paints terrain: row r of the picture is y = origin.y + r, column c is
    // x = origin.x + c. '.' land, ',' low land, '~' shallow water, '#' deep water
    // (water is always low); ' ' leaves the cell as it is. Then recomputes the
    // shore mask of every cell. Cells outside the map abort the test.
    ParkBuilder& terrain(std::initializer_list<std::string_view> rows, vale_sim::Tile origin = {});

    // Adds through `Park::add_object_if_free`; a refusal aborts the test.
    vale_sim::ObjectId object(vale_sim::ObjectType type, vale_sim::Tile anchor, std::uint8_t size = 1);
    vale_sim::ObjectId object(const vale_sim::FixedObject& object);
    // An object that is then marked dead.
    vale_sim::ObjectId dead_object(vale_sim::ObjectType type, vale_sim::Tile anchor);
    // Adds through `Park::add_creature`.
    vale_sim::ObjectId creature(vale_sim::ObjectType type, vale_sim::Tile tile);
    vale_sim::ObjectId creature(const vale_sim::Creature& creature);
    vale_sim::ObjectId visitor(vale_sim::Tile tile, std::optional<std::uint8_t> colour_set = 0);

    vale_sim::Park& park() { return park_; }
    vale_sim::Park build() const { return park_; }

private:
    vale_sim::Park park_;
};

// Every broken registry invariant, found by recomputing the indexes from
// `objects` and `creatures`; empty when the park is consistent.
std::vector<std::string> registry_faults(const vale_sim::Park& park);

}  // namespace vale_test
