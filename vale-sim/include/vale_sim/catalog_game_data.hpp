#pragma once
// The catalogue built from the resource store.

#include "game_data/store.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_sim {

// Serves the catalogue's reads from the store; valid as long as the store.
class GameDataCatalogSource final : public CatalogSource {
public:
    explicit GameDataCatalogSource(const game_data::GameData& store) : store_(store) {}

    std::span<const ObjectRecord> object_records() const override { return store_.objects.records; }
    bool has_sprite(std::uint32_t id) const override { return store_.has_sprite(id); }
    const vale_formats::Sprite* sprite(std::uint32_t id) const override { return store_.sprite(id); }
    const AnimationDef* animation_for_kind(std::uint16_t kind) const override {
        return store_.animation_for_kind(kind);
    }

private:
    const game_data::GameData& store_;
};

inline Catalog build_catalog(const game_data::GameData& store) {
    return build_catalog(GameDataCatalogSource(store));
}

}  // namespace vale_sim
