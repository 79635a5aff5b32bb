#pragma once
// The simulation's catalogue built from the resource store: the game's one
// adapter between the store and the simulation's narrow catalogue source.

#include "game_data/store.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_game {

// Serves the catalogue's reads from the store; valid as long as the store.
class GameDataCatalogSource final : public vale_sim::CatalogSource {
public:
    explicit GameDataCatalogSource(const game_data::GameData& store) : store_(store) {}

    std::span<const vale_sim::ObjectRecord> object_records() const override;
    bool has_sprite(std::uint32_t id) const override;
    const vale_formats::Sprite* sprite(std::uint32_t id) const override;
    const vale_sim::AnimationDef* animation_for_kind(std::uint16_t kind) const override;

private:
    const game_data::GameData& store_;
};

vale_sim::Catalog build_catalog(const game_data::GameData& store);

}  // namespace vale_game
