#pragma once
// What every page of the in-game computer works with: the context it is given
// (the game context with the fonts and the sound player beside it), the one
// door through which its requests reach the simulation, the page coordinates,
// the drawing shorthands, the tooltip record the pages answer, and
// `SpeciesEntry`, the per-species snapshot several pages build from the
// simulation's queries.
//
// All page geometry is in the coordinates of a 640 × 480 page centred in the
// frame; a rectangle's ends are inclusive where a page tests a press.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/common/context.hpp"
#include "vale_game/sound/sound_player.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_game/ui8/tooltip.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"
#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/types.hpp"

namespace vale_game::pda {

inline constexpr std::string_view LOG_TARGET = "vale_game::pda";

using vale_render::FrameBuffer;
using vale_render::Rect;
using vale_sim::ObjectType;

// The computer's pages read and write the game context, draw with the bitmap
// fonts and make noise with the sound player; the three travel together.
struct PdaContext {
    common::GameContext& game;
    const ui8::BitmapFonts& fonts;
    sound::SoundPlayer& sound;

    const vale_sim::Catalog& catalog() const { return game.simulation.catalog(); }
    const vale_sim::World& world() const { return game.simulation.world(); }
    const game_data::GameData& data() const { return *game.data; }
    void play(std::uint32_t id) const { sound.play_sound(id); }
    // The interface generator's next value, 0..32767.
    std::uint32_t next_random() const;
};

// Every request of the computer to the simulation goes through here, into the
// park view's request dispatch, which also plays the sounds the events call for.
std::vector<vale_sim::GameEvent> pda_dispatch(PdaContext& ctx, vale_sim::Command command);

inline constexpr std::int32_t PAGE_WIDTH = 640, PAGE_HEIGHT = 480;

// Where the page's origin lies in a frame of the logical size: centred, never
// at a negative offset.
struct PageOffset {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
PageOffset page_offset(std::uint32_t width, std::uint32_t height);
PageOffset page_offset(const common::GameContext& game);

// A point inside the rectangle, its far edges excluded.
bool inside(Rect r, std::int32_t x, std::int32_t y);
// A point in x0..x1 and y0..y1, both ends included.
bool within(std::int32_t x, std::int32_t y, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1);

// What a page answers for the pointer hovering over it; the anchor is in page
// coordinates until the computer hands it back to the shell.
struct PdaTooltip {
    std::string text;
    Rect anchor;
    std::uint32_t id = 0;
    bool above = false;
    friend bool operator==(const PdaTooltip& a, const PdaTooltip& b) {
        return a.text == b.text && a.anchor.x == b.anchor.x && a.anchor.y == b.anchor.y &&
               a.anchor.width == b.anchor.width && a.anchor.height == b.anchor.height && a.id == b.id &&
               a.above == b.above;
    }
};
// The shell's record for it.
ui8::Tooltip to_tooltip(const PdaTooltip& tip);

// A bitmap of the game data at its drawing position; a missing one is skipped.
void draw_bitmap(FrameBuffer& frame, const PdaContext& ctx, std::uint32_t id, std::int32_t x, std::int32_t y);
// The bitmap's width and height, zero when it is missing.
std::array<std::int32_t, 2> bitmap_size(const PdaContext& ctx, std::uint32_t id);

// A page text: a rectangle, font, colour, alignments, wrapping and extra line spacing.
void draw_box(FrameBuffer& frame, const PdaContext& ctx, Rect rect, std::string_view text, std::uint8_t font,
              std::uint8_t colour, std::uint8_t h_align = ui8::ALIGN_START, std::uint8_t v_align = ui8::ALIGN_START,
              bool wrap = false, std::int32_t line_spacing = 0);

// The first `count` characters of a UTF-8 text (never a cut character).
std::string first_characters(std::string_view text, std::size_t count);
// Line feeds of the data become the interface's line breaks.
std::string with_line_breaks(std::string_view text);

// ---- What a page's press asks of the computer.

enum class PdaActionKind : std::uint8_t { OpenPage = 0, ShowSpecies = 1, Print = 2, Nothing = 255 };
struct PdaAction {
    PdaActionKind kind = PdaActionKind::Nothing;
    // The page kind to open.
    std::uint8_t page = 0;
    // The species to show in the Field Guide.
    ObjectType object_type = 0;
    // The title the page is exported under.
    std::string title;

    static PdaAction nothing() { return {}; }
    static PdaAction open_page(std::uint8_t kind) { return {PdaActionKind::OpenPage, kind, 0, {}}; }
    static PdaAction show_species(ObjectType type) { return {PdaActionKind::ShowSpecies, 0, type, {}}; }
    static PdaAction print(std::string title) { return {PdaActionKind::Print, 0, 0, std::move(title)}; }
    friend bool operator==(const PdaAction&, const PdaAction&) = default;
};

// Page kinds.
namespace page_kind {
inline constexpr std::uint8_t MENU = 0, IDENTIFY = 1, CHECKLIST = 2, FIELD_GUIDE = 3, EMAIL = 4, BUDGET = 5,
                              PARK_INFO = 6, CHANGE_LOCATION = 7, CENSUS = 8, GRAPHS = 9, NAME_THAT_SONG = 10;
inline constexpr std::uint8_t COUNT = 11;
}  // namespace page_kind

// Sounds of the computer's pages.
namespace pda_sound {
inline constexpr std::uint32_t OPEN_CLOSE = 20022, TAB = 20029, CATEGORY = 20010, RIGHT = 20031, WRONG = 20032,
                               ANSWER = 20033, LINK = 20034, NEXT_SPECIES = 20035, TRY_AGAIN = 20038,
                               BUSY_AREA = 20067, GUIDE_ROW = 20040, GUIDE_STEP = 20041, MAIL_OPEN = 20042,
                               MAIL_YES = 20043, MAIL_NO = 20044, MAIL_BACK = 20045, MAIL_DELETE = 20046,
                               PARK_INFO_BUTTON = 20047, BACK_TO_PARK_INFO = 20051, GRAPH_CHOSEN = 20053,
                               GRAPH_SPAN = 20054, REFUSED = 20065, CLIMATE_PICKED = 20073;
inline constexpr std::uint32_t SPOKEN_MAIL_BASE = 16000;
}  // namespace pda_sound

// ---- The six category tabs at the foot of the Identify and Field Guide pages.

// The tab under a point, if any.
std::optional<std::uint8_t> category_tab_at(std::int32_t x, std::int32_t y);
// Byte i of `marks` odd marks tab i.
void draw_category_tabs(FrameBuffer& frame, const PdaContext& ctx, std::int64_t category, std::uint64_t marks);
std::optional<PdaTooltip> category_tab_tooltip(std::int32_t x, std::int32_t y);

// ---- Species snapshot.

inline constexpr std::uint8_t CATEGORY_PEOPLE = 3;
inline constexpr std::uint8_t CATEGORY_BIRDS = 5;
// The object category of each of the computer's six species categories.
inline constexpr std::array<std::uint8_t, 6> IDENTIFY_CATEGORIES = {0, 1, 2, 4, 5, 6};
inline constexpr std::array<std::string_view, 6> CATEGORY_NAMES = {
    "Trees", "Shrubs", "Grasses and Flowers", "Mammals", "Birds", "Reptiles and Amphibians"};
// The computer's category of an object category; none for people stuff and
// unknown categories.
std::optional<std::uint8_t> pda_category(std::uint8_t object_category);

inline constexpr std::uint32_t SONG_SOUND_BASE = sound::BIRD_SONG_BASE;

struct SpeciesEntry {
    std::string name;
    // Newest population sample; 0 means no recorded presence.
    std::uint32_t history = 0;
    std::uint32_t population = 0;
    float tally_total = 0;
    float tally_bitten = 0;
    float tally_starved = 0;
    ObjectType object_type = 0;
    bool available = false;
    bool identified = false;
    bool has_song = false;
    std::uint8_t category = 0;
    std::uint8_t max_health = 0;
};

// One entry per object type of the catalogue, in type order (entry k is type
// k + 1), taken at the moment of the call.
std::vector<SpeciesEntry> collect_species_entries(const PdaContext& ctx);

// A draw without replacement over the numbers 1..n with the interface
// generator: a first draw, then after each number taken out (the last number
// takes its place) a draw among those left while any are left. It stops at the
// first number `accept` takes, which it answers, or when none is left.
template <class Accept>
std::optional<std::uint32_t> draw_until(std::uint32_t& rng, std::uint32_t n, Accept&& accept);

}  // namespace vale_game::pda

#include "vale_game/common/services.hpp"

namespace vale_game::pda {

template <class Accept>
std::optional<std::uint32_t> draw_until(std::uint32_t& rng, std::uint32_t n, Accept&& accept) {
    if (n == 0) return std::nullopt;
    std::vector<std::uint32_t> left(n);
    for (std::uint32_t k = 0; k < n; ++k) left[k] = k + 1;
    std::size_t d = common::next_ui_random(rng) % n;
    while (true) {
        const std::uint32_t taken = left[d];
        left[d] = left.back();
        left.pop_back();
        if (!left.empty()) d = common::next_ui_random(rng) % left.size();
        if (accept(taken)) return taken;
        if (left.empty()) return std::nullopt;
    }
}

}  // namespace vale_game::pda
