/*
 * Runs the picker with which saved parks are loaded, saved over or deleted. open_load and
 * open_save fill the list, and show then draws one frame per call and returns Open until a path is
 * chosen or the picker is cancelled. show handles Escape, the window and the heading, and body
 * draws either a pending question or the name field, list and buttons. Overwriting and deleting
 * each go through a question, which takes an answer only once sight accepts the input. The chosen
 * path goes back to the caller, while deletion is carried out here.
 */
#include "vale_game/overlay/file_picker.hpp"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "vale_base/text.hpp"
#include "vale_game/overlay/game_menu.hpp"
#include "vale_game/overlay/style.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_game/text_edit.hpp"
#include "vale_platform/overlay.hpp"

namespace vale_game::overlay {

namespace {

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;

// Only ASCII letters are folded, so other bytes must match exactly. Texts of different lengths are
// never equal, because std::equal is given both ends.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Falls back to the font in use, so callers can read its size without a null check. A Dear ImGui
// frame must be under way.
ImFont* font_or_default(vale_platform::OverlayFont which) {
    ImFont* f = vale_platform::overlay_font(which);
    return f ? f : ImGui::GetFont();
}

ImVec4 vec4(Colour c) { return ImGui::ColorConvertU32ToFloat4(to_u32(c)); }

void coloured_text(const std::string& text, Colour colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, vec4(colour));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void add_space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

// Keeps the field to the limit in characters; the toolkit limits bytes.
int limit_chars(ImGuiInputTextCallbackData* data) {
    // Characters over the limit come off the end wherever the caret stands, so typing in the
    // middle of a full name pushes its tail out.
    std::string text(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    if (char_count(text) <= PICKER_NAME_LIMIT) return 0;
    while (char_count(text) > PICKER_NAME_LIMIT) pop_char(text);
    data->DeleteChars(static_cast<int>(text.size()), data->BufTextLen - static_cast<int>(text.size()));
    return 0;
}

// Greys a button that cannot be used: the overlay's buttons draw their own
// colours, so a veil of the window fill is laid over it.
void veil_last_item() {
    // The rectangle is that of the last item, so this must be called right after the button it
    // covers.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    Colour veil = OVERLAY_WINDOW_FILL;
    veil.a = 150;
    ImGui::GetWindowDrawList()->AddRectFilled(min, max, to_u32(veil), BUTTON_ROUNDING);
}

}  // namespace

// Builds the small second line of a row. nullopt means that the row has no such line, and list
// then makes it shorter.
std::optional<std::string> park_age_line(const saves::SavedPark& park, std::optional<std::int64_t> now_ns) {
    const bool autosave = equals_ignoring_ascii_case(park.name, saves::AUTOSAVE_NAME);
    // Without a file time or a clock, or with a file time in the future, no age can be given. An
    // autosave still gets its label.
    if (!park.modified || !now_ns || *now_ns < *park.modified) {
        if (autosave) return std::string("Autosave");
        return std::nullopt;
    }
    // Unsigned: the span between two far-apart times does not fit a signed difference.
    const std::uint64_t s =
        (static_cast<std::uint64_t>(*now_ns) - static_cast<std::uint64_t>(*park.modified)) / NS_PER_SECOND;
    std::string age;
    // Divisions round down: 59 seconds is "Just now", 7300 seconds is "2h ago" and 90000 seconds
    // is "1d ago".
    if (s < 60)
        age = "Just now";
    else if (s < 3600)
        age = fmt::format("{}m ago", s / 60);
    else if (s < 86400)
        age = fmt::format("{}h ago", s / 3600);
    else
        age = fmt::format("{}d ago", s / 86400);
    if (autosave) return fmt::format("Autosave · {}", age);
    return age;
}

std::string_view park_tag(std::string_view file_name) {
    const auto ext = saves::file_extension(file_name);
    // A name with no extension, or with an unknown one, is tagged "VPK" as well.
    return ext && equals_ignoring_ascii_case(*ext, saves::LEGACY_PARK_EXTENSION) ? "PRK" : "VPK";
}

std::optional<std::int64_t> system_clock_ns() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

FilePicker FilePicker::open_load(const Path& folder) {
    FilePicker p;
    p.folder = folder;
    p.entries = saves::list_saved_parks(folder, true);
    // The first park is selected at once, so the accept button is usable straight away unless the
    // list is empty.
    if (!p.entries.empty()) p.selected = 0;
    return p;
}

FilePicker FilePicker::open_save(const Path& folder, std::string_view park_name) {
    // No row is selected at first in save mode, since the name field decides the target. The
    // suggested name comes from the park.
    FilePicker p;
    p.save_mode = true;
    p.folder = folder;
    p.entries = saves::list_saved_parks(folder, false);
    p.name = saves::default_park_file_name(park_name);
    return p;
}

// Withdraws the pending question and tells whether there was one, so a caller can tell stepping
// back from closing the picker.
bool FilePicker::close_question() {
    if (pending_overwrite) {
        pending_overwrite.reset();
    } else if (pending_delete) {
        pending_delete.reset();
    } else {
        return false;
    }
    return true;
}

// Must keep the same conditions as accept, because body uses it to decide whether the button is
// enabled.
bool FilePicker::can_accept() const {
    if (save_mode) return !vale_base::trim(name).empty();
    return selected && *selected < entries.size();
}

// Returns the chosen path, or Open if there is nothing to accept or a question has to be answered
// first.
FileDialogOutcome FilePicker::accept() {
    if (save_mode) {
        if (vale_base::trim(name).empty()) return {FileDialogOutcome::Open{}};
        Path path = folder / saves::park_file_name(name);
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // an existing file and raises the question.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            pending_overwrite = std::move(path);
            return {FileDialogOutcome::Open{}};
        }
        return {FileDialogOutcome::Chosen{std::move(path)}};
    }
    if (selected && *selected < entries.size()) return {FileDialogOutcome::Chosen{entries[*selected].path}};
    return {FileDialogOutcome::Open{}};
}

// The index is taken by value because body passes the content of pending_delete, which the first
// line clears.
void FilePicker::delete_entry(std::size_t index) {
    pending_delete.reset();
    if (index >= entries.size()) return;
    std::error_code ec;
    // A file that has already gone is not an error for remove, so the list is simply read again.
    // On a real error the list stays as it is and the message is kept for show.
    std::filesystem::remove(entries[index].path, ec);
    if (ec) {
        error = fmt::format("Could not delete: {}", ec.message());
        return;
    }
    error.reset();
    entries = saves::list_saved_parks(folder, !save_mode);
    // The selection is a position, not a file. With three parks and the last one selected,
    // deleting it leaves two, and the selection moves from 2 to 1.
    if (selected && *selected >= entries.size()) {
        if (entries.empty())
            selected.reset();
        else
            selected = entries.size() - 1;
    }
}

void FilePicker::list(std::optional<std::int64_t> now) {
    if (entries.empty()) {
        add_space(16.0f);
        const char* text = "No saved parks found.";
        const float width = ImGui::CalcTextSize(text).x;
        // Centres the text. The max keeps it from starting left of the margin when the window is
        // narrower than the text.
        ImGui::SetCursorPosX(
            std::max(ImGui::GetCursorPosX(), ImGui::GetCursorPosX() + (ImGui::GetContentRegionAvail().x - width) / 2));
        ImGui::PushStyleColor(ImGuiCol_Text, vec4(OVERLAY_MUTED_TEXT));
        ImGui::TextUnformatted(text);
        ImGui::PopStyleColor();
        return;
    }
    ImFont* strong = font_or_default(vale_platform::OverlayFont::BodyBold);
    ImFont* body = ImGui::GetFont();
    constexpr float margin_x = 12.0f, margin_y = 10.0f, line_gap = 2.0f;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const saves::SavedPark& entry = entries[i];
        const std::optional<std::string> age = park_age_line(entry, now);
        // The second line and its gap count only when there is an age to show.
        const float height = 2 * margin_y + strong->FontSize + (age ? line_gap + body->FontSize : 0.0f);
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        // The rows all use the label "##row", so the index is pushed to give each its own ID.
        ImGui::PushID(static_cast<int>(i));
        const bool clicked = ImGui::InvisibleButton("##row", ImVec2(width, height));
        ImGui::PopID();
        const ImVec2 max(min.x + width, min.y + height);
        if (clicked) {
            selected = i;
            // In save mode a click copies the park's name into the field, from which accept builds
            // the path. The selection itself does not decide the target there.
            if (save_mode) name = entry.name;
        }
        // Read after the click has been handled, so the row is highlighted in the same frame.
        const bool chosen = selected == i;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(min, max, to_u32(chosen ? OVERLAY_PRESSED_FILL : OVERLAY_WIDGET_FILL), BUTTON_ROUNDING);
        dl->AddRect(min, max, to_u32(chosen ? OVERLAY_ACCENT : OVERLAY_OUTLINE), BUTTON_ROUNDING, 0,
                    chosen ? 2.0f : 1.0f);
        const std::string_view tag = park_tag(entry.name);
        // The tag is measured before the name is drawn, because the name has to stop 8 points
        // short of it.
        const float tag_width =
            body->CalcTextSizeA(body->FontSize, FLT_MAX, 0.0f, tag.data(), tag.data() + tag.size()).x;
        const float text_right = max.x - margin_x - tag_width - 8.0f;
        // Long names are cut off at this rectangle. The max keeps its right side from falling left
        // of its left side in a very narrow row.
        const ImVec4 clip(min.x + margin_x, min.y, std::max(min.x + margin_x, text_right), max.y);
        dl->AddText(strong, strong->FontSize, ImVec2(min.x + margin_x, min.y + margin_y), to_u32(OVERLAY_TEXT),
                    entry.name.c_str(), nullptr, 0.0f, &clip);
        if (age)
            dl->AddText(body, body->FontSize, ImVec2(min.x + margin_x, min.y + margin_y + strong->FontSize + line_gap),
                        to_u32(OVERLAY_MUTED_TEXT), age->c_str(), nullptr, 0.0f, &clip);
        dl->AddText(body, body->FontSize, ImVec2(max.x - margin_x - tag_width, (min.y + max.y - body->FontSize) / 2),
                    to_u32(OVERLAY_ACCENT), tag.data(), tag.data() + tag.size());
        record_widget(entry.name, min.x, min.y, max.x, max.y);
        // The button has already moved the cursor on by the item spacing. Taking that off again
        // leaves a gap of 4 points between rows.
        add_space(4.0f - ImGui::GetStyle().ItemSpacing.y);
    }
}

// Draws everything below the heading. outcome is written only when something was activated, so it
// must come in as Open.
void FilePicker::body(FileDialogOutcome& outcome, bool answerable) {
    // A question takes the place of the field, the list and the buttons, so nothing else can be
    // activated while it stands.
    if (pending_overwrite) {
        add_space(6.0f);
        ImGui::PushTextWrapPos(0.0f);
        const std::string file = vale_base::path_text(pending_overwrite->filename());
        ImGui::TextUnformatted(fmt::format("{} already exists. Overwrite it?", file).c_str());
        ImGui::PopTextWrapPos();
        add_space(8.0f);
        if (overlay_danger_button("Overwrite", 130.0f) && answerable) {
            // The path is copied into the outcome before the reset destroys it.
            outcome = {FileDialogOutcome::Chosen{*pending_overwrite}};
            pending_overwrite.reset();
        }
        ImGui::SameLine();
        if (overlay_button("Back", 110.0f) && answerable) pending_overwrite.reset();
        return;
    }
    // The index may have gone stale if the list became shorter. It is dropped here, before the
    // name is looked up with it.
    if (pending_delete && *pending_delete >= entries.size()) pending_delete.reset();
    if (pending_delete) {
        add_space(6.0f);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(fmt::format("Delete saved park \"{}\"?", entries[*pending_delete].name).c_str());
        ImGui::PopTextWrapPos();
        add_space(8.0f);
        if (overlay_danger_button("Delete", 120.0f) && answerable) {
            delete_entry(*pending_delete);
            // The question and the list have both changed by now, so the rest is left to the next
            // frame.
            return;
        }
        ImGui::SameLine();
        if (overlay_button("Cancel", 110.0f) && answerable) pending_delete.reset();
        return;
    }

    if (save_mode) {
        const float top = ImGui::GetCursorPosY();
        // The label is centred on the height of the 40-point field, and the cursor then goes back
        // to the top for the field itself.
        ImGui::SetCursorPosY(top + (40.0f - ImGui::GetTextLineHeight()) / 2);
        ImGui::TextUnformatted("Name:");
        ImGui::SameLine();
        ImGui::SetCursorPosY(top);
        const float pad_y = std::max(0.0f, (40.0f - ImGui::GetFontSize()) / 2);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
        ImGui::SetNextItemWidth(std::max(120.0f, ImGui::GetContentRegionAvail().x - 8.0f));
        (void)ImGui::InputTextWithHint("##park_name", "Park name", &name, ImGuiInputTextFlags_CallbackEdit,
                                       limit_chars);
        ImGui::PopStyleVar();
        const ImVec2 fmin = ImGui::GetItemRectMin(), fmax = ImGui::GetItemRectMax();
        record_widget("park_name", fmin.x, fmin.y, fmax.x, fmax.y);
        // Enter in the field acts like the save button, while leaving the field in any other way
        // does not. An empty name still gives Open.
        if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
            outcome = accept();
        add_space(4.0f);
    }

    // Below the list: a separator (no height of its own) and the row of buttons.
    const float list_height = fitted_scroll_height({0.0f, MIN_TARGET});
    // The list is drawn only if the area was begun as visible, but the area is ended in either
    // case. Without a clock the rows show no ages.
    if (begin_scroll_area("touch_file_picker_list", list_height)) list(clock ? clock() : std::nullopt);
    end_scroll_area();
    ImGui::Separator();

    const float top = ImGui::GetCursorPosY();
    const float right = ImGui::GetWindowContentRegionMax().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    if (selected && *selected < entries.size()) {
        // This only raises the question. It is shown, and can be answered, from the next frame on.
        if (overlay_button("Delete", 92.0f)) pending_delete = *selected;
    }
    // Places the button to the left of the accept button. With a right edge at 500 and a spacing
    // of 8, it runs from 264 to 364 and the accept button starts at 372.
    ImGui::SetCursorPos(ImVec2(right - 128.0f - spacing - 100.0f, top));
    if (overlay_button("Cancel", 100.0f)) outcome = {FileDialogOutcome::Cancelled{}};
    ImGui::SetCursorPos(ImVec2(right - 128.0f, top));
    // Read once, so that the disabled state, the veil and the test on the press agree within the
    // frame.
    const bool usable = can_accept();
    ImGui::BeginDisabled(!usable);
    const bool accepted = overlay_primary_button(save_mode ? "Save Park" : "Load Park", 128.0f);
    ImGui::EndDisabled();
    if (!usable) veil_last_item();
    if (accepted && usable) outcome = accept();
}

FileDialogOutcome FilePicker::show(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, std::uint64_t input_ms,
                                   bool seen) {
    ImGui::SetCurrentContext(&ui);
    // Taken before anything can raise or withdraw a question, so the end of the function can tell
    // a new question from one that was already up.
    const bool asked = asking();
    // With no question pending, input is always accepted.
    const bool answerable = !asked || sight.takes(input_ms);
    // Escape answers a question no sooner than its buttons do.
    if (escape_pressed() && answerable) {
        // Escape withdraws a pending question first and leaves the picker open. Only without one
        // does it cancel, before any window has been begun.
        if (pending_overwrite)
            pending_overwrite.reset();
        else if (pending_delete)
            pending_delete.reset();
        else
            return {FileDialogOutcome::Cancelled{}};
    }
    (void)show_backdrop(ui, "touch_file_picker_backdrop");
    const OverlayRect safe = safe_area_rect(ui, insets);
    const float w = std::min(560.0f, std::max(280.0f, safe.width() - 24.0f));
    const float h = std::max(220.0f, safe.height() - 24.0f);
    FileDialogOutcome outcome{FileDialogOutcome::Open{}};

    const char* title = save_mode ? "Save Park" : "Load a Saved Park";
    // Dear ImGui takes the ID from "###" onwards, so the window stays the same under either title.
    const std::string window = fmt::format("{}###touch_file_picker", title);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Equal lower and upper limits fix the size whatever the content. They apply to the next
    // window, so they must be set before it is begun.
    ImGui::SetNextWindowSizeConstraints(ImVec2(w, h), ImVec2(w, h));
    begin_modal_window(window.c_str(), screen.x / 2, screen.y / 2, 0.5f, 0.5f, w);

    const float top = ImGui::GetCursorPosY();
    ImFont* heading = font_or_default(vale_platform::OverlayFont::Heading);
    ImGui::SetCursorPosY(top + std::max(0.0f, (MIN_TARGET - heading->FontSize) / 2));
    ImGui::PushFont(heading);
    ImGui::TextUnformatted(title);
    ImGui::PopFont();
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMax().x - MIN_TARGET, top));
    // The fonts have no cross: it is drawn with lines.
    if (overlay_button("##picker_close", MIN_TARGET)) outcome = {FileDialogOutcome::Cancelled{}};
    const ImVec2 cmin = ImGui::GetItemRectMin(), cmax = ImGui::GetItemRectMax();
    draw_close_mark(*ImGui::GetWindowDrawList(), (cmin.x + cmax.x) / 2, (cmin.y + cmax.y) / 2, 14.0f,
                    to_u32(OVERLAY_TEXT));
    record_widget("✕", cmin.x, cmin.y, cmax.x, cmax.y);

    coloured_text(vale_base::path_text(folder), OVERLAY_MUTED_TEXT);
    ImGui::Separator();
    if (error) coloured_text(*error, OVERLAY_ERROR_TEXT);
    // body writes to an outcome of its own, so a press on the close button is not lost. If both
    // give a result, the one from body wins.
    FileDialogOutcome answer{FileDialogOutcome::Open{}};
    body(answer, answerable);
    // Raised by the input of this frame (the accept button, Enter in the
    // name field, Delete): this frame does not show it yet.
    if (!asked && asking()) sight = ui8::QuestionSight::question();
    if (!answer.is_open()) outcome = answer;
    const bool drawn = end_modal_window();
    // The question counts as drawn only if it was up at the start of the frame, is still up, and
    // the window was both drawn and seen.
    if (asked && asking() && seen && drawn) sight.drawn();
    return outcome;
}

}  // namespace vale_game::overlay
