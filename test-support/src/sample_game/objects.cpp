// The sample object table: 204 kinds with contiguous ids. Trees come in
// three growth stages, then shrubs, flowers and grasses, mammals, birds,
// reptiles and amphibians, the visitor facilities and the disaster objects.

#include <string>

#include "parts.hpp"
#include "vale_test/object_table_writer.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

using vale_formats::ObjectBody;
using vale_formats::ObjectCategory;
using vale_formats::ObjectRecord;
using vale_formats::PlantPart;
namespace s = vale_test::sample;

// Food classes (bits of `food_mask` and `diet_mask`).
enum Food : std::uint32_t {
    // Each class is a single bit so one mask can hold several. An object's own mask says what it
    // is eaten as, an animal's diet says what it eats, and the two match where they share a bit.
    // The Cottontail Rabbit is SMALL_MAMMAL (4) and the Gray Wolf eats SMALL_MAMMAL | LARGE_MAMMAL
    // (4 + 128 = 132), so bit 4 links them.
    GRASS = 1u << 0,
    BARK = 1u << 1,
    SMALL_MAMMAL = 1u << 2,
    SEEDS = 1u << 3,
    NECTAR = 1u << 4,
    SMALL_BIRD = 1u << 5,
    WATER_PLANT = 1u << 6,
    LARGE_MAMMAL = 1u << 7,
    BERRIES = 1u << 8,
    REPTILE = 1u << 9,
    LEAVES = 1u << 10,
    // The numbering is not dense: bits 11 and 13 have no name here, so a new class must be given
    // an explicit shift rather than the next one after LEAVES.
    NUTS = 1u << 12,
    GARBAGE = 1u << 14,
    INSECTS = 1u << 15,
    FISH = 1u << 16,
};

// Terrain bits that combine by OR: LAND | SHALLOW is 3 and all three together are 7.
constexpr std::uint8_t LAND = 1, SHALLOW = 2, DEEP = 4;
// Sowing and breeding from spring to late summer.
constexpr std::uint16_t SPRING_SUMMER = 0x01F8;
// Bits 3 to 5, which are the lowest three of the six bits (3 to 8) in SPRING_SUMMER. Grown trees
// and animals use this shorter season, shrubs and flowers the longer one.
constexpr std::uint16_t SPRING = 0x0038;

// The category's enum value becomes a bit position, so value 3 gives 8. The cast keeps eight bits,
// so a value above 7 would yield 0, and value 7 would give 0x80, the bit that predators add to
// this same byte.
std::uint8_t category_bit(ObjectCategory c) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(c)); }

// Common start for each record in the table. The category passed here must be the one whose body
// alternative the caller then fetches, because std::get throws std::bad_variant_access on a
// mismatch. Callers that need more than land overwrite terrain_mask afterwards.
ObjectRecord base(std::uint16_t id, ObjectCategory category, std::string name) {
    ObjectRecord r = object_record(id, category, std::move(name));
    r.category_byte = category_bit(category);
    r.terrain_mask = LAND;
    return r;
}

// Returns a reference to the PlantPart inside the record, wherever its body keeps it: trees and
// animals embed one next to their own fields, and the last line covers bodies that are plants
// alone. A People body has none and makes std::get throw. The reference points into r, so finish
// with it before r is moved or its body replaced.
PlantPart& plant(ObjectRecord& r) {
    if (auto* tree = std::get_if<ObjectBody::Tree>(&r.body.value)) return tree->plant;
    if (auto* animal = std::get_if<ObjectBody::Animal>(&r.body.value)) return animal->plant;
    return std::get<ObjectBody::Plant>(r.body.value).plant;
}

// One row describes all three growth stages. Food, temperature and climate are copied to each
// stage, while price and attracts reach the grown tree only.
struct TreeSpecies {
    const char* name;
    std::uint16_t price;
    std::uint8_t min_temperature;
    std::uint8_t climate_mask;
    std::uint32_t food;
    // Object id, or 0 for none. Ids follow from row positions, so adding or removing a row earlier
    // in the table shifts the target and these numbers must be changed with it. Red Oak's 115 is
    // the eleventh animal row, counted from 105: the Gray Squirrel.
    std::uint16_t attracts;
};

// 20 species; each takes three ids: sapling, young tree, grown tree.
const TreeSpecies TREES[] = {
    {"Red Oak", 120, 40, 6, BARK | LEAVES | NUTS, 115},        {"Sugar Maple", 110, 30, 6, BARK | LEAVES, 0},
    {"White Pine", 90, 20, 7, BARK | SEEDS, 131},              {"Paper Birch", 80, 20, 6, BARK | LEAVES, 0},
    {"Douglas Fir", 100, 30, 3, BARK | SEEDS, 0},              {"Quaking Aspen", 70, 20, 6, BARK | LEAVES, 106},
    {"Black Walnut", 140, 50, 2, BARK | NUTS, 115},            {"Blue Spruce", 95, 20, 7, BARK | SEEDS, 0},
    {"Weeping Willow", 85, 60, 2, BARK | LEAVES, 0},           {"Coast Redwood", 200, 70, 1, BARK, 0},
    {"American Elm", 90, 40, 6, BARK | LEAVES, 0},             {"Bald Cypress", 110, 80, 3, BARK | LEAVES, 0},
    {"Live Oak", 130, 90, 3, BARK | LEAVES | NUTS, 115},       {"Cabbage Palm", 120, 110, 1, LEAVES | BERRIES, 0},
    {"Ponderosa Pine", 100, 40, 3, BARK | SEEDS, 0},           {"Tulip Tree", 105, 60, 2, BARK | NUTS, 133},
    {"Hemlock", 95, 20, 6, BARK, 0},                           {"Black Cherry", 90, 50, 6, BARK | BERRIES, 134},
    {"Sycamore", 100, 50, 2, BARK | LEAVES, 0},                {"Joshua Tree", 150, 100, 1, SEEDS, 0},
};

// Row shape shared by shrubs and flowers. What differs between those two groups, such as lifespan
// and brood, is passed to self_sowing instead of being stored in each row.
struct Plant {
    const char* name;
    std::uint16_t price;
    std::uint8_t min_temperature;
    std::uint8_t climate_mask;
    std::uint32_t food;
    std::uint16_t attracts;
};

// Shrubs 61..95.
const Plant SHRUBS[] = {
    {"Blackberry", 30, 40, 6, SEEDS | BERRIES, 134},  {"Blueberry", 35, 30, 6, BERRIES, 133},
    {"Elderberry", 30, 40, 6, BERRIES, 0},            {"Serviceberry", 40, 30, 6, BERRIES, 0},
    {"Spicebush", 25, 50, 2, SEEDS, 0},               {"Mountain Laurel", 45, 40, 2, LEAVES, 0},
    {"Witch Hazel", 35, 40, 6, SEEDS, 0},             {"Sumac", 20, 30, 7, SEEDS | BERRIES, 0},
    {"Rhododendron", 50, 50, 2, LEAVES, 0},           {"Sagebrush", 15, 40, 1, LEAVES, 108},
    {"Creosote Bush", 15, 90, 1, SEEDS, 0},           {"Manzanita", 30, 60, 1, BERRIES, 0},
    {"Juniper", 25, 20, 7, BERRIES, 0},               {"Chokecherry", 30, 30, 6, BERRIES, 0},
    {"Wild Rose", 25, 40, 6, SEEDS | NECTAR, 0},      {"Red Osier", 20, 20, 6, LEAVES, 0},
    {"Buttonbush", 25, 60, 2, SEEDS | NECTAR, 0},     {"Salal", 20, 40, 2, BERRIES, 0},
    {"Saw Palmetto", 30, 100, 1, BERRIES, 0},         {"Hazelnut", 35, 30, 6, NUTS, 115},
    {"Snowberry", 20, 20, 6, BERRIES, 0},             {"Ninebark", 20, 30, 6, SEEDS, 0},
    {"Beautyberry", 30, 80, 2, BERRIES, 0},           {"Holly", 40, 50, 2, BERRIES, 0},
    {"Bayberry", 25, 50, 2, BERRIES, 0},              {"Ocotillo", 35, 100, 1, NECTAR, 0},
    {"Mesquite", 30, 90, 1, SEEDS, 0},                {"Gooseberry", 25, 30, 6, BERRIES, 0},
    {"Huckleberry", 30, 30, 6, BERRIES, 0},           {"Barberry", 20, 30, 6, BERRIES, 0},
    {"Yucca", 25, 80, 1, SEEDS, 0},                   {"Oleander", 40, 100, 1, LEAVES, 0},
    {"Azalea", 45, 60, 2, NECTAR, 0},                 {"Bitterbrush", 20, 30, 1, LEAVES, 0},
    {"Leatherleaf", 20, 20, 4, LEAVES, 0},
};

// Flowers and grasses 96..102 (the marsh plant pair follows).
const Plant FLOWERS[] = {
    {"Purple Coneflower", 10, 40, 6, GRASS | NECTAR, 139}, {"Black-eyed Susan", 8, 30, 6, GRASS | NECTAR, 0},
    {"Switchgrass", 5, 20, 7, GRASS | SEEDS, 0},           {"Lupine", 10, 30, 6, GRASS | NECTAR, 139},
    {"Bluebonnet", 10, 60, 2, GRASS | NECTAR, 0},          {"Little Bluestem", 5, 30, 7, GRASS, 0},
    {"Milkweed", 8, 40, 6, GRASS | NECTAR, 0},
};

// One row per animal, with ids given in row order from 105. The rows must stay grouped and ordered
// as they are, since other tables refer to animals by number: the twenty-first row, Gray Wolf, is
// 125, the value the Cottontail Rabbit attracts.
struct Animal {
    const char* name;
    ObjectCategory category;
    std::uint16_t price;
    std::uint8_t food_need;
    std::uint8_t min_temperature;
    std::uint8_t terrain;
    std::uint32_t food;  // what eats it
    std::uint32_t diet;
    // An object id with the same meaning as in the plant tables. It has a default, so rows may
    // stop after the diet.
    std::uint16_t attracts = 0;
    // Set by hand and not worked out from the diet: the Coyote eats SMALL_MAMMAL yet is not
    // marked. As initialisers are positional, a row that sets this must also write out attracts,
    // which is why predator rows carry a 0 before true.
    bool predator = false;
};

constexpr auto M = ObjectCategory::Mammal, B = ObjectCategory::Bird, R = ObjectCategory::Reptile;

// Mammals 105..128, birds 129..158, reptiles and amphibians 159..170.
const Animal ANIMALS[] = {
    {"White-tailed Deer", M, 300, 8, 20, LAND, LARGE_MAMMAL, GRASS | LEAVES | BARK},
    {"Elk", M, 500, 12, 20, LAND, LARGE_MAMMAL, GRASS | LEAVES | BARK},
    {"Moose", M, 600, 14, 20, LAND | SHALLOW, LARGE_MAMMAL, LEAVES | WATER_PLANT},
    {"Pronghorn", M, 350, 8, 30, LAND, LARGE_MAMMAL, GRASS | LEAVES},
    {"Black Bear", M, 700, 10, 20, LAND, LARGE_MAMMAL, BERRIES | NUTS | FISH | INSECTS},
    {"Bison", M, 800, 14, 20, LAND, LARGE_MAMMAL, GRASS},
    {"Cottontail Rabbit", M, 60, 3, 20, LAND, SMALL_MAMMAL, GRASS | SEEDS, 125},
    {"Beaver", M, 200, 6, 20, LAND | SHALLOW, SMALL_MAMMAL, BARK | WATER_PLANT},
    {"Raccoon", M, 120, 4, 30, LAND, SMALL_MAMMAL, BERRIES | NUTS | GARBAGE | FISH},
    {"Porcupine", M, 150, 4, 20, LAND, SMALL_MAMMAL, BARK | LEAVES},
    {"Gray Squirrel", M, 50, 2, 20, LAND, SMALL_MAMMAL, NUTS | SEEDS, 151},
    {"River Otter", M, 250, 5, 30, LAND | SHALLOW | DEEP, SMALL_MAMMAL, FISH},
    {"Chipmunk", M, 40, 2, 20, LAND, SMALL_MAMMAL, NUTS | SEEDS | INSECTS},
    {"Skunk", M, 80, 3, 30, LAND, SMALL_MAMMAL, INSECTS | BERRIES},
    {"Opossum", M, 70, 3, 50, LAND, SMALL_MAMMAL, BERRIES | INSECTS | GARBAGE},
    {"Field Mouse", M, 20, 1, 20, LAND, SMALL_MAMMAL, SEEDS | GRASS},
    {"Armadillo", M, 100, 3, 90, LAND, SMALL_MAMMAL, INSECTS},
    {"Norway Rat", M, 10, 2, 30, LAND, SMALL_MAMMAL, SEEDS | GARBAGE},
    {"Red Fox", M, 250, 5, 20, LAND, SMALL_MAMMAL, BERRIES | INSECTS | SMALL_MAMMAL},
    {"Coyote", M, 300, 6, 30, LAND, SMALL_MAMMAL, SMALL_MAMMAL | BERRIES | GARBAGE},
    {"Gray Wolf", M, 900, 10, 20, LAND, LARGE_MAMMAL, SMALL_MAMMAL | LARGE_MAMMAL, 0, true},
    {"Mountain Lion", M, 900, 10, 30, LAND, LARGE_MAMMAL, SMALL_MAMMAL | LARGE_MAMMAL, 0, true},
    {"Bobcat", M, 400, 6, 30, LAND, SMALL_MAMMAL, SMALL_MAMMAL | SMALL_BIRD, 0, true},
    {"Harbor Seal", M, 0, 6, 20, DEEP, LARGE_MAMMAL, FISH},
    {"American Robin", B, 40, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS | BERRIES},
    {"Northern Cardinal", B, 50, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, SEEDS | BERRIES},
    {"Blue Jay", B, 50, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, NUTS | SEEDS},
    {"Black-capped Chickadee", B, 30, 1, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, SEEDS | INSECTS},
    {"Cedar Waxwing", B, 45, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, BERRIES},
    {"Eastern Bluebird", B, 45, 2, 40, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS | BERRIES},
    {"Mallard", B, 60, 3, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, WATER_PLANT | GRASS},
    {"Canada Goose", B, 80, 4, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, GRASS | WATER_PLANT},
    {"Great Blue Heron", B, 150, 4, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, FISH},
    {"Belted Kingfisher", B, 90, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, FISH},
    {"Ruby-throated Hummingbird", B, 70, 1, 60, LAND | SHALLOW | DEEP, SMALL_BIRD, NECTAR},
    {"Wild Turkey", B, 120, 4, 30, LAND, SMALL_BIRD, SEEDS | NUTS | INSECTS},
    {"Mourning Dove", B, 30, 2, 40, LAND | SHALLOW | DEEP, SMALL_BIRD, SEEDS},
    {"Wood Duck", B, 80, 3, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, WATER_PLANT | SEEDS},
    {"Barn Swallow", B, 40, 1, 50, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS},
    {"Meadowlark", B, 40, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS | SEEDS},
    {"Great Horned Owl", B, 300, 3, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, SMALL_MAMMAL, 0, true},
    {"Pileated Woodpecker", B, 100, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS},
    {"Common Loon", B, 120, 3, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, FISH},
    {"Sandhill Crane", B, 200, 4, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, GRASS | INSECTS},
    {"Red-headed Woodpecker", B, 90, 2, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS | NUTS},
    {"Goldfinch", B, 35, 1, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, SEEDS},
    {"Red-tailed Hawk", B, 350, 4, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, SMALL_MAMMAL | REPTILE, 0, true},
    {"Osprey", B, 300, 4, 30, LAND | SHALLOW | DEEP, SMALL_BIRD, FISH},
    {"Bald Eagle", B, 800, 5, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, FISH | SMALL_MAMMAL},
    {"Killdeer", B, 30, 1, 40, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS},
    {"Snowy Egret", B, 150, 3, 60, LAND | SHALLOW | DEEP, SMALL_BIRD, FISH | INSECTS},
    {"Turkey Vulture", B, 100, 3, 40, LAND | SHALLOW | DEEP, SMALL_BIRD, GARBAGE},
    {"Western Tanager", B, 50, 2, 40, LAND | SHALLOW | DEEP, SMALL_BIRD, INSECTS | BERRIES},
    {"Snow Goose", B, 90, 4, 20, LAND | SHALLOW | DEEP, SMALL_BIRD, GRASS | WATER_PLANT},
    {"Tree Frog", R, 20, 1, 50, LAND | SHALLOW, REPTILE, INSECTS},
    {"Bullfrog", R, 30, 2, 40, LAND | SHALLOW, REPTILE, INSECTS},
    {"Spotted Salamander", R, 25, 1, 30, LAND | SHALLOW, REPTILE, INSECTS},
    {"Painted Turtle", R, 60, 2, 50, LAND | SHALLOW, REPTILE, WATER_PLANT | FISH},
    {"Snapping Turtle", R, 80, 3, 50, LAND | SHALLOW | DEEP, REPTILE, FISH | WATER_PLANT},
    {"Box Turtle", R, 50, 2, 50, LAND, REPTILE, BERRIES | INSECTS},
    {"Garter Snake", R, 40, 2, 40, LAND | SHALLOW, REPTILE, INSECTS | SMALL_MAMMAL},
    {"Rat Snake", R, 60, 3, 60, LAND, REPTILE, SMALL_MAMMAL | SMALL_BIRD, 0, true},
    {"Fence Lizard", R, 25, 1, 70, LAND, REPTILE, INSECTS},
    {"Alligator", R, 900, 10, 100, LAND | SHALLOW | DEEP, REPTILE, FISH | SMALL_MAMMAL, 0, true},
    {"Desert Tortoise", R, 80, 2, 90, LAND, REPTILE, GRASS | NECTAR},
    {"Gila Monster", R, 120, 2, 100, LAND, REPTILE, SMALL_BIRD | INSECTS},
};

// Visitor facilities and other people stuff 171..187 and 197..204; the
// disaster objects 188..196 are built separately.
struct People {
    // Unlike the other tables, this one states its ids, and rows must be in ascending order.
    // object_records fills each gap before a row with disaster objects, so a row out of order
    // would leave its id at odds with its position.
    std::uint16_t id;
    const char* name;
    std::uint16_t code;
    std::uint16_t price;
    // Stored in people_bytes[0]. The disaster objects use the same byte: 1 by default and 4 for
    // the garbage dump.
    std::uint8_t side;
    // Stored in people_bytes[1]. The last loop of object_records reads it back to decide which
    // facilities also get people_bytes[3].
    bool draws_visitors;
    // A row that leaves this out is land only. The Boardwalk lists all three terrains, while the
    // Boat Dock and Fishing Pier give SHALLOW alone and so lose the land bit.
    std::uint8_t terrain = LAND;
};

const People PEOPLE[] = {
    {171, "Visitor Center", 0, 2500, 3, true},
    {172, "Picnic Area", 0, 150, 1, true},
    {173, "Bench", 0, 40, 1, false},
    {s::PATH, "Dirt Trail", 1, 5, 1, false},
    {s::BRIDGE, "Boardwalk", 1, 20, 1, false, LAND | SHALLOW | DEEP},
    {s::LITTER_BIN, "Litter Bin", 0, 30, 1, false},
    {177, "Restrooms", 0, 400, 2, true},
    {s::DELIVERY_POINT, "Ranger Station", 0, 1500, 2, true},
    {179, "Observation Tower", 9, 800, 2, true},
    {s::DIGGER, "Pond Digger", 7, 50, 1, false, LAND | SHALLOW},
    {s::SPECIAL_FACILITY, "Nature Theater", 0, 5000, 3, true},
    {182, "Campground", 0, 900, 3, true},
    {183, "Gift Shop", 0, 1200, 2, true},
    {184, "Snack Bar", 0, 1000, 2, true},
    {s::FIRE_TOWER, "Fire Lookout", 0, 1500, 1, false},
    {186, "Bird Blind", 9, 300, 1, true},
    {187, "Park Sign", 3, 60, 1, false},
    {197, "Boat Dock", 0, 600, 1, true, SHALLOW},
    {198, "Fishing Pier", 9, 500, 1, true, SHALLOW},
    {199, "Playground", 0, 700, 2, true},
    {200, "Parking Lot", 0, 800, 3, true},
    {201, "Campfire Ring", 0, 100, 1, true},
    {202, "Fountain", 0, 350, 1, true},
    {203, "Research Station", 0, 3000, 2, true},
    {204, "Nature Guide Hut", 0, 1800, 2, true},
};

// Turns one facility row into a record. The terrain given replaces the land-only mask set by base
// and is not added to it, so a facility that also stands on land must include LAND itself.
ObjectRecord people(std::uint16_t id, const char* name, std::uint16_t code, std::uint16_t price, std::uint8_t side,
                    bool draws_visitors, std::uint8_t terrain) {
    ObjectRecord r = base(id, ObjectCategory::People, name);
    r.code = code;
    r.price = price;
    r.terrain_mask = terrain;
    auto& body = std::get<ObjectBody::People>(r.body.value);
    body.people_bytes[0] = side;
    body.people_bytes[1] = draws_visitors ? 1 : 0;
    return r;
}

}  // namespace

// Builds the table in id order, and the order of the blocks is what fixes the ids: 20 species in
// three stages take 1 to 60, 35 shrubs 61 to 95, 7 flowers 96 to 102, the marsh pair 103 and 104,
// 66 animals 105 to 170, then facilities and disaster objects up to 204. Moving a block or
// changing a row count renumbers everything after it.
Records object_records() {
    Records out;
    out.reserve(s::OBJECT_COUNT);
    // Ids start at 1, so the next one is the current size plus one. It changes with each
    // push_back, so a record must take its id before it is pushed, and code needing the id twice
    // should keep a copy or read it from the record.
    auto next_id = [&] { return static_cast<std::uint16_t>(out.size() + 1); };

    for (const TreeSpecies& t : TREES) {
        // Taken once before the stages are pushed, because next_id would move on after each one.
        // The three ids are then sapling, sapling + 1 and sapling + 2; for Red Oak that is 1, 2
        // and 3.
        const std::uint16_t sapling = next_id();
        const char* stage_names[] = {" Sapling", " (young)", ""};
        for (int stage = 0; stage < 3; ++stage) {
            ObjectRecord r = base(static_cast<std::uint16_t>(sapling + stage), ObjectCategory::Tree,
                                  std::string(t.name) + stage_names[stage]);
            // Only the grown stage carries the price. The two younger stages are reached by growth
            // and cost 0.
            r.price = stage == 2 ? t.price : 0;
            r.lifespan = 1920;
            r.growth_step = static_cast<std::uint8_t>(4 + stage * 2);
            // Gives 60, 100 and 140 over the three stages, while growth_step gives 4, 6 and 8.
            // Both are stored in eight bits, so steeper steps must still end at 255 or less.
            r.max_health = static_cast<std::uint8_t>(60 + stage * 40);
            auto& tree = std::get<ObjectBody::Tree>(r.body.value);
            tree.mature_age = stage == 0 ? 96 : 240;
            // Links the stages into a chain that ends in 0. Red Oak runs 1 to 2, 2 to 3, and 3 to
            // 0. has_card relies on that 0 to recognise a grown tree, so the two must change
            // together.
            tree.next_stage = stage == 2 ? 0 : static_cast<std::uint32_t>(sapling + stage + 1);
            tree.tree_byte = static_cast<std::uint8_t>(stage);
            PlantPart& p = tree.plant;
            p.food_mask = t.food;
            p.min_temperature = t.min_temperature;
            p.climate_mask = t.climate_mask;
            // Only a grown tree gets a season, a brood and a kind to sow; the younger stages keep
            // whatever object_record gave those fields.
            if (stage == 2) {
                // Buying or sowing the grown tree plants a sapling that grows into it.
                p.spawn_type = sapling;
                p.season_mask = SPRING;
                p.brood = 1;
                p.alternate = 1;
                p.attracts = t.attracts;
            }
            out.push_back(std::move(r));
        }
    }

    // Shrubs and flowers sow their own kind in spring and summer.
    const auto self_sowing = [&](const Plant& p, ObjectCategory category, std::uint16_t lifespan,
                                 std::uint8_t growth_step, std::uint8_t max_health, std::uint8_t brood) {
        // The id is claimed here but only used up when the caller pushes the result, so each call
        // must be followed by its push_back before the next call. Otherwise two records would
        // share an id.
        ObjectRecord r = base(next_id(), category, p.name);
        r.price = p.price;
        r.lifespan = lifespan;
        r.growth_step = growth_step;
        r.max_health = max_health;
        PlantPart& part = plant(r);
        part.food_mask = p.food;
        part.min_temperature = p.min_temperature;
        part.climate_mask = p.climate_mask;
        part.season_mask = SPRING_SUMMER;
        part.brood = brood;
        // Points the plant at itself: Blackberry, id 61, sows 61. Trees differ, as the grown tree
        // names its sapling.
        part.spawn_type = r.id;
        part.attracts = p.attracts;
        return r;
    };
    // A shrub lives 480 and sows one at a time. The flowers below live 96, a fifth of that, with
    // half the health (40 against 80) but a brood of two.
    for (const Plant& p : SHRUBS) out.push_back(self_sowing(p, ObjectCategory::Shrub, 480, 6, 80, 1));
    for (const Plant& p : FLOWERS) {
        ObjectRecord r = self_sowing(p, ObjectCategory::Flower, 96, 8, 40, 2);
        // Set after self_sowing because shrubs share that helper and must not get the value. The
        // marsh pair and the kudzu are built without the helper and do not receive it either,
        // though the marsh pair and the first kudzu are flowers by category.
        plant(r).people_sensitive = 4;
        out.push_back(std::move(r));
    }
    {
        // A marsh plant bought on land stays itself; on shallow water its water
        // form, the kind it names as its own seed, is planted instead.
        ObjectRecord land = base(s::VARIANT_PLANT, ObjectCategory::Flower, "Cattail");
        land.price = 12;
        land.lifespan = 144;
        land.growth_step = 8;
        land.max_health = 50;
        land.terrain_mask = LAND | SHALLOW;
        PlantPart& lp = plant(land);
        lp.food_mask = WATER_PLANT | SEEDS;
        lp.min_temperature = 30;
        lp.climate_mask = 7;
        lp.season_mask = SPRING_SUMMER;
        lp.brood = 2;
        lp.spawn_type = s::VARIANT_WATER_FORM;
        lp.attracts = 160;
        // Copies the finished land form, so lifespan, growth, health, food, climate and season are
        // shared and only the differences are written below. The copy has to be taken before land
        // is moved into the table, and anything set on land after this point would not reach the
        // water form.
        ObjectRecord water = land;
        water.id = s::VARIANT_WATER_FORM;
        water.name = "Cattail (in water)";
        water.code = 6;
        // The water form costs nothing itself and attracts nothing; the price of 12 and the
        // attracted kind, 160 (the Bullfrog), belong to the land form only.
        water.price = 0;
        water.terrain_mask = SHALLOW;
        plant(water).spawn_type = s::VARIANT_WATER_FORM;
        plant(water).attracts = 0;
        out.push_back(std::move(land));
        out.push_back(std::move(water));
    }

    for (const Animal& a : ANIMALS) {
        ObjectRecord r = base(next_id(), a.category, a.name);
        // Adds the top bit beside the category bit, so code that compares this byte with a plain
        // category bit must mask 0x80 out first.
        if (a.predator) r.category_byte |= 0x80;
        // A single animal, picked by id and not by a table column, gets this code. has_card leaves
        // the same id out.
        if (r.id == s::WILDLIFE) r.code = 11;
        r.price = a.price;
        r.terrain_mask = a.terrain;
        // Birds and reptiles share the shorter span, so a new animal category would also fall into
        // the 360 case.
        r.lifespan = a.category == ObjectCategory::Mammal ? 480 : 360;
        r.growth_step = 5;
        r.food_need = a.food_need;
        r.max_health = 100;
        auto& body = std::get<ObjectBody::Animal>(r.body.value);
        body.diet_mask = a.diet;
        PlantPart& part = body.plant;
        // This is the class the animal is eaten as, from the row's food column. What it eats went
        // into diet_mask above; swapping the two would turn the food chain round.
        part.food_mask = a.food;
        part.min_temperature = a.min_temperature;
        part.climate_mask = 7;
        part.season_mask = SPRING;
        // Predators have one young and other animals two. This follows the flag and not the diet,
        // so the Coyote gets 2 and the Bobcat 1.
        part.brood = a.predator ? 1 : 2;
        part.alternate = 1;
        part.spawn_type = r.id;
        part.attracts = a.attracts;
        out.push_back(std::move(r));
    }

    for (const People& p : PEOPLE) {
        // Fill the disaster objects in before the facilities numbered after them.
        while (next_id() < p.id) {
            // Held for the whole pass, since next_id gives a different answer once the record is
            // pushed.
            const std::uint16_t id = next_id();
            ObjectRecord r = base(id, ObjectCategory::People, "");
            auto& body = std::get<ObjectBody::People>(r.body.value);
            // Default for all disaster objects; the dump raises it to 4 below, and the kudzu cases
            // drop it along with the whole People body.
            body.people_bytes[0] = 1;
            r.terrain_mask = LAND;
            switch (id) {
                case s::LITTER:
                    r.name = "Litter";
                    r.growth_step = 1;
                    r.max_health = 30;
                    break;
                case s::DUMP:
                    r.name = "Garbage Dump";
                    body.people_bytes[0] = 4;
                    r.growth_step = 2;
                    r.max_health = 100;
                    break;
                case s::FIRE:
                case s::FIRE + 1:
                case s::FIRE + 2:
                    // The three fires must have consecutive ids starting at FIRE, as only the
                    // first has a name of its own in the constants. They share one code and differ
                    // here only in name and id.
                    r.name = id == s::FIRE ? "Fire" : id == s::FIRE + 1 ? "Brush Fire" : "Tree Fire";
                    r.code = 3;
                    break;
                case s::BURNT_GROUND:
                    r.name = "Burnt Ground";
                    break;
                case s::KUDZU:
                case s::KUDZU + 1: {
                    // Kudzu is a plant, so the People record prepared above cannot hold it. A new
                    // record with the same id is built with a plant category, flower for the first
                    // kind and shrub for the thicket, which gives plant() a PlantPart to return.
                    ObjectRecord k = base(id, id == s::KUDZU ? ObjectCategory::Flower : ObjectCategory::Shrub,
                                          id == s::KUDZU ? "Kudzu" : "Kudzu Thicket");
                    k.code = 4;
                    k.terrain_mask = LAND;
                    k.lifespan = 960;
                    k.growth_step = 10;
                    k.max_health = 100;
                    PlantPart& kp = plant(k);
                    kp.food_mask = LEAVES;
                    kp.min_temperature = 40;
                    kp.climate_mask = 7;
                    // Replaces the whole record, body included. The body reference taken earlier
                    // referred to the People alternative that this destroys, so it must not be
                    // used from here on.
                    r = std::move(k);
                    break;
                }
                case s::ALIENS:
                    r.name = "Alien Pod";
                    r.code = 3;
                    r.terrain_mask = LAND | SHALLOW | DEEP;
                    break;
                // An id in a gap with no case of its own still gets a record, which keeps the
                // numbering contiguous, but it stays an unnamed one-sided land object. Each new
                // disaster object needs its own case.
                default:
                    break;
            }
            out.push_back(std::move(r));
        }
        out.push_back(people(p.id, p.name, p.code, p.price, p.side, p.draws_visitors, p.terrain));
    }

    // Facilities are entered from the tile in front of their anchor and let
    // their visitors out there again.
    for (ObjectRecord& r : out) {
        // get_if gives null for trees, plants and animals, the two kudzu kinds among them, so they
        // pass through untouched. Running after all records exist lets one rule cover each
        // facility whose people_bytes[1] is set.
        auto* body = std::get_if<ObjectBody::People>(&r.body.value);
        if (body && body->people_bytes[1] != 0) body->people_bytes[3] = 1;
    }
    return out;
}

// Tells whether a kind has a card. Three single kinds are refused by id first, then the disaster
// range, then the young trees; whatever remains is accepted, so a new kind has a card unless it is
// excluded here.
bool has_card(const vale_formats::ObjectRecord& r) {
    if (r.id == s::WILDLIFE || r.id == s::DUMP_CREATURE || r.id == s::VARIANT_WATER_FORM) return false;
    // Treats LITTER and ALIENS as the two ends of the disaster block, both included. The kudzu
    // kinds are caught here too, although their bodies are plants. A disaster object numbered
    // outside these ends would slip past the test.
    if (r.id >= s::LITTER && r.id <= s::ALIENS) return false;
    // Saplings and young trees name a next stage and are refused; the grown tree has 0 and is
    // accepted. Of Red Oak's ids 1, 2 and 3, only 3 has a card.
    if (const auto* tree = r.body.get<ObjectBody::Tree>()) return tree->next_stage == 0;
    return true;
}

}  // namespace vale_test::sample_game
