/*
 * Builds the simulation's catalog from the loaded game data. build_catalog wraps the store in an
 * adapter that passes each lookup straight on, and that adapter is a temporary which lives only
 * until the call returns.
 */
#include "vale_game/catalog_game_data.hpp"

namespace vale_game {

std::span<const vale_sim::ObjectRecord> GameDataCatalogSource::object_records() const { return store_.objects.records; }

bool GameDataCatalogSource::has_sprite(std::uint32_t id) const { return store_.has_sprite(id); }

const vale_formats::Sprite* GameDataCatalogSource::sprite(std::uint32_t id) const { return store_.sprite(id); }

const vale_sim::AnimationDef* GameDataCatalogSource::animation_for_kind(std::uint16_t kind) const {
    return store_.animation_for_kind(kind);
}

vale_sim::Catalog build_catalog(const game_data::GameData& store) {
    return vale_sim::build_catalog(GameDataCatalogSource(store));
}

}  // namespace vale_game
