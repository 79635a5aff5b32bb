// A small park saved by the earlier edition, made of the sample's kinds: a pond
// crossed by a boardwalk, a trail down to the ranger station and the visitor
// centre, trees, shrubs and flowers, animals on land and water, a handful of
// visitors, the species' histories and tallies, letters and the graph slots.

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "media.hpp"
#include "vale_test/legacy_park_writer.hpp"
#include "vale_test/sample_game.hpp"

namespace vale_test::sample_game {

namespace {

namespace s = vale_test::sample;

constexpr int SIDE = 128;
constexpr std::uint8_t LAND = 1, SHALLOW = 2, DEEP = 4, LOW = 0x08;
// The pond's corners; two rings of shallows around deep water.
constexpr int POND_X0 = 70, POND_X1 = 87, POND_Y0 = 40, POND_Y1 = 51;
constexpr int TRAIL_Y = 45, TRAIL_X0 = 30, TRAIL_X1 = 95, SPUR_X = 40, SPUR_Y1 = 60;

int depth_at(int x, int y) {
    if (x < POND_X0 || x > POND_X1 || y < POND_Y0 || y > POND_Y1) return 0;
    const int ring = std::min({x - POND_X0, POND_X1 - x, y - POND_Y0, POND_Y1 - y});
    return ring < 2 ? 1 : 2;
}

// Water cells note the sides (y − 1, x + 1, y + 1, x − 1) that have less water;
// land near the pond lies low.
std::vector<std::uint8_t> terrain() {
    std::vector<std::uint8_t> out(SIDE * SIDE);
    const std::array<std::pair<int, int>, 4> sides = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const int d = depth_at(x, y);
            std::uint8_t b;
            if (d == 0) {
                const bool near = x >= POND_X0 - 2 && x <= POND_X1 + 2 && y >= POND_Y0 - 2 && y <= POND_Y1 + 2;
                b = near ? LAND | LOW : LAND;
            } else {
                std::uint8_t shore = 0;
                for (unsigned k = 0; k < 4; ++k)
                    if (depth_at(x + sides[k].first, y + sides[k].second) < d) shore |= static_cast<std::uint8_t>(1u << k);
                b = static_cast<std::uint8_t>((d == 1 ? SHALLOW : DEEP) | (shore << 4));
            }
            out[static_cast<std::size_t>(y * SIDE + x)] = b;
        }
    return out;
}

LegacyIndividualRecord thing(std::uint16_t type, int x, int y, std::uint16_t age = 20, std::uint16_t health = 80) {
    return {.motion = 0x10,
            .progress = 24,
            .object_type = type,
            .x = static_cast<std::uint16_t>(x),
            .y = static_cast<std::uint16_t>(y),
            .age = age,
            .health = health};
}

LegacyIndividualRecord animal(std::uint16_t type, int x, int y, std::uint8_t motion, std::uint8_t progress,
                              std::uint16_t age) {
    LegacyIndividualRecord r = thing(type, x, y, age, 90);
    r.motion = motion;
    r.progress = progress;
    return r;
}

// The trail, the spur down to the facilities and the boardwalk over the pond,
// each cell with the sides it connects to in its motion byte's high nibble.
void add_trails(std::vector<LegacyIndividualRecord>& out) {
    std::set<std::pair<int, int>> cells;
    for (int x = TRAIL_X0; x <= TRAIL_X1; ++x) cells.insert({x, TRAIL_Y});
    for (int y = TRAIL_Y + 1; y <= SPUR_Y1; ++y) cells.insert({SPUR_X, y});
    const std::array<std::pair<int, int>, 4> sides = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    for (const auto& [x, y] : cells) {
        unsigned mask = 0;
        for (unsigned k = 0; k < 4; ++k)
            if (cells.count({x + sides[k].first, y + sides[k].second})) mask |= 1u << k;
        LegacyIndividualRecord r = thing(depth_at(x, y) == 0 ? s::PATH : s::BRIDGE, x, y, 0, 0);
        r.motion = static_cast<std::uint8_t>(mask << 4);
        out.push_back(r);
    }
}

LegacySpeciesRecord species(std::uint16_t type, std::uint16_t population, bool identified) {
    LegacySpeciesRecord r;
    r.object_type = type;
    r.flags = identified ? 1 : 0;
    // Each ring holds the newest sample at its position: a population that
    // grew to what the park holds now.
    const std::array<std::size_t, 5> lengths = {10, 5, 3, 8, 2};
    for (std::size_t ring = 0; ring < 5; ++ring) {
        for (std::size_t k = 0; k < lengths[ring]; ++k)
            r.samples[ring].push_back(static_cast<std::uint16_t>(population * (k + 1) / lengths[ring]));
        r.positions[ring] = static_cast<std::uint32_t>(lengths[ring] - 1);
    }
    r.sample_count = 10;
    r.tally_counters = {static_cast<std::uint16_t>(population), 1, 0, 2, static_cast<std::uint16_t>(type % 3)};
    r.tally_values = {0.5f * population, 0.25f, 0.0f, 1.0f, 0.125f * static_cast<float>(type % 3)};
    return r;
}

}  // namespace

Bytes legacy_park() {
    LegacyParkWriter park;
    park.info_value = 1;
    park.climate = 2;
    park.vegetation_code = 1;
    park.ranger_name = "Morgan";
    park.terrain = terrain();
    park.stat.budget = {9000, 2400, 1800, 0, 650, 900, 1200};
    park.stat.money = 8450;
    park.stat.seed = 4242;
    park.stat.calendar_step = 3 * 48 + 14;
    park.stat.temperature = 64;
    park.stat.ranger_class = 2;
    park.stat.difficulty = 1;

    auto& in = park.individuals;
    // Plants: a grove of oaks at every stage, one of them dead, maples, pines,
    // berry bushes, flowers by the trail and cattails on the shore and in the water.
    const std::uint16_t oak = s::TREE_GROWN, maple = s::TREE_GROWN + 3, pine = s::TREE_GROWN + 6;
    for (auto [x, y] : {std::pair{20, 20}, {24, 22}, {21, 25}}) in.push_back(thing(oak, x, y, 400, 100));
    in.push_back(thing(s::TREE_YOUNG, 26, 24, 150, 90));
    in.push_back(thing(s::TREE_SAPLING, 27, 26, 30, 60));
    LegacyIndividualRecord dead_oak = thing(oak, 18, 28, 1900, 0);
    dead_oak.dead = true;
    in.push_back(dead_oak);
    for (auto [x, y] : {std::pair{60, 30}, {62, 33}}) in.push_back(thing(maple, x, y, 300, 95));
    for (auto [x, y] : {std::pair{100, 15}, {104, 18}}) in.push_back(thing(pine, x, y, 250, 100));
    for (auto [x, y] : {std::pair{50, 30}, {51, 31}, {52, 30}}) in.push_back(thing(s::FIRST_SHRUB, x, y, 60, 70));
    in.push_back(thing(s::FIRST_SHRUB + 1, 55, 32, 40, 75));
    for (auto [x, y] : {std::pair{45, 50}, {46, 51}, {47, 50}}) in.push_back(thing(s::FIRST_FLOWER, x, y, 12, 40));
    in.push_back(thing(s::FIRST_FLOWER + 1, 48, 52, 8, 35));
    in.push_back(thing(s::VARIANT_PLANT, 68, 42, 20, 50));
    for (auto [x, y] : {std::pair{71, 41}, {72, 40}}) in.push_back(thing(s::VARIANT_WATER_FORM, x, y, 20, 50));

    // People stuff: trails, a fire lookout, and the facilities at the spur's end;
    // the picnic area is in use by a family.
    add_trails(in);
    in.push_back(thing(s::FIRE_TOWER, 20, 30, 0, 0));
    in.push_back(thing(s::DELIVERY_POINT, 41, 62, 0, 0));
    in.push_back(thing(171, 36, 64, 0, 0));
    in.push_back(thing(177, 41, 66, 0, 0));
    LegacyIndividualRecord picnic = thing(172, 42, 58, 0, 0);
    picnic.motion = 2;
    picnic.colour_set = 12;
    in.push_back(picnic);
    in.push_back(thing(173, 41, 50, 0, 0));
    in.push_back(thing(s::LITTER_BIN, 41, 47, 0, 0));
    in.push_back(thing(s::LITTER, 39, 52, 3, 30));

    // Animals: walking, turning, standing with a facing, and records whose
    // motion byte the import replaces with a facing of its own.
    const std::uint16_t deer = s::FIRST_MAMMAL, beaver = 112, rabbit = 111, squirrel = 115, robin = s::FIRST_BIRD,
                        mallard = s::BIRD_WITHOUT_AWAY, bullfrog = s::INSECT_EATER + 1;
    in.push_back(animal(deer, 30, 70, 0x03, 12, 40));
    in.push_back(animal(deer, 33, 72, 0x20, 30, 55));
    in.push_back(animal(deer, 35, 70, 0x25, 24, 12));
    in.push_back(animal(beaver, 69, 50, 0x30, 24, 30));
    in.push_back(animal(rabbit, 50, 80, 0x01, 5, 6));
    in.push_back(animal(rabbit, 52, 81, 0x10, 24, 9));
    in.push_back(animal(rabbit, 54, 79, 0x40, 24, 3));
    in.push_back(animal(rabbit, 55, 82, 0x08, 40, 14));
    in.push_back(animal(squirrel, 22, 21, 0x30, 24, 20));
    in.push_back(animal(squirrel, 25, 23, 0x02, 20, 18));
    in.push_back(animal(robin, 60, 35, 0x10, 24, 10));
    in.push_back(animal(robin, 63, 36, 0x05, 0, 11));
    in.push_back(animal(mallard, 75, 44, 0x20, 24, 22));
    in.push_back(animal(mallard, 80, 47, 0x07, 16, 25));
    in.push_back(animal(bullfrog, 70, 46, 0x10, 24, 7));

    // Visitors on the trail and at the facilities; the one who just came has no age.
    park.visitors = {
        {.motion = 0x04, .progress = 20, .colour_set = 3, .x = 40, .y = 47, .age = 12},
        {.motion = 0x02, .progress = 33, .colour_set = 17, .x = 45, .y = 45, .age = 30},
        {.motion = 0x10, .progress = 24, .colour_set = 64, .x = 38, .y = 61, .age = 0},
        {.motion = 0x40, .progress = 24, .colour_set = 107, .x = 60, .y = 45, .age = 5},
        {.motion = 0x03, .progress = 24, .colour_set = 2, .x = 40, .y = 55, .age = 8},
    };

    const std::pair<std::uint16_t, std::uint16_t> present[] = {
        {oak, 4},     {maple, 2},  {pine, 2},      {s::FIRST_SHRUB, 3}, {s::FIRST_SHRUB + 1, 1},
        {s::FIRST_FLOWER, 3}, {s::FIRST_FLOWER + 1, 1}, {s::VARIANT_PLANT, 3}, {deer, 3}, {beaver, 1},
        {rabbit, 4},  {squirrel, 2}, {robin, 2},   {mallard, 2},        {bullfrog, 1},
    };
    for (auto [type, count] : present)
        park.species.push_back(species(type, count, type == oak || type == deer || type == robin));

    // Letters: two promotions and an answered offer read, news of vanishing
    // species, a free gift and a visitor's note unread, one letter deleted.
    park.mails = {
        {.mail_id = 16026, .read = 1, .date_text = "Jun. '01"},
        {.mail_id = 16029, .read = 1, .date_text = "Mar. '02"},
        {.mail_id = 16000, .read = 1, .answered = 1, .date_text = "Aug. '02"},
        {.mail_id = 16018, .date_text = "Jan. '03"},
        {.mail_id = 16059, .read = 1, .deleted = 1, .date_text = "Feb. '03"},
        {.mail_id = 16036, .date_text = "Mar. '03"},
        {.mail_id = 16075, .date_text = "Apr. '03"},
    };
    park.graph_slots = {deer, rabbit, oak, robin, 0};
    return park.bytes();
}

}  // namespace vale_test::sample_game
