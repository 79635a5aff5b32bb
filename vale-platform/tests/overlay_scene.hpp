#pragma once
// The application of the platform's window tests and of the input bridge's
// fuzz harness: it records what the loop hands it, draws a test card, and
// shows a few overlay widgets (a window with a button, a text field, a
// slider, a dragged number, a list and a popup, a game menu that Escape
// opens), counting what
// each of them was made to do.

#include <imgui.h>

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vale_platform/overlay.hpp"
#include "vale_platform/window.hpp"

namespace vale_test_window {

struct Recorder {
    std::vector<vale_platform::InputEvent> events;
    int updates = 0, renders = 0, overlay_passes = 0;
    bool show_overlay = false;
    bool show_text_field = false;
    bool show_popup = false;
    std::optional<vale_platform::CursorRequest> cursor;
    bool exit_on_render = false;
    bool exit_on_key = false;        // a key's press asks the loop to end
    std::uint32_t render_width = 0;  // 0: leave the frame's size
    std::vector<std::string> order;
    std::uint8_t shade = 50;  // the test card's dark squares
    int escapes = 0;          // Escape presses the overlay saw
    int resumes = 0;          // clicks on the overlay's button
    // When the input of each of these was made, as the loop told the pass.
    std::vector<std::uint64_t> acted_at;
    // When the loop said each picture was on the screen, and whether each
    // overlay pass was drawn.
    std::vector<std::uint64_t> shown;
    std::vector<bool> drawn_passes;
    // The time now on the inputs' clock, as the loop told each step.
    std::vector<std::uint64_t> steps_now;
    int hovers = 0;           // passes in which the pointer was over it
    ImVec2 button_centre{};
    char name[32] = {};          // the overlay's text field
    int field = 0;               // a new number makes a new field
    bool focus_name = false;     // one-shot: the text field takes the keyboard
    bool take_keyboard = false;  // the overlay has the keyboard, as a window that answers Escape
    bool minimize_on_press = false;
    // A text field in the overlay's window, below its button.
    bool panel_field = false;
    char panel_name[32] = {};
    ImVec2 panel_field_centre{};
    float panel_field_width = 0;
    // Wheel notches the overlay's window saw, and those of them with shift.
    int overlay_wheels = 0, shifted_wheels = 0;
    // Below the field: a slider, a list of rows in a region scrolled both
    // ways, a button that opens a popup of choices, and a shelf of lines in a
    // scrolled region whose first line is a strip that scrolls only sideways.
    bool panel_widgets = false;
    int level = 50;
    ImVec2 slider_left{};  // the slider's left end, on its middle line
    float slider_width = 0;
    // A number dragged sideways, ten times as fast with shift.
    int amount = 0;
    ImVec2 amount_centre{};
    int chosen_row = -1;
    float list_scroll = 0, list_scroll_x = 0;
    ImVec2 row_centre{};  // the list's second row
    ImVec2 list_centre{};
    int picked = 0;   // the popup's choice
    int chooses = 0;  // clicks on the button that opens it
    ImVec2 choose_centre{}, pick_centre{};
    float shelf_scroll = 0, strip_scroll_x = 0;
    ImVec2 strip_centre{};
    bool show_pick = false, hide_pick = false;  // one-shot: the popup opens, closes
    // The game opens a menu on Escape; the menu answers Escape and its Close
    // button, and has the keyboard while it is shown.
    bool menu_on_escape = false;
    bool menu_open = false;
    bool menu_replaces_panel = false;  // the overlay's window is hidden while it is open
    // The overlay's window keeps its place from the window's centre, as a
    // centred one does (the game's settings): at (20, 20) in a window of
    // 640 x 480, and half as far on as the window grows.
    bool panel_centred = false;
    int menu_escapes = 0, menu_closes = 0;
    ImVec2 close_centre{};
    bool backdrop = false;  // the overlay dims the whole window
    bool mark = false;      // a small square in the overlay's window
    // Where squares of 20 × 18 pixels of colour 255 lie on the test card, as animals
    // that move about a park.
    std::vector<std::pair<std::int32_t, std::int32_t>> animals;
};

class TestApp final : public vale_platform::App {
public:
    explicit TestApp(Recorder& r) : r_(&r) {}
    void handle_input(const vale_platform::InputEvent& event, vale_platform::Control& control) override {
        using vale_platform::InputEvent;
        r_->events.push_back(event);
        if (const auto* k = event.get<InputEvent::Key>(); k && k->pressed && r_->menu_on_escape &&
                                                          k->key == vale_platform::Key::named(vale_platform::Key::Code::Escape))
            r_->menu_open = true;
        if (const auto* b = event.get<InputEvent::PointerButton>(); b && b->pressed && r_->minimize_on_press)
            control.minimize = true;
        if (event.get<InputEvent::Suspended>()) r_->order.push_back("suspended");
        if (const auto* k = event.get<InputEvent::Key>(); k && k->pressed && r_->exit_on_key) control.exit = true;
    }
    void update(vale_platform::Control& control) override {
        ++r_->updates;
        r_->steps_now.push_back(control.input_now_ms);
        control.set_cursor(r_->cursor);
    }
    void render(vale_render::FrameBuffer& frame, vale_render::Palette& palette) override {
        ++r_->renders;
        r_->order.push_back("render");
        if (r_->render_width) frame.resize(r_->render_width, 4);
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x)
                frame.pixels[std::size_t{y} * frame.width + x] =
                    static_cast<std::uint8_t>((x / 40 + y / 40) % 2 ? 200 : r_->shade);
        for (const auto& [x, y] : r_->animals) frame.fill_rect(x, y, 20, 18, 255);
        palette = vale_render::grey_palette();
        palette[600] = 40;
        palette[601] = 140;
        palette[602] = 90;
    }
    void shown(std::uint64_t at_ms) override {
        r_->shown.push_back(at_ms);
        r_->order.push_back("shown");
    }
    void overlay_ui(ImGuiContext&, vale_platform::Control& control) override {
        ++r_->overlay_passes;
        r_->drawn_passes.push_back(control.overlay_drawn);
        if (r_->exit_on_render) control.exit = true;
        if (r_->take_keyboard) ImGui::CaptureKeyboardFromApp(true);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            ++r_->escapes;
            r_->acted_at.push_back(control.overlay_input_ms);
        }
        if (r_->backdrop)
            ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize,
                                                          IM_COL32(0, 0, 0, 120));
        if (r_->show_text_field) {
            ImGui::SetNextWindowPos(ImVec2(20, 20));
            ImGui::Begin("Name", nullptr, ImGuiWindowFlags_NoSavedSettings);
            if (r_->overlay_passes == 1 || std::exchange(r_->focus_name, false)) ImGui::SetKeyboardFocusHere();
            ImGui::PushID(r_->field);
            ImGui::InputText("##name", r_->name, sizeof r_->name);
            ImGui::PopID();
            ImGui::End();
        }
        if (r_->show_popup) {
            ImGui::OpenPopup("Choices");
            if (ImGui::BeginPopup("Choices")) {
                ImGui::TextUnformatted("One");
                ImGui::EndPopup();
            }
        }
        if (r_->menu_open) menu();
        if (!r_->show_overlay || (r_->menu_open && r_->menu_replaces_panel)) return;
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(r_->panel_centred ? ImVec2(std::floor((display.x - 600) / 2), std::floor((display.y - 440) / 2))
                                                  : ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(260, r_->panel_widgets ? 400 : r_->panel_field ? 170 : 140));
        ImGui::Begin("Overlay test", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) {
            const ImGuiIO& io = ImGui::GetIO();
            const int notches = static_cast<int>(io.MouseWheel < 0 ? -io.MouseWheel : io.MouseWheel);
            r_->overlay_wheels += notches;
            if (io.KeyShift) r_->shifted_wheels += notches;
        }
        if (ImFont* bold = vale_platform::overlay_font(vale_platform::OverlayFont::HeadingBold)) ImGui::PushFont(bold);
        ImGui::TextUnformatted("Settings");
        if (vale_platform::overlay_font(vale_platform::OverlayFont::HeadingBold)) ImGui::PopFont();
        if (ImGui::Button("Resume", ImVec2(120, 44))) {
            ++r_->resumes;
            r_->acted_at.push_back(control.overlay_input_ms);
        }
        if (ImGui::IsItemHovered()) ++r_->hovers;
        r_->button_centre = centre_of_item();
        if (r_->mark)
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(200, 70), ImVec2(207, 79), IM_COL32(255, 200, 0, 255));
        if (r_->panel_field) {
            // As wide as all it can hold: a click at one place of it means
            // the same however the typing before it came, in one pass or
            // many (the field scrolls its text by as many steps as passes).
            ImGui::SetNextItemWidth(-FLT_MIN);
            ImGui::InputText("##panel", r_->panel_name, sizeof r_->panel_name);
            r_->panel_field_centre = centre_of_item();
            r_->panel_field_width = ImGui::GetItemRectSize().x;
        }
        if (r_->panel_widgets) widgets();
        ImGui::End();
    }

private:
    static ImVec2 centre_of_item() {
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        return ImVec2((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    }
    void widgets() {
        ImGui::SetNextItemWidth(200);
        ImGui::SliderInt("##level", &r_->level, 0, 100);
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        r_->slider_left = ImVec2(lo.x, (lo.y + hi.y) / 2);
        r_->slider_width = hi.x - lo.x;
        ImGui::SetNextItemWidth(200);
        ImGui::DragInt("##amount", &r_->amount);
        r_->amount_centre = centre_of_item();
        ImGui::BeginChild("##list", ImVec2(200, 80), true, ImGuiWindowFlags_HorizontalScrollbar);
        for (int row = 0; row < 12; ++row) {
            const std::string label = "Row " + std::to_string(row);
            if (ImGui::Selectable(label.c_str(), r_->chosen_row == row)) r_->chosen_row = row;
            if (row == 1) r_->row_centre = centre_of_item();
        }
        // Wider than the list: it scrolls sideways too.
        ImGui::Dummy(ImVec2(320, 1));
        r_->list_scroll = ImGui::GetScrollY();
        r_->list_scroll_x = ImGui::GetScrollX();
        ImGui::EndChild();
        r_->list_centre = centre_of_item();
        const bool chosen = ImGui::Button("Choose", ImVec2(100, 30));
        if (chosen) ++r_->chooses;
        if (chosen || std::exchange(r_->show_pick, false)) ImGui::OpenPopup("Pick");
        r_->choose_centre = centre_of_item();
        if (ImGui::BeginPopup("Pick")) {
            ImGui::Selectable("First", false, 0, ImVec2(80, 24));
            if (ImGui::Selectable("Second", false, 0, ImVec2(80, 24))) r_->picked = 2;
            r_->pick_centre = centre_of_item();
            if (std::exchange(r_->hide_pick, false)) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        // The strip has nothing to scroll up or down: a vertical turn over it
        // goes on to the shelf, a sideways one scrolls the strip.
        ImGui::BeginChild("##shelf", ImVec2(200, 60), true);
        ImGui::BeginChild("##strip", ImVec2(180, 30), false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::Dummy(ImVec2(400, 8));
        r_->strip_scroll_x = ImGui::GetScrollX();
        ImGui::EndChild();
        r_->strip_centre = centre_of_item();
        for (int line = 0; line < 4; ++line) ImGui::Text("Shelf %d", line);
        r_->shelf_scroll = ImGui::GetScrollY();
        ImGui::EndChild();
    }
    void menu() {
        ImGui::SetNextWindowPos(ImVec2(320, 20));
        ImGui::SetNextWindowSize(ImVec2(180, 120));
        ImGui::Begin("Menu", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::CaptureKeyboardFromApp(true);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            ++r_->menu_escapes;
            r_->menu_open = false;
        }
        if (ImGui::Button("Close", ImVec2(100, 40))) {
            ++r_->menu_closes;
            r_->menu_open = false;
        }
        r_->close_centre = centre_of_item();
        ImGui::End();
    }

    Recorder* r_;
};

}  // namespace vale_test_window
