#pragma once
// "Findo-Species", the species-identification game. For one of the six
// categories the page secretly picks a species that lives in the park and is
// not identified yet, shows its picture and walks the player through the
// category's identification tree: each answer adds a digit to the answer path,
// and the list of possible species holds the leaves below it. Choosing from
// the list is the guess; a right one tells the simulation the species is
// identified. The game in progress is kept in the game context, so reopening
// the computer resumes it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vale_formats/id_tree.hpp"
#include "vale_game/pda/common.hpp"
#include "vale_game/pda/list.hpp"

namespace vale_game::pda {

inline constexpr std::uint32_t IDENTIFY_TREE_BASE = 14000;
inline constexpr std::uint32_t TARGET_PICTURE_BASE = 10000;

enum class IdentifyResult : std::uint8_t { Correct = 0, Sorry = 1, Guessing = 2 };

struct PossibleSpecies {
    std::string name;
    ObjectType object_type = 0;
    friend bool operator==(const PossibleSpecies&, const PossibleSpecies&) = default;
};

// The tree of a category (resource 14000 + category); none when it is
// missing or does not parse.
std::optional<vale_formats::IdentifierTree> load_identify_tree(std::uint8_t category, const PdaContext& ctx);

// A species of the category that lives in the park (non-zero history), is
// available and not identified, drawn with the interface generator.
std::optional<ObjectType> pick_identify_target(std::uint32_t& rng, const std::vector<SpeciesEntry>& species,
                                               std::uint8_t category);

// The path a link of that level leads back to: its first level − 1 digits,
// the level held to the path's length (a level of 0 or below gives the root).
std::string link_target_path(std::string_view path, std::int64_t level);

// The pieces of a node's text as the word layout takes them: links keep
// their number, a mark numbered 0 is plain text.
std::vector<ui8::TextSegment> node_segments(const vale_formats::IdentifierNode& node);

struct IdentifyPage {
    ScrollList list;
    bool answer_pressed = false;
    std::uint8_t answer = 0;
    std::string path;
    std::vector<PossibleSpecies> possible;
    std::optional<vale_formats::IdentifierTree> tree;
    std::uint8_t category = 0;
    std::int32_t guess_x = 0, guess_y = 0;
    bool has_target = false;
    ObjectType target = 0;
    std::array<bool, 6> none_left{};
    IdentifyResult result = IdentifyResult::Guessing;

    static IdentifyPage open(PdaContext& ctx);
    void restart(std::uint8_t category, PdaContext& ctx);
    void refresh(PdaContext& ctx);
    void guess(ObjectType type, PdaContext& ctx);

    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    PdaAction release(std::int32_t x, std::int32_t y, PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;

    // The node at the current path when there is a target and a tree.
    const vale_formats::IdentifierNode* current_node() const;
    // The words of the current node's text, placed as drawn.
    std::vector<ui8::PlacedWord> node_words(const ui8::BitmapFonts& fonts) const;
};

}  // namespace vale_game::pda
