/*
 * Draws the touch menu and the touch HUD afresh from a MenuState on each call and answers with one
 * byte: a command id or a MENU_ code. The state is only read here, so the caller has to carry out
 * the answer, and a switch shows its new face once the caller passes a changed state.
 * show_game_menu stacks a backdrop, a modal window and a scroll area, and game_menu_contents fills
 * the last from park_menu and options_menu. show_touch_hud stands apart, with no backdrop and no
 * hold on the keyboard. Rectangles go to record_widget so that tests can find the controls by
 * name.
 */
#include "vale_game/overlay/game_menu.hpp"

#include <algorithm>
#include <cfloat>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "vale_game/overlay/style.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_platform/overlay.hpp"

namespace vale_game::overlay {

namespace {

using ui8::MenuCommand;
using ui8::command_id;

// These must match the 72 by 38 minimum that on_off_switch asks for, or the switch would miss the
// right edge and its label would sit off centre.
constexpr float SWITCH_WIDTH = 72.0f, SWITCH_HEIGHT = 38.0f;
// Room left in a HUD button's text for a mark drawn with lines.
constexpr const char* MARK_ROOM = "     ";

// Falls back to the toolkit's current font when the overlay font is null, so callers may read
// FontSize from the answer.
ImFont* font_or_default(vale_platform::OverlayFont which) {
    ImFont* f = vale_platform::overlay_font(which);
    return f ? f : ImGui::GetFont();
}

void heading(const char* text) {
    ImGui::PushFont(font_or_default(vale_platform::OverlayFont::Heading));
    ImGui::TextUnformatted(text);
    ImGui::PopFont();
}

// A label at the left and an on/off switch at the right end of the space
// left in the current column (the shared switch row measures the whole
// window, which puts the switch of a left column into the right one). The
// switch is also recorded under the row's label for tests.
void column_switch_row(const char* label, bool& value, bool& changed) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const float text_height = ImGui::GetTextLineHeight();
    // Centres the label on the switch's height: text 20 high starts (38 - 20) / 2 = 9 below the
    // top of the row.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (SWITCH_HEIGHT - text_height) / 2));
    ImGui::TextUnformatted(label);
    const float text_right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    // Right-aligned, but a long label pushes the switch along rather than lying under it. With
    // start.x 100 and 260 available the switch goes to 288; if the label and its spacing end at
    // 300, it goes to 300.
    ImGui::SetCursorScreenPos(ImVec2(std::max(text_right, start.x + avail - SWITCH_WIDTH), start.y));
    // The switch has the same id in every row, so the label is what tells rows apart. Two rows
    // with one label in the same id scope would clash.
    ImGui::PushID(label);
    on_off_switch(value, changed);
    ImGui::PopID();
    // The switch's button is still the last item, because drawing its face through the draw list
    // submits no item.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_widget(label, min.x, min.y, max.x, max.y);
}

// The id is what park_menu answers on a click; the kind only picks the look of the button.
struct MenuItem {
    std::uint8_t id;
    const char* text;
    enum class Kind { Standard, Danger } kind;
};

constexpr MenuItem PARK_ITEMS[] = {
    {command_id(MenuCommand::Save), "Save Park...", MenuItem::Kind::Standard},
    {command_id(MenuCommand::Open), "Load Park...", MenuItem::Kind::Standard},
    {command_id(MenuCommand::New), "New Park", MenuItem::Kind::Standard},
    {command_id(MenuCommand::Print), "Save Screenshot (PNG)", MenuItem::Kind::Standard},
    {command_id(MenuCommand::PrintCertificate), "Export Elk Certificate", MenuItem::Kind::Standard},
    {command_id(MenuCommand::Exit), "Exit Verdale", MenuItem::Kind::Danger},
};

struct DisasterItem {
    std::uint8_t id;
    const char* text;
};
constexpr DisasterItem DISASTER_ITEMS[] = {
    {command_id(MenuCommand::Fire), "Fire"},
    {command_id(MenuCommand::Kudzu), "Kudzu"},
    {command_id(MenuCommand::GarbageDump), "Garbage Dump"},
    {command_id(MenuCommand::AlienInvasion), "Aliens"},
};

// A HUD button whose text begins with a mark drawn with lines.
bool marked_hud_button(const std::string& text, const std::string& record_as, bool caption,
                       void (*mark)(ImDrawList&, float, float, float, std::uint32_t)) {
    const std::string label = MARK_ROOM + text;
    const bool hit = hud_button(label, 84.0f, caption);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImFont* font = font_or_default(vale_platform::OverlayFont::HudBold);
    // look_button cuts the text at "##" before drawing, so the same cut is made here to measure
    // what is really shown.
    const std::string shown = label.substr(0, label.find("##"));
    const float full = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, shown.c_str()).x;
    const float room = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, MARK_ROOM).x;
    // Repeats the centring that look_button does, to find where the leading spaces begin. A button
    // from x 10, 100 wide, with text 60 wide starts its text at 30; if the spaces take 20, the
    // mark is centred at 40 with size 14.
    const float text_left = min.x + ((max.x - min.x) - full) / 2;
    const float size = std::min(room * 0.7f, 14.0f);
    mark(*ImGui::GetWindowDrawList(), text_left + room / 2, (min.y + max.y) / 2, size,
         to_u32(caption ? WHITE : OVERLAY_TEXT));
    // hud_button has already recorded the spaced text; this adds a record under the name the
    // caller chose.
    record_widget(record_as, min.x, min.y, max.x, max.y);
    return hit;
}

}  // namespace

void draw_menu_mark(ImDrawList& list, float x, float y, float size, std::uint32_t colour) {
    const float half = size / 2, thickness = std::max(1.5f, size / 7);
    for (int i = -1; i <= 1; ++i) {
        const float line_y = y + static_cast<float>(i) * size * 0.35f;
        list.AddLine(ImVec2(x - half, line_y), ImVec2(x + half, line_y), colour, thickness);
    }
}

void draw_close_mark(ImDrawList& list, float x, float y, float size, std::uint32_t colour) {
    const float half = size / 2, thickness = std::max(1.5f, size / 7);
    list.AddLine(ImVec2(x - half, y - half), ImVec2(x + half, y + half), colour, thickness);
    list.AddLine(ImVec2(x - half, y + half), ImVec2(x + half, y - half), colour, thickness);
}

// Answers on the first hit, so the buttons after it are not submitted in that frame. They are back
// on the next one.
std::uint8_t park_menu(bool elk) {
    section_label("Park");
    const float width = ImGui::GetContentRegionAvail().x;
    for (const MenuItem& item : PARK_ITEMS) {
        // Without the elk the certificate item is left out altogether, and the items after it move
        // up.
        if (item.id == command_id(MenuCommand::PrintCertificate) && !elk) continue;
        const bool hit = item.kind == MenuItem::Kind::Danger ? overlay_danger_button(item.text, width)
                                                             : overlay_button(item.text, width);
        if (hit) return item.id;
    }
    return MENU_NO_ITEM;
}

std::uint8_t options_menu(const MenuState& state) {
    section_label("Options");
    const float width = ImGui::GetContentRegionAvail().x;
    if (overlay_primary_button("Settings...", width)) return command_id(MenuCommand::Settings);
    struct SwitchItem {
        std::uint8_t id;
        const char* text;
        bool shown;
    };
    // The state holds "off" flags for sound, music and hints, while the rows are worded as "on",
    // so those three are negated: sound_off true shows Sound Effects as OFF. The pause flag is
    // passed as it is.
    const SwitchItem switches[] = {
        {command_id(MenuCommand::PauseSimulation), "Pause Sim", state.paused},
        {command_id(MenuCommand::SoundOff), "Sound Effects", !state.sound_off},
        {command_id(MenuCommand::BackgroundSoundsOff), "Music", !state.background_sounds_off},
        {command_id(MenuCommand::MalloOff), "Mallo Hints", !state.advisor_off},
    };
    for (const SwitchItem& s : switches) {
        // The switch flips only this copy. What leaves the function is the command id, not the new
        // value.
        bool value = s.shown, changed = false;
        column_switch_row(s.text, value, changed);
        if (changed) return s.id;
    }
    if (overlay_button("About Verdale", width)) return command_id(MenuCommand::About);
    return MENU_NO_ITEM;
}

std::uint8_t game_menu_contents(const MenuState& state, float window_width) {
    std::uint8_t result = MENU_RESULT_NONE;
    if (window_width >= GAME_MENU_TWO_COLUMNS) {
        // EndTable may be called only when BeginTable answered true, so it stays inside this
        // block.
        if (ImGui::BeginTable("##game_menu_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
            ImGui::TableNextColumn();
            // park_menu and options_menu say "nothing hit" with MENU_NO_ITEM, while this function
            // says it with MENU_RESULT_NONE. Testing here keeps the one code from leaking out as
            // the other.
            if (const std::uint8_t a = park_menu(state.elk); a != MENU_NO_ITEM) result = a;
            ImGui::TableNextColumn();
            if (const std::uint8_t a = options_menu(state); a != MENU_NO_ITEM) result = a;
            ImGui::EndTable();
        }
    } else {
        if (const std::uint8_t a = park_menu(state.elk); a != MENU_NO_ITEM) result = a;
        ImGui::Separator();
        if (const std::uint8_t a = options_menu(state); a != MENU_NO_ITEM) result = a;
    }

    ImGui::Separator();
    section_label("Disasters");
    // Not negated, unlike the sound rows: the label itself says "Disable", so ON means that
    // disasters are off.
    bool disasters_off = state.disasters_off, changed = false;
    column_switch_row("Disable Random Disasters", disasters_off, changed);
    // Leaves before the disaster buttons are submitted, and takes precedence over a result from
    // the columns above.
    if (changed) return command_id(MenuCommand::NoDisasters);

    // A wrapped row: a button goes to the next line when it would pass the
    // right edge.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    bool first = true;
    for (const DisasterItem& d : DISASTER_ITEMS) {
        // The last item's right edge is that of the previous button. For the first button it would
        // be the switch above, so that one is left to start its own line.
        if (!first && ImGui::GetItemRectMax().x + spacing + DISASTER_BUTTON_WIDTH <= right) ImGui::SameLine();
        first = false;
        if (overlay_button(d.text, DISASTER_BUTTON_WIDTH)) result = d.id;
    }
    return result;
}

std::uint8_t show_game_menu(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, const MenuState& state) {
    ImGui::SetCurrentContext(&ui);
    // Must run on every frame the menu is shown, since this call also keeps the keyboard from the
    // game.
    if (escape_pressed()) return MENU_RESULT_CLOSE;
    // Comes before the window because end_modal_window draws the shadow onto this frame's
    // backdrop. Leaving here is balanced, as no window has been begun yet.
    if (show_backdrop(ui, "touch_game_menu_backdrop")) return MENU_RESULT_CLOSE;
    const OverlayRect safe = safe_area_rect(ui, insets);
    // Leaves 12 points at either side of the safe area, within 300 to 580: a safe width of 400
    // gives 376, 1000 gives 580, and 280 gives 300, which is wider than the safe area.
    const float w = std::min(580.0f, std::max(300.0f, safe.width() - 24.0f));
    const float h = std::max(220.0f, safe.height() - 24.0f);
    std::uint8_t result = MENU_RESULT_NONE;

    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The constraint pins the height that the modal window would fit to its content.
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, h), ImVec2(w, h));
    begin_modal_window("Verdale Menu###touch_game_menu", screen.x / 2, screen.y / 2, 0.5f, 0.5f, w);
    const float top = ImGui::GetCursorPosY();
    const float heading_height = font_or_default(vale_platform::OverlayFont::Heading)->FontSize;
    // Centres the heading on the height of the Resume button beside it, which is at least
    // MIN_TARGET high.
    ImGui::SetCursorPosY(top + std::max(0.0f, (MIN_TARGET - heading_height) / 2));
    heading("Verdale Menu");
    // Goes back up to the top of the row. The offset from the right edge equals the button's
    // minimum width, so the two numbers have to change together.
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMax().x - 104.0f, top));
    if (overlay_primary_button("Resume", 104.0f)) result = MENU_RESULT_CLOSE;
    ImGui::Separator();
    // fitted_scroll_height measures the room still left below the cursor, so it is asked only
    // after the heading row and separator. end_scroll_area runs whatever this answers, as the
    // toolkit wants its child window ended either way.
    if (begin_scroll_area("touch_game_menu_scroll", fitted_scroll_height())) {
        if (const std::uint8_t a = game_menu_contents(state, w); a != MENU_RESULT_NONE) result = a;
    }
    end_scroll_area();
    end_modal_window();
    return result;
}

std::uint8_t show_touch_hud(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, const MenuState& state) {
    ImGui::SetCurrentContext(&ui);
    const OverlayRect safe = safe_area_rect(ui, insets);
    std::uint8_t result = MENU_RESULT_NONE;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // The pivot centres the HUD on the screen's width and hangs it 6 points below the top inset.
    ImGui::SetNextWindowPos(ImVec2(screen.x / 2, safe.min_y + 6.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing;
    // Window padding and border are read when the window begins, so both are pushed before Begin
    // and popped after End.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    if (ImGui::Begin("###touch_hud", nullptr, flags)) {
        apply_overlay_style();
        if (marked_hud_button("Menu##hud_menu", "☰ Menu", false, draw_menu_mark)) result = MENU_RESULT_OPEN;
        if (state.tool_caption) {
            ImGui::SameLine();
            // The toolkit hashes the whole string, caption included, so a new caption makes a new
            // button: a press begun under one caption is no click under another.
            if (marked_hud_button(*state.tool_caption + "##hud_tool", fmt::format("✕ {}", *state.tool_caption), true,
                                  draw_close_mark))
                result = MENU_RESULT_DROP_TOOL;
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    return result;
}

}  // namespace vale_game::overlay
