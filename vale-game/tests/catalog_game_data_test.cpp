/*
 * Checks that the catalog built from the sample game has one record per stored object and lists
 * its types in record order.
 */
#include <gtest/gtest.h>

#include "vale_game/catalog_game_data.hpp"
#include "vale_test/sample_game_store.hpp"

using namespace vale_sim;
using vale_game::build_catalog;

TEST(CatalogFromStore, SampleGameDirectoryGivesEveryType) {
    const game_data::GameData& store = *vale_test::shared_sample_game().store;
    Catalog catalog = build_catalog(store);
    // Ends the test on a size mismatch, before entries are compared.
    ASSERT_EQ(catalog.records.size(), store.objects.records.size());
    EXPECT_GE(catalog.records.size(), 204u);
    for (std::size_t i = 0; i < catalog.records.size(); ++i)
        EXPECT_EQ(catalog.types[i], catalog.records[i].id) << "entry " << i;
}
