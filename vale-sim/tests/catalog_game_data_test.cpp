/*
 * Writes the sample game to a temporary directory, opens it and builds a catalog from the store,
 * checking that each object record becomes one entry and that the list of types runs parallel to
 * the records.
 */
#include <gtest/gtest.h>

#include "vale_sim/catalog_game_data.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_sim;

TEST(CatalogFromStore, SampleGameDirectoryGivesEveryType) {
    vale_test::TempDir dir;
    ASSERT_TRUE(vale_test::write_sample_game(dir.path()).has_value());
    auto store = game_data::GameData::open(dir.path());
    ASSERT_TRUE(store.has_value()) << store.error().message();
    Catalog catalog = build_catalog(**store);
    ASSERT_EQ(catalog.records.size(), (*store)->objects.records.size());
    EXPECT_GE(catalog.records.size(), 204u);
    for (std::size_t i = 0; i < catalog.records.size(); ++i)
        EXPECT_EQ(catalog.types[i], catalog.records[i].id) << "entry " << i;
}
