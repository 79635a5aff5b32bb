#pragma once
// The pieces the sample game directory is assembled from, one file per kind.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "vale_formats/animation.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_formats/palette.hpp"
#include "vale_formats/sprite.hpp"

namespace vale_test::sample_game {

using Bytes = std::vector<std::uint8_t>;
using SpriteMap = std::map<std::uint32_t, vale_formats::Sprite>;
using Records = std::vector<vale_formats::ObjectRecord>;

// Palette indexes the pictures are drawn with. Each ramp runs from dark to light.
// The minimap paints with fixed entries of its own (ground, water, plants,
// reptiles, other objects: MINIMAP_* below); they hold its colours, and the
// pictures keep off them even where one falls inside a ramp.
namespace colour {
inline constexpr std::uint8_t BLACK = 0;
inline constexpr std::uint8_t WHITE = 255;
inline constexpr std::uint8_t GREY = 10;        // 10..17
inline constexpr std::uint8_t GREEN = 19;       // 19..29
inline constexpr std::uint8_t BROWN = 31;       // 31..40
inline constexpr std::uint8_t ORANGE = 42;      // 42..45
inline constexpr std::uint8_t RED = 47;         // 47..49
inline constexpr std::uint8_t SNOW = 52;        // 52..54
inline constexpr std::uint8_t WATER = 58;       // 58..69 (deep to light; not 67)
inline constexpr std::uint8_t FUR = 72;         // 72..92: tans, greys, russets
inline constexpr std::uint8_t FEATHER = 111;    // 111..114 blue, 120..127 varied
inline constexpr std::uint8_t SAND = 152;       // 152..159
inline constexpr std::uint8_t FLOWER = 184;     // 184..195 bright petals (not 186)
inline constexpr std::uint8_t ROOF = 201;       // 201..208
inline constexpr std::uint8_t WALL = 232;       // 232..235
inline constexpr std::uint8_t ALIEN = 215;      // 215..220 glowing greens
// Entries the visitors' colour variants replace.
inline constexpr std::uint8_t SHIRT_LIGHT = 144, SHIRT = 142, SHIRT_DARK = 140;
inline constexpr std::uint8_t TROUSERS = 210, TROUSERS_DARK = 244;
inline constexpr std::uint8_t HAT = 57;
inline constexpr std::uint8_t SKIN_LIGHT = 115, SKIN = 117, SKIN_DARK = 119;
inline constexpr std::uint8_t MINIMAP_LAND = 116, MINIMAP_TREES = 163, MINIMAP_SHRUBS = 167,
                              MINIMAP_FLOWERS = 227, MINIMAP_SHALLOW = 186, MINIMAP_DEEP = 212,
                              MINIMAP_REPTILES = 221, MINIMAP_OBJECTS = 67;
}  // namespace colour

// Where the animation frames of object kind t start (the visitor is kind 0).
inline constexpr std::uint32_t frame_base(std::uint32_t kind) { return 40000 + 20 * kind; }

std::array<std::uint8_t, vale_formats::PALETTE_BYTES> palette_rgb();

Records object_records();
// Which kinds get a card, and which plants get seasonal looks.
bool has_card(const vale_formats::ObjectRecord& record);

// The ground of an uncovered land tile: grass, speckled with snow at cold
// levels 1 to 3.
vale_formats::Sprite land_ground(int cold);

void add_terrain_sprites(SpriteMap& out);
void add_object_sprites(const Records& records, SpriteMap& out);
void add_alien_layouts(SpriteMap& out);
// The interface pictures of the screens before the park, of the park view and of the PDA.
void add_front_sprites(SpriteMap& out);
void add_park_sprites(SpriteMap& out);
void add_pda_sprites(const Records& records, SpriteMap& out);

std::map<std::uint32_t, vale_formats::AnimationDef> animation_defs(const Records& records);
// VERDALE.EXE with the park tools' cursors.
Bytes executable();

void add_animation_frames(const Records& records, const std::map<std::uint32_t, vale_formats::AnimationDef>& defs,
                          SpriteMap& out);

}  // namespace vale_test::sample_game
