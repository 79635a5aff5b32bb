#pragma once
// A small but complete game directory made here from nothing: the four
// archives with a palette, an object table, sprites and animation definitions,
// texts, sounds and the advisor's voice; an executable holding the cursors; and
// beside them VERDALE.INI, the certificate picture, the background music and a
// saved park of the earlier edition. Pictures are drawn procedurally so a
// person can tell a tree from a pond, and every sound is a distinct generated
// tone. Every screen's pictures are there too (backgrounds, world maps, panels,
// the PDA's pages), so that each screen can be seen and played. The same bytes
// come out on every run.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vale_base/error.hpp"

namespace vale_test {

struct SampleGame {
    // By archive index, in the order of the archive names.
    std::array<std::vector<std::uint8_t>, 4> archives;
    // VERDALE.EXE, holding the park tools' cursors.
    std::vector<std::uint8_t> executable;
    // The other files, by their path below the game directory with "/" between
    // folders (the paths below).
    std::map<std::string, std::vector<std::uint8_t>> files;
};

SampleGame build_sample_game();

// Writes the sample game below `dir` (DATA/*.VDT, VERDALE.EXE and the other
// files), creating the directories it needs.
std::expected<void, vale_base::Error> write_sample_game(const std::filesystem::path& dir);

// Object kinds of the sample table with a part to play.
namespace sample {
inline constexpr std::uint16_t OBJECT_COUNT = 204;
// Trees come in three stages: sapling, young tree, grown tree (which has the card).
inline constexpr std::uint16_t TREE_SAPLING = 1, TREE_YOUNG = 2, TREE_GROWN = 3;
inline constexpr std::uint16_t FIRST_SHRUB = 61, FIRST_FLOWER = 96;
// A marsh plant whose water form (code 6) is planted on shallow water.
inline constexpr std::uint16_t VARIANT_PLANT = 103, VARIANT_WATER_FORM = 104;
inline constexpr std::uint16_t FIRST_MAMMAL = 105, FIRST_BIRD = 129, FIRST_REPTILE = 159, FIRST_PEOPLE = 171;
inline constexpr std::uint16_t DUMP_CREATURE = 122;
inline constexpr std::uint16_t PREDATOR = 125;
// Wildlife that lives on deep water (code 11).
inline constexpr std::uint16_t WILDLIFE = 128;
inline constexpr std::uint16_t BIRD_WITH_AWAY = 129, BIRD_WITHOUT_AWAY = 135;
inline constexpr std::uint16_t FISH_EATER = 137;
inline constexpr std::uint16_t INSECT_EATER = 159;
inline constexpr std::uint16_t PATH = 174, BRIDGE = 175, LITTER_BIN = 176, DELIVERY_POINT = 178;
inline constexpr std::uint16_t DIGGER = 180, SPECIAL_FACILITY = 181, FIRE_TOWER = 185;
inline constexpr std::uint16_t LITTER = 188, DUMP = 189, FIRE = 190, BURNT_GROUND = 193, KUDZU = 194, ALIENS = 196;
// Sprite ids of the cards, looks and alien layouts.
inline constexpr std::uint32_t CARD_BASE = 8000, LOOK_BASE = 5000, AUTUMN_BASE = 6000, WINTER_BASE = 7000,
                               DEAD_BASE = 4000, ALIEN_LAYOUT_BASE = 14000;
inline constexpr std::uint32_t ALIEN_LAYOUTS = 26;
// Group cursor ids held by the executable.
inline constexpr std::array<std::uint16_t, 10> CURSOR_IDS = {30, 31, 32, 50, 51, 52, 53, 54, 55, 56};
// The one bird without a song (and so without a sound 21000 + type).
inline constexpr std::uint16_t SILENT_BIRD = 156;
// Files beside the archives. VERDALE.INI names the video folder and the
// tutorial; the certificate picture lies in the video folder.
inline constexpr std::string_view INI_FILE = "VERDALE.INI";
inline constexpr std::string_view VIDEO_DIR = "SMK";
inline constexpr std::string_view TUTORIAL_PATH = "TUTORIAL\\TUTOR.EXE";
inline constexpr std::string_view CERTIFICATE_FILE = "SMK/VERDALE.SMK";
inline constexpr std::string_view MUSIC_FILE = "BACKGND.DWD";
inline constexpr std::string_view LEGACY_PARK_FILE = "SAVES/SAMPLE.PRK";

// The interface pictures (sprites of the main archive), each with the size the
// screens lay it out for.
struct Picture {
    std::uint32_t id;
    std::uint16_t width, height;
};
// The logo and title pictures, the title menu, the three new-game screens with
// the climate chart's bar frames, the region map, the nine world maps (400 +
// climate) and the About page.
inline constexpr Picture FRONT_PICTURES[] = {
    {1, 640, 480},  {2, 640, 480},  {92, 640, 480}, {94, 640, 480}, {96, 640, 480}, {98, 640, 480},
    {99, 64, 23},   {88, 22, 76},   {89, 15, 76},   {344, 440, 340}, {400, 440, 340}, {401, 440, 340},
    {402, 440, 340}, {403, 440, 340}, {404, 440, 340}, {405, 440, 340}, {406, 440, 340}, {407, 440, 340},
    {408, 440, 340}, {348, 480, 366},
};
// The park view's panels: compass (8) with its scroll arrows (10..17) and the
// hidden-panels look (9), the card tray's arrows (24..26), the right bar (30..34),
// the left bar shown (50..56) and hidden (80..86) with its strips (57, 87), the
// seasons (60..63) and the date panel (64), the mail icon (312), the read tick
// (313), the Park Map's tabs shown (2900..2906) and hidden (2910..2916) and the
// climate badges of the cards (3100..3102, which place themselves in the card's
// upper right corner by their offsets).
inline constexpr Picture PARK_PICTURES[] = {
    {8, 84, 84},    {9, 84, 84},    {10, 84, 84},   {11, 84, 84},   {12, 84, 84},   {13, 84, 84},
    {14, 84, 84},   {15, 84, 84},   {16, 84, 84},   {17, 84, 84},   {24, 25, 60},   {25, 25, 30},
    {26, 25, 30},   {30, 43, 44},   {31, 43, 44},   {32, 43, 44},   {33, 43, 44},   {34, 43, 44},
    {50, 43, 43},   {51, 43, 43},   {52, 43, 43},   {53, 43, 43},   {54, 43, 43},   {55, 43, 43},
    {56, 43, 43},   {80, 43, 43},   {81, 43, 43},   {82, 43, 43},   {83, 43, 43},   {84, 43, 43},
    {85, 43, 43},   {86, 43, 43},   {57, 11, 15},   {87, 11, 15},   {60, 26, 30},   {61, 26, 30},
    {62, 26, 30},   {63, 26, 30},   {64, 100, 36},  {312, 20, 13},  {313, 14, 12},  {2900, 45, 46},
    {2901, 45, 46}, {2902, 45, 46}, {2903, 45, 46}, {2904, 45, 46}, {2905, 45, 46}, {2906, 45, 46},
    {2910, 45, 46}, {2911, 45, 46}, {2912, 45, 46}, {2913, 45, 46}, {2914, 45, 46}, {2915, 45, 46},
    {2916, 45, 46}, {3100, 14, 14}, {3101, 14, 14}, {3102, 14, 14},
};
// The PDA: its body (300) and selected tabs (337..343), the pages' pictures, the
// list arrows and thumbs, the answer boxes and results of the identification
// game, the census markers, the dialog and buttons of the mail and location
// pages, the category tabs plain (70..75), marked (100..105) and chosen (77), the
// bird-song quiz's pieces and the field guide's index pages (12500 + category).
// The quiz's card places (322, 323) span only the cards and are placed on the
// page by their offsets; every other picture has its top left at its point.
inline constexpr Picture PDA_PICTURES[] = {
    {300, 576, 475},  {337, 61, 24},    {339, 57, 24},    {338, 56, 24},    {340, 50, 24},    {343, 41, 24},
    {341, 43, 24},    {342, 47, 24},    {314, 502, 399},  {302, 502, 399},  {303, 502, 399},  {304, 502, 399},
    {331, 502, 399},  {305, 502, 399},  {306, 502, 399},  {308, 502, 399},  {309, 502, 399},  {315, 502, 399},
    {321, 502, 399},  {330, 502, 399},  {328, 502, 399},  {322, 317, 137},  {323, 443, 149},  {324, 502, 105},
    {310, 18, 18},    {311, 18, 18},    {318, 18, 18},    {334, 18, 18},    {335, 18, 18},    {336, 18, 18},
    {319, 152, 62},   {320, 152, 62},   {316, 400, 258},  {317, 400, 258},  {345, 14, 13},    {346, 14, 13},
    {347, 300, 200},  {332, 49, 21},    {333, 46, 22},    {70, 47, 48},     {71, 47, 48},     {72, 47, 48},
    {73, 47, 48},     {74, 47, 48},     {75, 47, 48},     {100, 47, 48},    {101, 47, 48},    {102, 47, 48},
    {103, 47, 48},    {104, 47, 48},    {105, 47, 48},    {77, 47, 48},     {350, 110, 50},   {351, 110, 50},
    {352, 110, 50},   {353, 110, 50},   {356, 124, 69},   {326, 18, 12},    {355, 54, 68},    {327, 16, 14},
    {325, 38, 20},    {329, 33, 19},    {12500, 502, 399}, {12501, 502, 399}, {12502, 502, 399}, {12503, 502, 399},
    {12504, 502, 399}, {12505, 502, 399},
};
// Per species of the PDA's six categories: the picture the identification game
// shows (10000 + type, within 310 × 200 by its offsets) and the field guide's
// plate (12000 + type, placed by its offsets on the page).
inline constexpr std::uint32_t IDENTIFY_PICTURE_BASE = 10000, FIELD_GUIDE_BASE = 12000;
// The small pictures the identification trees' answers show (11000 + type),
// each fitting the answer boxes of 152 × 62.
inline constexpr std::uint32_t ANSWER_PICTURE_BASE = 11000;
inline constexpr std::uint16_t ANSWER_PICTURE_WIDTH = 64, ANSWER_PICTURE_HEIGHT = 54;
// Cards are 54 × 68, as the card tray and the bird-song quiz lay them out.
inline constexpr std::uint16_t CARD_WIDTH = 54, CARD_HEIGHT = 68;
// The world maps (400 + climate) and the hidden region map are drawn at this
// origin on the location screen; the region map's entry at a point names the
// climate there (by climate index), and each climate's name is printed at its
// centre, which lies inside its region.
inline constexpr std::uint32_t REGION_MAP = 344, WORLD_MAP_BASE = 400;
inline constexpr std::array<std::uint8_t, 9> REGION_ENTRIES = {42, 32, 218, 37, 124, 46, 133, 41, 156};
struct Point {
    int x, y;
};
inline constexpr Point LOCATION_MAP_ORIGIN = {70, 65};
inline constexpr std::array<Point, 9> CLIMATE_NAME_CENTRES = {
    {{450, 375}, {380, 275}, {140, 125}, {380, 205}, {400, 155}, {270, 265}, {210, 295}, {180, 135}, {170, 255}}};
}  // namespace sample

}  // namespace vale_test
