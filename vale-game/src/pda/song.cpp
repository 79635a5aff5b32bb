/*
 * Runs a bird song quiz for one or two players, who hear a song and pick its bird from a row of
 * cards. press drives the phases: Setup leads to Turn through start_round, a hint moves Turn to
 * Hint, the right card starts the next turn or ends in GameOver, and Play Again resets the whole
 * page. draw and hover only read that state. max_score is what the current turn is still worth;
 * hints and wrong cards lower it, and the right card adds what is left to the player's score.
 */
#include "vale_game/pda/song.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vale_formats/archive.hpp"
#include "vale_formats/text_resources.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_game::pda {

namespace {

constexpr std::array<CardLayout, 3> EASY_CARDS = {{
    {164, 233, {146, 303, 87, 25}, {170, 331, 38, 20}, 180, 218},
    {293, 249, {274, 319, 87, 25}, {299, 347, 38, 20}, 309, 234},
    {421, 233, {403, 303, 87, 25}, {427, 331, 38, 20}, 439, 218},
}};
constexpr std::array<CardLayout, 5> HARD_CARDS = {{
    {101, 222, {84, 291, 87, 25}, {107, 319, 38, 20}, 118, 208},
    {199, 233, {181, 303, 87, 25}, {205, 331, 38, 20}, 218, 219},
    {293, 249, {275, 319, 87, 25}, {299, 347, 38, 20}, 311, 234},
    {387, 233, {369, 303, 87, 25}, {393, 331, 38, 20}, 403, 218},
    {484, 221, {466, 291, 87, 25}, {490, 319, 38, 20}, 501, 208},
}};
constexpr std::int32_t CARD_W = 54, CARD_H = 68;

constexpr Rect ONE_PLAYER{160, 200, 110, 50}, TWO_PLAYERS{160, 268, 110, 50}, EASY{374, 200, 110, 50},
    HARD{374, 268, 110, 50}, PLAY{254, 342, 128, 34}, PLAY_SONG{257, 125, 124, 69}, PLAY_AGAIN{234, 324, 122, 36};

namespace snd {
constexpr std::uint32_t ONE_PLAYER = 20057, TWO_PLAYERS = 20075, EASY = 20058, HARD = 20076, PLAY = 20059,
                        HINT = 20060, GAME_OVER = 20063, PLAY_AGAIN = 20064;
}

constexpr std::uint8_t LABEL = 212, VALUE = 46, CURRENT_PLAYER = 143;

}  // namespace

// Difficulty 0 has three cards and any other value has five. Users of the span also limit their
// loops by card_count, so the two should agree.
std::span<const CardLayout> card_layouts(std::uint8_t difficulty) {
    if (difficulty == 0) return EASY_CARDS;
    return HARD_CARDS;
}

// Draws a bird with a song that is neither on a card of this turn nor already guessed correctly in
// this game. Returns nothing if the draw finds no such bird.
std::optional<ObjectType> pick_song_candidate(std::uint32_t& rng, const std::vector<SpeciesEntry>& species,
                                              const std::vector<SongCandidate>& candidates,
                                              const std::vector<ObjectType>& used_birds) {
    const auto found = draw_until(rng, static_cast<std::uint32_t>(species.size()), [&](std::uint32_t t) {
        // Draws are 1-based and double as object types: draw 1 reads species[0] and stands for
        // type 1. The species list must therefore be in object type order with no gaps.
        const SpeciesEntry& e = species[t - 1];
        if (e.category != CATEGORY_BIRDS || !e.has_song) return false;
        const auto type = static_cast<ObjectType>(t);
        const bool on_card = std::any_of(candidates.begin(), candidates.end(),
                                         [&](const SongCandidate& c) { return c.valid && c.object_type == type; });
        return !on_card && std::find(used_birds.begin(), used_birds.end(), type) == used_birds.end();
    });
    if (!found) return std::nullopt;
    return static_cast<ObjectType>(*found);
}

NameThatSong NameThatSong::open() { return NameThatSong{}; }

// Deals new cards and resets the state of one turn. scores and used_birds are left alone because
// they span the whole game; press clears them when play starts.
void NameThatSong::start_round(std::uint32_t new_round, std::uint8_t new_player, std::uint32_t& rng,
                               const std::vector<SpeciesEntry>& species) {
    const std::size_t n = card_count();
    candidates.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // Each pick is given the cards dealt so far, which is what prevents duplicates in one
        // hand. A failed pick still takes a slot, marked invalid with type 0, so card indices keep
        // matching the layout.
        const auto picked = pick_song_candidate(rng, species, candidates, used_birds);
        candidates.push_back({picked.has_value(), picked.value_or(0)});
    }
    answer = common::next_ui_random(rng) % n;
    hint_used.assign(n, false);
    wrong.assign(n, false);
    // This also puts away a hint left showing from the previous turn.
    phase = SongPhase::Turn;
    selected = false;
    song_played = false;
    song_lit = false;
    player = new_player;
    round = new_round;
    // Easy starts at 6 and hard at 4 + 6 = 10. With three cards, three hints and two wrong picks
    // cost 5 and leave 1; with five cards, five hints and four wrong picks cost 9 and also leave
    // 1.
    max_score = 4u * difficulty + 6u;
}

// Takes one point the first time a card is flagged. Repeating the same hint or the same wrong card
// is free, an index past the end is ignored, and the value does not fall below 1. Hints and wrong
// picks have separate flags, so one card can cost two points.
void NameThatSong::cost_point(std::vector<bool>& flags, std::size_t card) {
    if (card >= flags.size() || flags[card]) return;
    flags[card] = true;
    max_score = max_score > 1 ? max_score - 1 : 1;
}

// Handles one press according to the phase. The result is always an empty action, since the quiz
// changes only its own state and plays its own sounds.
PdaAction NameThatSong::press(std::int32_t x, std::int32_t y, PdaContext& ctx) {
    switch (phase) {
    case SongPhase::Setup:
        // None of the setup buttons reaches left of 160. The bounds below repeat the button
        // rectangles used by hover, for example 160 + 110 - 1 = 269, so a moved button must be
        // changed in both places.
        if (x < 160) break;
        if (x <= 269 && within(x, y, 160, 269, 200, 249)) {
            players = 1;
            ctx.play(snd::ONE_PLAYER);
        } else if (x <= 269 && within(x, y, 160, 269, 268, 317)) {
            players = 2;
            ctx.play(snd::TWO_PLAYERS);
        } else if (within(x, y, 374, 483, 200, 249)) {
            difficulty = 0;
            ctx.play(snd::EASY);
        } else if (within(x, y, 374, 483, 268, 317)) {
            difficulty = 1;
            ctx.play(snd::HARD);
        } else if (inside(PLAY, x, y)) {
            ctx.play(snd::PLAY);
            const auto species = collect_species_entries(ctx);
            // Scores and used birds are cleared before the first deal, because start_round already
            // consults used_birds. The number of players and the difficulty stay as chosen.
            scores = {0, 0};
            used_birds.clear();
            start_round(1, 0, ctx.game.ui_rng, species);
        }
        break;
    case SongPhase::Turn:
    case SongPhase::Hint: {
        if (inside(PLAY_SONG, x, y)) {
            // With no valid bird in the answer slot no song is played, but the turn still moves on
            // to the choosing state.
            if (answer < candidates.size() && candidates[answer].valid)
                ctx.play(SONG_SOUND_BASE + candidates[answer].object_type);
            song_played = true;
            song_lit = true;
            // Playing the song again removes the highlight from an earlier wrong pick.
            selected = false;
            break;
        }
        const auto cards = card_layouts(difficulty);
        const std::size_t n = std::min(card_count(), cards.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (!inside(cards[i].hint, x, y)) continue;
            ctx.play(snd::HINT);
            if (i < candidates.size()) {
                // Asking again for a hint already paid for shows it without a further charge. The
                // Hint phase then lasts until the next deal, and another card's hint just replaces
                // this one.
                cost_point(hint_used, i);
                phase = SongPhase::Hint;
                hint_index = i;
            }
            return PdaAction::nothing();
        }
        for (std::size_t u = 0; u < n; ++u) {
            if (!inside({cards[u].picture_x, cards[u].picture_y, CARD_W, CARD_H}, x, y) || u >= candidates.size())
                continue;
            const auto species = collect_species_entries(ctx);
            song_lit = false;
            // The highlight survives only a wrong pick, since start_round clears it again after a
            // right one.
            selected = true;
            selected_index = u;
            if (u == answer) {
                // The bird must be recorded and the score added before start_round, which replaces
                // the candidates, the player and max_score.
                if (candidates[u].valid) used_birds.push_back(candidates[u].object_type);
                scores[player] += max_score;
                bool over = false;
                // With two players, player 0 in round 3 is followed by player 1 in round 3, and
                // player 1 by player 0 in round 4. With one player this test fails each time, so
                // the round advances after each right answer.
                if (player + 1u < players) {
                    // The next deal reuses the species list collected for this press and advances
                    // the shared ui_rng.
                    start_round(round, static_cast<std::uint8_t>(player + 1), ctx.game.ui_rng, species);
                } else if (round + 1 > SONG_ROUNDS) {
                    phase = SongPhase::GameOver;
                    over = true;
                } else {
                    start_round(round + 1, 0, ctx.game.ui_rng, species);
                }
                ctx.play(pda_sound::RIGHT);
                if (over) ctx.play(snd::GAME_OVER);
            } else {
                // The turn goes on after a wrong pick: the cards and the song stay, and only the
                // value of the turn drops.
                cost_point(wrong, u);
                ctx.play(pda_sound::WRONG);
            }
            break;
        }
        break;
    }
    case SongPhase::GameOver:
        if (inside(PLAY_AGAIN, x, y)) {
            ctx.play(snd::PLAY_AGAIN);
            *this = open();
        }
        break;
    }
    return PdaAction::nothing();
}

// Meaningful only for two players, and draw calls it only then. The tie is handled first, so the
// comparison below has a clear winner.
std::string NameThatSong::winner_text() const {
    if (scores[0] == scores[1]) return "You tied!";
    return scores[0] > scores[1] ? "Congratulations Player 1--|you won!" : "Congratulations Player 2--|you won!";
}

// Backgrounds are drawn first and text and marks after them, so the order of calls within a phase
// decides what ends up on top.
void NameThatSong::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    using ui8::ALIGN_CENTRE;
    switch (phase) {
    case SongPhase::Setup:
        draw_bitmap(frame, ctx, 321, 69, 59);
        draw_box(frame, ctx, {69, 89, 502, 50}, "Name That Song", 3, VALUE, ALIGN_CENTRE);
        draw_box(frame, ctx, {132, 167, 187, 32}, "Number of players:  ", 4, LABEL);
        draw_box(frame, ctx, {280, 167, 39, 32}, fmt::format("{}", players), 4, VALUE);
        draw_box(frame, ctx, {336, 167, 133, 82}, "Difficulty Selected:", 4, LABEL);
        draw_box(frame, ctx, {481, 167, 90, 32}, difficulty == 0 ? "Easy" : "Hard", 4, VALUE);
        if (players == 1) draw_bitmap(frame, ctx, 350, 160, 200);
        if (players == 2) draw_bitmap(frame, ctx, 351, 160, 268);
        draw_bitmap(frame, ctx, difficulty == 0 ? 352 : 353, 374, difficulty == 0 ? 200 : 268);
        draw_box(frame, ctx, PLAY, "Play", 4, VALUE, ALIGN_CENTRE, ALIGN_CENTRE);
        break;
    case SongPhase::Turn:
    case SongPhase::Hint: {
        draw_bitmap(frame, ctx, 330, 69, 59);
        draw_bitmap(frame, ctx, difficulty == 0 ? 322 : 323, 69, 59);
        draw_bitmap(frame, ctx, 324, 69, 353);
        draw_box(frame, ctx, {106, 138, 70, 16}, "Round", 4, LABEL);
        draw_box(frame, ctx, {163, 138, 43, 16}, fmt::format("{}", round), 4, VALUE);
        draw_box(frame, ctx, {106, 159, 163, 10}, "Max Score This Round:", 4, LABEL, ui8::ALIGN_START,
                 ui8::ALIGN_START, true);
        // Shows the live value, so the number drops as soon as a hint or a wrong pick costs a
        // point.
        draw_box(frame, ctx, {167, 179, 102, 20}, fmt::format("{}", max_score), 4, VALUE);
        if (players >= 1) {
            draw_box(frame, ctx, {404, 138, 137, 16}, "Player 1 Score:", 4, player == 0 ? CURRENT_PLAYER : LABEL);
            draw_box(frame, ctx, {523, 138, 46, 16}, fmt::format("{}", scores[0]), 4, VALUE);
        }
        if (players == 2) {
            draw_box(frame, ctx, {404, 159, 134, 10}, "Player 2 Score:", 4, player == 1 ? CURRENT_PLAYER : LABEL);
            draw_box(frame, ctx, {523, 159, 46, 10}, fmt::format("{}", scores[1]), 4, VALUE);
        }
        draw_box(frame, ctx, {69, 210, 502, 39}, song_played ? "Select a Bird" : "Play Song", 4, 147, ALIGN_CENTRE);
        if (song_lit) draw_bitmap(frame, ctx, 356, 257, 125);
        if (!song_played) draw_bitmap(frame, ctx, 326, 311, 199);
        const auto cards = card_layouts(difficulty);
        // The smallest of the three counts is used, so neither the layouts nor the candidates can
        // be indexed past their end.
        const std::size_t n = std::min({card_count(), candidates.size(), cards.size()});
        const bool hint_shown = phase == SongPhase::Hint;
        for (std::size_t i = 0; i < n; ++i) {
            const CardLayout& card = cards[i];
            // An invalid slot shows no picture or name, though its hint button is still drawn.
            // Picture, song and hint ids are each a base plus the object type, so the same type
            // links all three.
            if (candidates[i].valid) {
                const ObjectType type = candidates[i].object_type;
                draw_bitmap(frame, ctx, BIRD_CARD_BASE + type, card.picture_x, card.picture_y);
                const auto* record = ctx.catalog().object_type(type);
                draw_box(frame, ctx, card.name, record ? record->name : std::string(), 1, 148, ALIGN_CENTRE,
                         ALIGN_CENTRE, true);
            }
            // Drawn at the same position as the picture and after it, so that the highlight covers
            // it.
            if (selected && selected_index == i) draw_bitmap(frame, ctx, 355, card.picture_x, card.picture_y);
            if (song_played) draw_bitmap(frame, ctx, 327, card.mark_x, card.mark_y);
            if (hint_shown && hint_index == i) draw_bitmap(frame, ctx, 325, card.hint.x, card.hint.y);
            // While a hint is shown, its button gets 241 and the others 214; otherwise each button
            // uses 212.
            const std::uint8_t colour = hint_shown ? (hint_index == i ? 241 : 214) : 212;
            draw_box(frame, ctx, card.hint, "Hint", 0, colour, ALIGN_CENTRE, ALIGN_CENTRE);
        }
        if (hint_shown && hint_index < candidates.size() && candidates[hint_index].valid) {
            draw_box(frame, ctx, {169, 364, 28, 18}, "Hint:", 0, 214);
            const auto bytes = ctx.data().resource(vale_formats::ResourceType::CallText,
                                                   SONG_HINT_BASE + candidates[hint_index].object_type);
            // If the hint text is absent or cannot be parsed, only the label appears and the turn
            // can go on.
            if (bytes) {
                if (auto hint = vale_formats::CallText::parse_bytes(*bytes))
                    draw_box(frame, ctx, {199, 362, 251, 48}, hint->text, 1, LABEL, ui8::ALIGN_START,
                             ui8::ALIGN_START, true, -3);
            }
        }
        break;
    }
    case SongPhase::GameOver:
        draw_bitmap(frame, ctx, 328, 69, 59);
        draw_box(frame, ctx, {69, 99, 502, 40}, "Game Over", 3, VALUE, ALIGN_CENTRE);
        // The limit of 2 matches the two score slots, whatever players holds.
        for (std::uint8_t p = 0; p < players && p < 2; ++p) {
            const std::int32_t y = p == 0 ? 215 : 244, h = p == 0 ? 44 : 55;
            draw_box(frame, ctx, {69, y, 438, h}, fmt::format("Player {} Score:", p + 1), 4, LABEL, ALIGN_CENTRE);
            draw_box(frame, ctx, {347, y, 224, h}, fmt::format("{}", scores[p]), 4, VALUE);
        }
        if (players == 2)
            draw_box(frame, ctx, {69, 144, 462, 35}, winner_text(), 4, CURRENT_PLAYER, ALIGN_CENTRE, ALIGN_CENTRE,
                     true);
        draw_box(frame, ctx, PLAY_AGAIN, "Play Again", 4, VALUE, ALIGN_CENTRE, ALIGN_CENTRE);
        break;
    }
}

// Only the setup options have tooltips. Their ids, 720 to 723, stay clear of the tab tooltips,
// which use 700 to 706.
std::optional<PdaTooltip> NameThatSong::hover(std::int32_t x, std::int32_t y) const {
    if (phase != SongPhase::Setup || x < 160) return std::nullopt;
    struct Option {
        Rect rect;
        const char* label;
        std::uint32_t id;
    };
    constexpr Option OPTIONS[] = {{ONE_PLAYER, "One Player", 720},
                                  {TWO_PLAYERS, "Two Players", 721},
                                  {EASY, "Easy", 722},
                                  {HARD, "Hard", 723}};
    for (const auto& o : OPTIONS)
        if (inside(o.rect, x, y)) return PdaTooltip{o.label, o.rect, o.id, false};
    return std::nullopt;
}

}  // namespace vale_game::pda
