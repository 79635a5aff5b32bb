#pragma once
// "Name That Song", a bird-song quiz for one or two players. Each turn shows
// three (Easy) or five (Hard) bird cards, one of which is the answer; the
// player may play the answer's song, read a hint about any card and then pick
// a card. A right pick scores the turn's maximum, which each first hint and
// each first wrong pick on a card lowers by one (never below 1). Two players
// alternate within each of the five rounds. Birds and answers come from the
// interface generator; nothing is sent to the simulation.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vale_game/pda/common.hpp"

namespace vale_game::pda {

inline constexpr std::uint32_t SONG_ROUNDS = 5;
inline constexpr std::uint32_t BIRD_CARD_BASE = 8000;
inline constexpr std::uint32_t SONG_HINT_BASE = 15000;

enum class SongPhase : std::uint8_t { Turn = 0, Hint = 1, Setup = 2, GameOver = 4 };

struct SongCandidate {
    bool valid = false;
    ObjectType object_type = 0;
    friend bool operator==(const SongCandidate&, const SongCandidate&) = default;
};

// Where a card of a turn is drawn and pressed.
struct CardLayout {
    std::int32_t picture_x, picture_y;
    Rect name;
    Rect hint;
    std::int32_t mark_x, mark_y;
};
// The cards of a difficulty (0 Easy: three, 1 Hard: five).
std::span<const CardLayout> card_layouts(std::uint8_t difficulty);

// A bird with a song that is neither on a valid card of this turn nor an
// answer already given, drawn without replacement with the generator.
std::optional<ObjectType> pick_song_candidate(std::uint32_t& rng, const std::vector<SpeciesEntry>& species,
                                              const std::vector<SongCandidate>& candidates,
                                              const std::vector<ObjectType>& used_birds);

struct NameThatSong {
    SongPhase phase = SongPhase::Setup;
    std::size_t hint_index = 0;
    bool selected = false;
    std::size_t selected_index = 0;
    std::vector<SongCandidate> candidates;
    std::vector<bool> hint_used;
    std::vector<bool> wrong;
    std::uint8_t player = 0;
    std::size_t answer = 0;
    std::uint32_t round = 1;
    std::uint32_t max_score = 0;
    bool song_played = false;
    bool song_lit = false;
    std::vector<ObjectType> used_birds;
    std::uint8_t players = 1;
    std::array<std::uint32_t, 2> scores{};
    std::uint8_t difficulty = 0;

    // The setup screen: one player, Easy, no scores.
    static NameThatSong open();
    void start_round(std::uint32_t round, std::uint8_t player, std::uint32_t& rng,
                     const std::vector<SpeciesEntry>& species);
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;
    std::string winner_text() const;
    // The number of cards of a turn.
    std::size_t card_count() const { return 2u * difficulty + 3u; }

private:
    // The first hint or wrong pick on a card lowers the score by one.
    void cost_point(std::vector<bool>& flags, std::size_t card);
};

}  // namespace vale_game::pda
