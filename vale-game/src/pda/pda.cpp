/*
 * Runs the PDA screen: a frame, a strip of tabs and one open page held as a variant. Pointer
 * positions arrive in frame coordinates and are shifted by page_offset into page coordinates
 * before the tabs or the current page see them. A page answers a press with a PdaAction, which
 * apply_action carries out by replacing the page, while closing and printing are reported to the
 * caller through PdaPress. leave_page has to run before a page is replaced. The open page's kind
 * is also kept in ctx.game.pda_page, so a later Pda::open starts on it again.
 */
#include "vale_game/pda/pda.hpp"

#include <fmt/format.h>

#include "common/overloaded.hpp"
#include "vale_sim/catalog.hpp"

namespace vale_game::pda {

namespace {

constexpr std::uint32_t BODY_BITMAP = 300, MENU_BITMAP = 314;
// The tab drawn selected for each page kind 1..10: pages reached from Park
// Information keep its tab lit.
constexpr std::array<std::uint8_t, 10> TAB_OF_PAGE = {0, 1, 2, 3, 4, 5, 5, 5, 5, 6};
// The selected tabs are drawn at individual x positions, so these are stored rather than computed
// from TAB_STEP.
struct TabBitmap {
    std::uint32_t bitmap;
    std::int32_t x;
};
constexpr std::array<TabBitmap, 7> SELECTED_TABS = {
    {{337, 77}, {339, 152}, {338, 224}, {340, 301}, {343, 381}, {341, 450}, {342, 517}}};
// Seven tabs of 71 pixels starting at 69 end at 69 + 7 * 71 - 1 = 565, which is TAB_RIGHT;
// changing one of these values means changing the others.
constexpr std::int32_t TAB_LEFT = 69, TAB_RIGHT = 565, TAB_STEP = 71, TAB_TOP = 30, TAB_BOTTOM = 56, SELECTED_TAB_Y = 33;
constexpr std::uint32_t TAB_TOOLTIP_ID = 700;

bool in_frame(std::int32_t x, std::int32_t y) {
    return x >= FRAME_LEFT && x <= FRAME_RIGHT && y >= FRAME_TOP && y <= FRAME_BOTTOM;
}

// Both edges are inclusive. The largest x gives (565 - 69) / 71 = 6, so a returned index fits the
// seven-entry tab tables without a further check.
std::optional<std::size_t> tab_at(std::int32_t x, std::int32_t y) {
    if (y < TAB_TOP || y > TAB_BOTTOM || x < TAB_LEFT || x > TAB_RIGHT) return std::nullopt;
    return static_cast<std::size_t>((x - TAB_LEFT) / TAB_STEP);
}

}  // namespace

// An out-of-range kind becomes the menu before it is stored, so the remembered page is one that
// can be opened. Callers that need the kind actually opened should read it back with kind().
PdaPage PdaPage::open(std::uint8_t kind, PdaContext& ctx) {
    if (kind >= page_kind::COUNT) kind = page_kind::MENU;
    ctx.game.pda_page = kind;
    switch (kind) {
    case page_kind::IDENTIFY: return {IdentifyPage::open(ctx)};
    case page_kind::CHECKLIST: return {ChecklistPage::open(ctx)};
    case page_kind::FIELD_GUIDE: return {FieldGuidePage::open(ctx)};
    case page_kind::EMAIL: return {EmailPage::open(ctx)};
    case page_kind::BUDGET: return {BudgetPage::open(ctx)};
    case page_kind::PARK_INFO: return {ParkInfoPage::open(ctx)};
    case page_kind::CHANGE_LOCATION: return {ChangeLocationPage::open(ctx)};
    case page_kind::CENSUS: return {CensusPage::open(ctx)};
    case page_kind::GRAPHS: return {GraphsPage::open(ctx)};
    case page_kind::NAME_THAT_SONG: return {NameThatSong::open()};
    default: return {MenuPage{}};
    }
}

Pda Pda::open(PdaContext& ctx) {
    // The remembered kind picks the page, and last_step starts at the current step so that the
    // first update does not count as a step change. The 0 for selected is a placeholder until the
    // page can report its kind.
    Pda pda{PdaPage::open(ctx.game.pda_page, ctx), ctx.world().park.calendar.step % 48, 0};
    pda.selected = pda.page.kind();
    return pda;
}

void draw_pda_menu_page(FrameBuffer& frame, const PdaContext& ctx) {
    draw_bitmap(frame, ctx, MENU_BITMAP, 69, 59);
    draw_box(frame, ctx, {69, 59, 502, 399},
             fmt::format(" Welcome, {}.| | Select a menu function.", ctx.game.park_ranger_name()), 3, 255,
             ui8::ALIGN_CENTRE, ui8::ALIGN_CENTRE, true);
}

void Pda::draw(FrameBuffer& frame, const PdaContext& ctx) const {
    draw_bitmap(frame, ctx, BODY_BITMAP, 32, 2);
    // selected is a page kind, not a tab index. Kind 8, for example, reads TAB_OF_PAGE[7] = 5 and
    // lights the sixth tab. A kind outside 1 to 10 lights no tab, and the test also keeps the
    // subtraction within the array.
    if (selected >= 1 && selected <= 10) {
        const TabBitmap& tab = SELECTED_TABS[TAB_OF_PAGE[selected - 1]];
        draw_bitmap(frame, ctx, tab.bitmap, tab.x, SELECTED_TAB_Y);
    }
    std::visit(Overloaded{[&](const MenuPage&) { draw_pda_menu_page(frame, ctx); },
                          [&](const auto& page) { page.draw(frame, ctx); }},
               page.state);
}

// The order of tests matters: outside the frame closes the PDA, then the tabs get the press, and
// only then the page. Closed and Print are left to the caller; other results are handled here.
PdaPress Pda::press(std::int32_t fx, std::int32_t fy, PdaContext& ctx) {
    const PageOffset o = page_offset(ctx.game);
    const std::int32_t x = fx - o.x, y = fy - o.y;
    if (!in_frame(x, y)) {
        leave_page(ctx);
        ctx.play(pda_sound::OPEN_CLOSE);
        return {PdaPressCode::Closed, {}};
    }
    if (const auto tab = tab_at(x, y)) {
        const std::uint8_t k = PDA_TAB_PAGES[*tab];
        // Pressing the tab of the page already open does nothing. A page that only borrows a tab
        // has a different kind, so pressing that lit tab still opens the tab's own page.
        if (k != selected) {
            ctx.play(pda_sound::TAB);
            ctx.game.hide_tooltip = true;
            // This acts on the old page's state, so it must come before the assignment to page.
            leave_page(ctx);
            selected = k;
            page = PdaPage::open(k, ctx);
        }
        return {};
    }
    // The lambdas with a named page type win over the generic one, so the menu and budget pages
    // need no press method. The action is applied after the visit has returned, because replacing
    // the variant sooner would destroy the page whose press is still running.
    const PdaAction action = std::visit(
        Overloaded{[&](MenuPage&) { return PdaAction::nothing(); }, [&](BudgetPage&) { return PdaAction::nothing(); },
                   [&](auto& p) { return p.press(x, y, ctx); }},
        page.state);
    if (action.kind == PdaActionKind::Print) return {PdaPressCode::Print, action.title};
    apply_action(action, ctx);
    return {};
}

// Only the identify page can produce an action here; the others just end list presses or run their
// own release. There is no frame test, so a press that began on the page also ends when the
// pointer is let go outside it.
void Pda::release(std::int32_t fx, std::int32_t fy, PdaContext& ctx) {
    const PageOffset o = page_offset(ctx.game);
    const std::int32_t x = fx - o.x, y = fy - o.y;
    PdaAction action;
    if (auto* identify = std::get_if<IdentifyPage>(&page.state)) action = identify->release(x, y, ctx);
    else if (auto* checklist = std::get_if<ChecklistPage>(&page.state))
        for (auto& l : checklist->lists) l.end_press();
    else if (auto* census = std::get_if<CensusPage>(&page.state))
        for (auto& l : census->lists) l.end_press();
    else if (auto* email = std::get_if<EmailPage>(&page.state)) email->release(ctx);
    else if (auto* graphs = std::get_if<GraphsPage>(&page.state)) graphs->release(ctx);
    if (action.kind != PdaActionKind::Print) apply_action(action, ctx);
}

// Only the vertical position matters to the lists. The identify list follows the drag only while a
// guess is being made, and the graphs page has a list only while its chooser is open.
void Pda::drag(std::int32_t fy, PdaContext& ctx) {
    const std::int32_t y = fy - page_offset(ctx.game).y;
    if (auto* identify = std::get_if<IdentifyPage>(&page.state)) {
        if (identify->result == IdentifyResult::Guessing) identify->list.drag(y);
    } else if (auto* checklist = std::get_if<ChecklistPage>(&page.state)) {
        for (auto& l : checklist->lists) l.drag(y);
    } else if (auto* census = std::get_if<CensusPage>(&page.state)) {
        for (auto& l : census->lists) l.drag(y);
    } else if (auto* email = std::get_if<EmailPage>(&page.state)) {
        email->list.drag(y);
    } else if (auto* graphs = std::get_if<GraphsPage>(&page.state)) {
        if (graphs->chooser) graphs->chooser->list.drag(y);
    }
}

void Pda::scroll(std::int32_t fx, std::int32_t fy, std::int32_t rows, PdaContext& ctx) {
    const PageOffset o = page_offset(ctx.game);
    const std::int32_t x = fx - o.x, y = fy - o.y;
    if (!in_frame(x, y)) return;
    // On pages with two lists, only a list under the pointer scrolls. Pages with a single list
    // scroll it from anywhere in the frame.
    auto scroll_holding = [&](std::array<ScrollList, 2>& lists) {
        for (auto& l : lists)
            if (inside({l.x, l.y, l.width, l.height}, x, y)) l.scroll(rows);
    };
    if (auto* identify = std::get_if<IdentifyPage>(&page.state)) {
        if (identify->result == IdentifyResult::Guessing) identify->list.scroll(rows);
    } else if (auto* email = std::get_if<EmailPage>(&page.state)) {
        if (!email->open_mail) email->list.scroll(rows);
    } else if (auto* graphs = std::get_if<GraphsPage>(&page.state)) {
        if (graphs->chooser) graphs->chooser->list.scroll(rows);
    } else if (auto* checklist = std::get_if<ChecklistPage>(&page.state)) {
        scroll_holding(checklist->lists);
    } else if (auto* census = std::get_if<CensusPage>(&page.state)) {
        scroll_holding(census->lists);
    }
}

// Drops a press in progress without running a page's release, so no action follows from it. The
// identify page must also forget its pressed answer, or that would outlive the cancelled press.
void Pda::cancel_drag() {
    if (auto* identify = std::get_if<IdentifyPage>(&page.state)) {
        identify->list.end_press();
        identify->answer_pressed = false;
    } else if (auto* checklist = std::get_if<ChecklistPage>(&page.state)) {
        for (auto& l : checklist->lists) l.end_press();
    } else if (auto* census = std::get_if<CensusPage>(&page.state)) {
        for (auto& l : census->lists) l.end_press();
    } else if (auto* email = std::get_if<EmailPage>(&page.state)) {
        email->list.end_press();
    } else if (auto* graphs = std::get_if<GraphsPage>(&page.state)) {
        if (graphs->chooser) graphs->chooser->list.end_press();
    }
}

void Pda::update(PdaContext& ctx) {
    // The step is compared for inequality, so the wrap from 47 to 0 counts as a change like any
    // other. Graphs are rebuilt once per change rather than on each call, and not while the
    // chooser is open.
    const std::uint32_t s = ctx.world().park.calendar.step % 48;
    auto* graphs = std::get_if<GraphsPage>(&page.state);
    if (s != last_step && graphs && !graphs->chooser) graphs->rebuild(ctx);
    last_step = s;
    // List repeat runs on game time in milliseconds, independently of the calendar step, so it is
    // called on every update.
    const std::uint64_t now = ctx.game.time_ms;
    if (auto* identify = std::get_if<IdentifyPage>(&page.state)) identify->list.repeat(now);
    else if (auto* checklist = std::get_if<ChecklistPage>(&page.state))
        for (auto& l : checklist->lists) l.repeat(now);
    else if (auto* census = std::get_if<CensusPage>(&page.state))
        for (auto& l : census->lists) l.repeat(now);
    else if (auto* email = std::get_if<EmailPage>(&page.state)) email->list.repeat(now);
    else if (graphs && graphs->chooser) graphs->chooser->list.repeat(now);
}

// Takes page coordinates and returns an anchor in the same space. Tabs are tested first. Tab index
// 2 gives an anchor at x = 69 + 2 * 71 = 211, 71 wide and 56 - 30 + 1 = 27 high, with id 702.
std::optional<PdaTooltip> Pda::page_tooltip(std::int32_t x, std::int32_t y) const {
    if (const auto tab = tab_at(x, y))
        return PdaTooltip{std::string(PDA_TAB_NAMES[*tab]),
                          {TAB_LEFT + TAB_STEP * static_cast<std::int32_t>(*tab), TAB_TOP, TAB_STEP, TAB_BOTTOM - TAB_TOP + 1},
                          TAB_TOOLTIP_ID + static_cast<std::uint32_t>(*tab),
                          false};
    // Page types not named here fall to the generic lambda and have no tooltip. A new page with a
    // hover method needs its own line, or that method is never called from here.
    return std::visit(Overloaded{[&](const IdentifyPage& p) { return p.hover(x, y); },
                                 [&](const ChecklistPage& p) { return p.hover(x, y); },
                                 [&](const CensusPage& p) { return p.hover(x, y); },
                                 [&](const GraphsPage& p) { return p.hover(x, y); },
                                 [&](const ChangeLocationPage& p) { return p.hover(x, y); },
                                 [&](const FieldGuidePage& p) { return p.hover(x, y); },
                                 [&](const NameThatSong& p) { return p.hover(x, y); },
                                 [&](const auto&) { return std::optional<PdaTooltip>{}; }},
                      page.state);
}

std::optional<ui8::Tooltip> Pda::hover_tooltip(std::int32_t fx, std::int32_t fy, const PdaContext& ctx) const {
    const PageOffset o = page_offset(ctx.game);
    auto tip = page_tooltip(fx - o.x, fy - o.y);
    if (!tip) return std::nullopt;
    // The offset subtracted from the pointer is added back, since the caller works in frame
    // coordinates.
    tip->anchor.x += o.x;
    tip->anchor.y += o.y;
    return to_tooltip(*tip);
}

// Mail is the only page with something to finish on leaving. For other pages this does nothing, so
// it can be called before any change.
void Pda::leave_page(PdaContext& ctx) {
    if (auto* email = std::get_if<EmailPage>(&page.state)) email->close_message(ctx);
}

void Pda::apply_action(const PdaAction& action, PdaContext& ctx) {
    switch (action.kind) {
    case PdaActionKind::OpenPage:
        leave_page(ctx);
        selected = action.page;
        page = PdaPage::open(action.page, ctx);
        // PdaPage::open may have fallen back to the menu, so selected is read back from the page
        // that was really opened.
        selected = page.kind();
        break;
    case PdaActionKind::ShowSpecies: {
        leave_page(ctx);
        selected = page_kind::FIELD_GUIDE;
        // The guide is opened directly here, bypassing PdaPage::open, so the remembered page has
        // to be set by hand.
        ctx.game.pda_page = page_kind::FIELD_GUIDE;
        FieldGuidePage guide = FieldGuidePage::open(ctx);
        // The category is set before the species is selected within it. If the type is not in the
        // catalog or its category has no PDA counterpart, the guide still opens, in the state
        // FieldGuidePage::open gave it.
        if (const auto* record = ctx.catalog().object_type(action.object_type)) {
            if (const auto c = pda_category(static_cast<std::uint8_t>(record->category))) {
                guide.set_category(*c, ctx);
                guide.select(action.object_type, ctx);
            }
        }
        page = PdaPage{std::move(guide)};
        break;
    }
    case PdaActionKind::Print:
    case PdaActionKind::Nothing: break;
    }
}

void draw_pda_page(FrameBuffer& frame, const Pda& pda, PdaContext& ctx) {
    auto& g = ctx.game;
    ui8::draw_centred_page(frame, {g.pointer[0], g.pointer[1], g.logical_size[0], g.logical_size[1]},
                           [&](FrameBuffer& page) { pda.draw(page, ctx); });
}

}  // namespace vale_game::pda
