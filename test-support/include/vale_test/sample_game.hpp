#pragma once
// A small but complete game directory made here from nothing: the four
// archives with a palette, an object table, sprites and animation definitions,
// texts, sounds and the advisor's voice; an executable holding the cursors; and
// beside them VERDALE.INI, the certificate picture, the background music and a
// saved park of the earlier edition. Pictures are drawn procedurally so a
// person can tell a tree from a pond, and every sound is a distinct generated
// tone. The same bytes come out on every run.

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

// Draws the sample afresh on every call.
SampleGame build_sample_game();

// Writes the sample game below `dir` (DATA/*.VDT, VERDALE.EXE and the other
// files), creating the directories it needs. The sample is drawn on the first
// call of a process and kept for the later ones.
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
}  // namespace sample

}  // namespace vale_test
