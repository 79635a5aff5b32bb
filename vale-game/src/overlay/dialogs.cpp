/*
 * Draws the overlay's message box, the ranger name dialog and a settings button with Dear ImGui.
 * Each call builds one frame and reports what was activated in it, so the caller calls again every
 * frame and keeps the lasting state, such as NameDialogState. show_ranger_name_dialog puts the
 * backdrop and window round ranger_name_editor, whose text field relies on name_field_callback for
 * its caret and length. The functions that take a context make it current before they do anything
 * else, while the editor works in whichever context and window are current.
 */
#include "vale_game/overlay/dialogs.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "vale_game/overlay/style.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/text_edit.hpp"
#include "vale_platform/overlay.hpp"

namespace vale_game::overlay {

namespace {

using ui8::MessageBoxButton;
using ui8::MessageBoxKind;

// Extra space before the next item, on top of the item spacing.
void add_space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

struct RowButton {
    std::string_view text;
    float width;
    MessageBoxButton answer;
    enum class Look { Primary, Standard, Muted } look;
};

// Lays a row of buttons out from the right end leftwards: the first one at
// the right edge. Answers the activated button's answer, or None.
MessageBoxButton right_to_left_row(std::initializer_list<RowButton> buttons) {
    // Positions are worked out from the right edge. With an edge at 400, a spacing of 8 and three
    // buttons 96 wide, they start at 304, 200 and 96.
    const float top = ImGui::GetCursorPosY();
    float right = ImGui::GetWindowContentRegionMax().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    MessageBoxButton answer = MessageBoxButton::None;
    for (const RowButton& b : buttons) {
        ImGui::SetCursorPos(ImVec2(right - b.width, top));
        bool hit = false;
        switch (b.look) {
            case RowButton::Look::Primary: hit = overlay_primary_button(b.text, b.width); break;
            case RowButton::Look::Standard: hit = overlay_button(b.text, b.width); break;
            case RowButton::Look::Muted: hit = overlay_muted_button(b.text, b.width); break;
        }
        // The loop goes on after a hit so that the rest of the row is still drawn in this frame.
        if (hit) answer = b.answer;
        right -= b.width + spacing;
    }
    // Moving the cursor alone does not enlarge a Dear ImGui window. The empty item submitted below
    // the row makes the content height include it.
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMin().x, top + MIN_TARGET));
    ImGui::Dummy(ImVec2(0, 0));
    return answer;
}

// Keeps the field to the limit in characters (the toolkit counts bytes), and
// puts the caret after the name when the field was given the focus: the
// toolkit would select the whole text, and the first key would replace it.
int name_field_callback(ImGuiInputTextCallbackData* data) {
    // This event comes on every frame while the field is active. The flag is cleared once it has
    // been used, so that the user can move the caret freely afterwards.
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        bool* caret_to_end = static_cast<bool*>(data->UserData);
        if (*caret_to_end) {
            data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
            *caret_to_end = false;
        }
        return 0;
    }
    std::size_t count = char_count(std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)));
    if (count <= RANGER_NAME_LIMIT) return 0;
    // What was just typed or pasted lies before the caret: the characters
    // over the limit are refused there, so a full name keeps its own
    // characters wherever the caret stands.
    int start = data->CursorPos;
    // Steps back one whole UTF-8 character at a time, passing over continuation bytes, so that no
    // character is cut in half. With two characters too many, the two just before the caret go.
    while (count > RANGER_NAME_LIMIT && start > 0) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(data->Buf[start]) & 0xC0) == 0x80) --start;
        --count;
    }
    if (start < data->CursorPos) data->DeleteChars(start, data->CursorPos - start);
    std::string text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    // Too few characters may lie before the caret to get down to the limit. The rest is then cut
    // from the end, using the buffer as it stands after the first deletion.
    if (char_count(text) <= RANGER_NAME_LIMIT) return 0;
    while (char_count(text) > RANGER_NAME_LIMIT) pop_char(text);
    data->DeleteChars(static_cast<int>(text.size()), data->BufTextLen - static_cast<int>(text.size()));
    return 0;
}

}  // namespace

// Shows the box for one frame and returns None until something answers it. While answerable is
// false the buttons are still drawn, but neither they nor Escape give an answer.
MessageBoxButton show_confirm_dialog(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets,
                                     std::string_view text, MessageBoxKind kind, bool answerable, bool* drawn) {
    ImGui::SetCurrentContext(&ui);
    if (escape_pressed() && answerable) {
        // Escape picks the answer that declines, or Ok where that is the only one. It returns
        // before a window is begun, so drawn is left as it was.
        switch (kind) {
            case MessageBoxKind::Ok: return MessageBoxButton::Ok;
            case MessageBoxKind::YesNo: return MessageBoxButton::No;
            case MessageBoxKind::YesNoCancel: return MessageBoxButton::Cancel;
        }
    }
    (void)show_backdrop(ui, "touch_confirm_backdrop");
    const OverlayRect safe = safe_area_rect(ui, insets);
    // The width follows the safe area between two bounds: a safe width of 320 gives 288, while 600
    // is held to 440.
    const float w = std::min(440.0f, std::max(260.0f, safe.width() - 32.0f));
    std::string message(text);
    // A '|' in the text stands for a line break.
    std::replace(message.begin(), message.end(), '|', '\n');

    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    begin_modal_window("Verdale###touch_confirm_dialog", screen.x / 2, screen.y / 2, 0.5f, 0.5f, w);
    ImGui::SetWindowFontScale(17.0f / 16.0f);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(message.c_str());
    ImGui::PopTextWrapPos();
    // The scale belongs to the window, so it is put back before the buttons are drawn.
    ImGui::SetWindowFontScale(1.0f);
    add_space(14.0f);
    using Look = RowButton::Look;
    MessageBoxButton answer = MessageBoxButton::None;
    // The first button listed ends up at the right edge.
    switch (kind) {
        case MessageBoxKind::Ok: answer = right_to_left_row({{"OK", 110, MessageBoxButton::Ok, Look::Primary}}); break;
        case MessageBoxKind::YesNo:
            answer = right_to_left_row({{"Yes", 104, MessageBoxButton::Yes, Look::Primary},
                                        {"No", 104, MessageBoxButton::No, Look::Standard}});
            break;
        case MessageBoxKind::YesNoCancel:
            answer = right_to_left_row({{"Yes", 96, MessageBoxButton::Yes, Look::Primary},
                                        {"No", 96, MessageBoxButton::No, Look::Standard},
                                        {"Cancel", 96, MessageBoxButton::Cancel, Look::Muted}});
            break;
    }
    const bool shown = end_modal_window();
    if (drawn) *drawn = shown;
    return answerable ? answer : MessageBoxButton::None;
}

// Edits ranger_name in place. done is only ever set to true here, so the caller must start it as
// false.
void ranger_name_editor(std::string& ranger_name, bool& focus_request, bool& done) {
    apply_overlay_style();
    ImFont* heading = vale_platform::overlay_font(vale_platform::OverlayFont::Heading);
    // The heading font may be missing. Push and pop share the same test so that the font stack
    // stays balanced.
    if (heading) ImGui::PushFont(heading);
    ImGui::TextUnformatted("What is your name?");
    if (heading) ImGui::PopFont();
    const std::string limit = fmt::format("Up to {} characters", RANGER_NAME_LIMIT);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(to_u32(OVERLAY_MUTED_TEXT)));
    ImGui::TextUnformatted(limit.c_str());
    ImGui::PopStyleColor();
    add_space(4.0f);

    // The field is 44 points high: the text's height plus the padding.
    const float pad_y = std::max(0.0f, (MIN_TARGET - ImGui::GetFontSize()) / 2);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
    ImGui::SetNextItemWidth(-FLT_MIN);
    // The flag lives in the window's storage because the field may not yet be active in the frame
    // that asks for the focus. It waits there until the callback uses it.
    bool& caret_to_end = *ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID("ranger_name_caret"), false);
    if (focus_request) {
        // The focus goes to the next widget submitted, so this must come before the field.
        ImGui::SetKeyboardFocusHere();
        focus_request = false;
        caret_to_end = true;
    }
    bool caret = caret_to_end;
    (void)ImGui::InputTextWithHint("##ranger_name", "Ranger", &ranger_name,
                                   ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackAlways,
                                   name_field_callback, &caret);
    // The storage may have moved while the field ran.
    *ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID("ranger_name_caret"), false) = caret;
    // The rectangle and the deactivation test below refer to the last item, so both are read
    // before another widget is added.
    const ImVec2 fmin = ImGui::GetItemRectMin(), fmax = ImGui::GetItemRectMax();
    record_widget("ranger_name", fmin.x, fmin.y, fmax.x, fmax.y);
    const bool left_field = ImGui::IsItemDeactivated();
    ImGui::PopStyleVar();
    // A single-line field also loses its focus when the user clicks elsewhere. Only leaving it
    // with Enter counts as done.
    if (left_field && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) done = true;

    add_space(6.0f);
    const float top = ImGui::GetCursorPosY();
    if (overlay_button("Clear", 96)) {
        ranger_name.clear();
        // The field has already been submitted in this frame, so it gets the focus back in the
        // next one.
        focus_request = true;
    }
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMax().x - 110, top));
    if (overlay_primary_button("Done", 110)) done = true;
}

void show_ranger_name_dialog(NameDialogState& state, ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets,
                             std::string& ranger_name) {
    ImGui::SetCurrentContext(&ui);
    if (!state.open) return;
    // Escape, the backdrop and Done all close the dialog in the same way. The name has been edited
    // directly, so closing does not undo what was typed.
    auto close = [&] { state = NameDialogState{}; };
    if (escape_pressed()) return close();
    if (show_backdrop(ui, "touch_name_backdrop")) return close();
    const OverlayRect safe = safe_area_rect(ui, insets);
    const float w = std::min(460.0f, std::max(280.0f, safe.width() - 24.0f));
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    begin_modal_window("Ranger Name###touch_name_editor", screen.x / 2, safe.min_y + 12.0f, 0.5f, 0.0f, w);
    bool done = false;
    ranger_name_editor(ranger_name, state.focus_request, done);
    end_modal_window();
    // Closing waits until the window has been ended, which keeps the begin and end calls paired.
    if (done) close();
}

void settings_button(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, bool& settings_open) {
    ImGui::SetCurrentContext(&ui);
    const OverlayRect safe = safe_area_rect(ui, insets);
    // The pivot (1, 0) pins the window's top right corner, so the window grows to the left
    // whatever its width.
    ImGui::SetNextWindowPos(ImVec2(safe.max_x - 10.0f, safe.min_y + 8.0f), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    if (ImGui::Begin("###touch_main_menu_settings", nullptr, flags)) {
        apply_overlay_style();
        if (hud_button("Settings", 92)) settings_open = true;
    }
    // Dear ImGui needs End after Begin even when Begin returns false, so it stands outside the
    // test.
    ImGui::End();
    ImGui::PopStyleVar(2);
}

}  // namespace vale_game::overlay
