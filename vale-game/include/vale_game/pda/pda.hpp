#pragma once
// The in-game computer: a 640 × 480 page window over the park view that shows
// one page at a time. The park screen holds a `Pda` while the computer is
// open and routes the pointer to it; the `Pda` draws the body, the seven page
// tabs and the current page, hands presses, releases, drags, the wheel, the
// held arrows and hover tooltips to the page, and carries out the page's
// actions (open another page, show a species in the Field Guide, print).
//
// Positions handed to the `Pda` are frame coordinates; it subtracts the
// page's offset itself and hands tooltip anchors back in frame coordinates.
// The context's `pda_page` outlives the `Pda`, so the computer reopens on the
// page last opened, rebuilt from the current state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "vale_game/pda/common.hpp"
#include "vale_game/pda/graphs.hpp"
#include "vale_game/pda/identify.hpp"
#include "vale_game/pda/info_pages.hpp"
#include "vale_game/pda/list_pages.hpp"
#include "vale_game/pda/song.hpp"
#include "vale_game/ui8/page.hpp"

namespace vale_game::pda {

// The page kind of each of the seven tabs, in tab order.
inline constexpr std::array<std::uint8_t, 7> PDA_TAB_PAGES = {1, 2, 3, 4, 5, 6, 10};
inline constexpr std::array<std::string_view, 7> PDA_TAB_NAMES = {
    "Findo-Species", "Species Checklist", "Field Guide", "Email", "Budget", "Park Information", "Name That Song"};

struct MenuPage {};

// The page's state; the variant's index is the page kind.
using PdaPageState = std::variant<MenuPage, IdentifyPage, ChecklistPage, FieldGuidePage, EmailPage, BudgetPage,
                                  ParkInfoPage, ChangeLocationPage, CensusPage, GraphsPage, NameThatSong>;
static_assert(std::variant_size_v<PdaPageState> == page_kind::COUNT);

struct PdaPage {
    PdaPageState state;

    std::uint8_t kind() const { return static_cast<std::uint8_t>(state.index()); }
    // Records the kind in the context's `pda_page` and builds the page from
    // the current game state; a kind that names no page opens the Menu.
    static PdaPage open(std::uint8_t kind, PdaContext& ctx);
};

enum class PdaPressCode : std::uint8_t { Handled = 0, Closed = 1, Print = 2 };
struct PdaPress {
    PdaPressCode code = PdaPressCode::Handled;
    // For `Print`: the title the page is exported under.
    std::string title;
    friend bool operator==(const PdaPress&, const PdaPress&) = default;
};

// Inclusive ends of the computer's frame; a press outside closes it.
inline constexpr std::int32_t FRAME_LEFT = 32, FRAME_RIGHT = 607, FRAME_TOP = 2, FRAME_BOTTOM = 476;

struct Pda {
    PdaPage page;
    std::uint32_t last_step = 0;
    // The page kind whose tab is drawn selected.
    std::uint8_t selected = 0;

    // The computer as the Computer button opens it, on the page last opened.
    // The caller plays the opening sound.
    static Pda open(PdaContext& ctx);

    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaPress press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    void release(std::int32_t x, std::int32_t y, PdaContext& ctx);
    void drag(std::int32_t y, PdaContext& ctx);
    void scroll(std::int32_t x, std::int32_t y, std::int32_t rows, PdaContext& ctx);
    void cancel_drag();
    void update(PdaContext& ctx);
    std::optional<ui8::Tooltip> hover_tooltip(std::int32_t x, std::int32_t y, const PdaContext& ctx) const;
    // The tooltip in page coordinates, with its id.
    std::optional<PdaTooltip> page_tooltip(std::int32_t x, std::int32_t y) const;
    // Before the page is replaced and before the computer is closed with Esc.
    void leave_page(PdaContext& ctx);
    // Open page and show species are carried out; print and nothing are the caller's.
    void apply_action(const PdaAction& action, PdaContext& ctx);
};

void draw_pda_menu_page(FrameBuffer& frame, const PdaContext& ctx);

// The computer through the page adapter, centred in a frame of any size.
void draw_pda_page(FrameBuffer& frame, const Pda& pda, PdaContext& ctx);

}  // namespace vale_game::pda
