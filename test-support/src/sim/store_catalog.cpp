/*
 * Presents loaded game data through the CatalogSource interface, so that a catalog can be built
 * from it.
 */
#include "vale_test/sim/store_catalog.hpp"

namespace vale_test {

namespace {

class StoreSource final : public vale_sim::CatalogSource {
public:
    explicit StoreSource(const game_data::GameData& store) : store_(store) {}

    std::span<const vale_sim::ObjectRecord> object_records() const override { return store_.objects.records; }
    bool has_sprite(std::uint32_t id) const override { return store_.has_sprite(id); }
    const vale_formats::Sprite* sprite(std::uint32_t id) const override { return store_.sprite(id); }
    const vale_sim::AnimationDef* animation_for_kind(std::uint16_t kind) const override {
        return store_.animation_for_kind(kind);
    }

private:
    // Borrowed, not copied: the game data must outlive the adapter. store_catalog makes the
    // adapter as a temporary, which lives until build_catalog has returned.
    const game_data::GameData& store_;
};

}  // namespace

vale_sim::Catalog store_catalog(const game_data::GameData& store) { return vale_sim::build_catalog(StoreSource(store)); }

}  // namespace vale_test
