#include "vale_game/overlay/style.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "vale_game/overlay/test_hook.hpp"
#include "vale_platform/overlay.hpp"

namespace vale_game::overlay {

namespace {

std::vector<WidgetRecord>* g_recorder = nullptr;
// The draw list of the backdrop shown last this frame: a modal window's
// shadow is drawn onto it, so it lies under the window and over the dimming.
ImDrawList* g_backdrop_list = nullptr;
int g_backdrop_frame = -1;

ImVec4 to_vec4(Colour c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

Colour with_alpha(Colour c, float alpha) {
    c.a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return c;
}

ImFont* font_or_default(vale_platform::OverlayFont which) {
    ImFont* f = vale_platform::overlay_font(which);
    return f ? f : ImGui::GetFont();
}

// Whether a control lights while the pointer rests on it. Not on a touch
// screen (the toolkit's `ImGuiConfigFlags_IsTouchScreen`, which the shell
// sets in touch mode): there a control lights only while it is pressed, and
// a pointer left resting on it (a press cut off, then put back where the
// mouse is) lights nothing.
bool lit_by_hover() { return (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_IsTouchScreen) == 0; }

struct ButtonLook {
    Colour text = OVERLAY_TEXT;
    // None: the style's fill of the state.
    std::optional<Colour> fill;
    // None: the style's outline of the state.
    std::optional<std::pair<float, Colour>> outline;
    float rounding = BUTTON_ROUNDING;
    bool strong = false;
    vale_platform::OverlayFont font = vale_platform::OverlayFont::Body;
};

// The toolkit's button behaviour with the overlay's own look: a fill and an
// outline chosen by state (rest, under the pointer, pressed).
bool look_button(std::string_view text, float min_width, float min_height, const ButtonLook& look) {
    const std::string label(text);
    ImFont* font = font_or_default(look.strong ? vale_platform::OverlayFont::BodyBold : look.font);
    if (look.font == vale_platform::OverlayFont::HudBold) font = font_or_default(vale_platform::OverlayFont::HudBold);
    ImGui::PushFont(font);
    const ImVec2 text_size = ImGui::CalcTextSize(label.c_str(), nullptr, true);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 size(std::max(min_width, text_size.x + 2 * style.FramePadding.x),
                      std::max(min_height, text_size.y + 2 * style.FramePadding.y));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(label.c_str(), size);
    const ImVec2 max(min.x + size.x, min.y + size.y);
    const bool held = ImGui::IsItemActive();
    const bool hovered = lit_by_hover() && ImGui::IsItemHovered();

    Colour fill = held ? OVERLAY_PRESSED_FILL : hovered ? OVERLAY_HOVER_FILL : OVERLAY_WIDGET_FILL;
    std::pair<float, Colour> outline = held      ? std::pair{2.0f, OVERLAY_ACCENT}
                                       : hovered ? std::pair{1.5f, OVERLAY_ACCENT}
                                                 : std::pair{1.0f, OVERLAY_OUTLINE};
    if (look.fill) fill = *look.fill;
    if (look.outline) outline = *look.outline;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, max, to_u32(fill), look.rounding);
    dl->AddRect(min, max, to_u32(outline.second), look.rounding, 0, outline.first);
    const std::string shown = label.substr(0, label.find("##"));
    dl->AddText(font, font->FontSize, ImVec2(min.x + (size.x - text_size.x) / 2, min.y + (size.y - text_size.y) / 2),
                to_u32(look.text), shown.c_str());
    ImGui::PopFont();
    record_widget(shown, min.x, min.y, max.x, max.y, hovered && !held && (!look.fill || !look.outline), clicked);
    return clicked;
}

}  // namespace

std::uint32_t to_u32(Colour c) { return IM_COL32(c.r, c.g, c.b, c.a); }

void set_widget_recorder(std::vector<WidgetRecord>* recorder) { g_recorder = recorder; }

void record_widget(std::string_view label, float min_x, float min_y, float max_x, float max_y, bool lit,
                   bool clicked) {
    if (g_recorder) g_recorder->push_back({std::string(label), min_x, min_y, max_x, max_y, lit, clicked});
}

void apply_overlay_style(ImGuiStyle& s) {
    s.ItemSpacing = ImVec2(10, 10);
    s.FramePadding = ImVec2(14, 10);
    s.GrabMinSize = 36;
    s.ScrollbarSize = 10;
    s.ScrollbarRounding = 5;
    s.FrameBorderSize = 1.0f;
    s.FrameRounding = BUTTON_ROUNDING;
    s.WindowRounding = 12;
    s.WindowPadding = ImVec2(16, 16);
    s.WindowBorderSize = 1.5f;
    s.ChildRounding = 8;
    auto& c = s.Colors;
    c[ImGuiCol_Text] = to_vec4(OVERLAY_TEXT);
    c[ImGuiCol_TextDisabled] = to_vec4(OVERLAY_MUTED_TEXT);
    c[ImGuiCol_WindowBg] = to_vec4(OVERLAY_WINDOW_FILL);
    c[ImGuiCol_ChildBg] = to_vec4(OVERLAY_WINDOW_FILL);
    c[ImGuiCol_PopupBg] = to_vec4(OVERLAY_WINDOW_FILL);
    c[ImGuiCol_Border] = to_vec4(OVERLAY_OUTLINE);
    c[ImGuiCol_FrameBg] = to_vec4(OVERLAY_FIELD_FILL);
    c[ImGuiCol_FrameBgHovered] = to_vec4(OVERLAY_FIELD_FILL);
    c[ImGuiCol_FrameBgActive] = to_vec4(OVERLAY_FIELD_FILL);
    c[ImGuiCol_Button] = to_vec4(OVERLAY_WIDGET_FILL);
    c[ImGuiCol_ButtonHovered] = to_vec4(OVERLAY_HOVER_FILL);
    c[ImGuiCol_ButtonActive] = to_vec4(OVERLAY_PRESSED_FILL);
    c[ImGuiCol_Header] = to_vec4(OVERLAY_WIDGET_FILL);
    c[ImGuiCol_HeaderHovered] = to_vec4(OVERLAY_HOVER_FILL);
    c[ImGuiCol_HeaderActive] = to_vec4(OVERLAY_PRESSED_FILL);
    c[ImGuiCol_CheckMark] = to_vec4(OVERLAY_ACCENT);
    c[ImGuiCol_SliderGrab] = to_vec4(OVERLAY_ACCENT);
    c[ImGuiCol_SliderGrabActive] = to_vec4(OVERLAY_ACCENT);
    c[ImGuiCol_TextSelectedBg] = to_vec4(OVERLAY_PRESSED_FILL);
    c[ImGuiCol_NavHighlight] = to_vec4(OVERLAY_ACCENT);
    // Only bars the toolkit draws itself, for a window that outgrows the
    // screen, take these: they cannot fade, so they keep the opacities of an
    // active and a dragged bar. The scroll areas draw their own.
    c[ImGuiCol_ScrollbarBg] = to_vec4(with_alpha(OVERLAY_FIELD_FILL, 0.0f));
    c[ImGuiCol_ScrollbarGrab] = to_vec4(with_alpha(OVERLAY_OUTLINE, 0.6f));
    c[ImGuiCol_ScrollbarGrabHovered] = to_vec4(with_alpha(OVERLAY_ACCENT, 0.6f));
    c[ImGuiCol_ScrollbarGrabActive] = to_vec4(with_alpha(OVERLAY_ACCENT, 1.0f));
}

void apply_overlay_style() { apply_overlay_style(ImGui::GetStyle()); }

WindowFrame overlay_window_frame() { return WindowFrame{}; }

OverlayRect safe_area_rect(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets) {
    ImGui::SetCurrentContext(&ui);
    const ImGuiIO& io = ImGui::GetIO();
    const float p = std::max(io.DisplayFramebufferScale.x, 0.5f);
    const float left = static_cast<float>(insets[0]) / p, top = static_cast<float>(insets[1]) / p;
    const float right = static_cast<float>(insets[2]) / p, bottom = static_cast<float>(insets[3]) / p;
    OverlayRect r;
    r.min_x = left;
    r.min_y = top;
    r.max_x = std::max(io.DisplaySize.x - right, r.min_x + 120.0f);
    r.max_y = std::max(io.DisplaySize.y - bottom, r.min_y + 120.0f);
    return r;
}

bool show_backdrop(ImGuiContext& ui, const char* id) {
    ImGui::SetCurrentContext(&ui);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(screen, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    const std::string name = std::string("###") + id;
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
    bool clicked = false;
    if (ImGui::Begin(name.c_str(), nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(0, 0), screen, to_u32(BACKDROP_COLOUR), 0.0f);
        clicked = ImGui::InvisibleButton("##backdrop", ImVec2(std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)));
        g_backdrop_list = dl;
        g_backdrop_frame = ImGui::GetFrameCount();
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
    return clicked;
}

void begin_modal_window(const char* title_and_id, float x, float y, float pivot_x, float pivot_y, float width) {
    const WindowFrame frame = overlay_window_frame();
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always, ImVec2(pivot_x, pivot_y));
    // A height of 0 fits the window to its content every frame.
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.inner_margin, frame.inner_margin));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.outline_width);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_vec4(frame.fill));
    ImGui::PushStyleColor(ImGuiCol_Border, to_vec4(frame.outline));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
    ImGui::Begin(title_and_id, nullptr, flags);
    // In front of the backdrop, which never comes forward itself. Only when it
    // appears: focusing it every frame would cancel a press on the backdrop.
    if (ImGui::IsWindowAppearing()) ImGui::SetWindowFocus();
    apply_overlay_style();
}

bool end_modal_window() {
    const WindowFrame frame = overlay_window_frame();
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const bool drawn = !ImGui::GetCurrentWindow()->Hidden;
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    // The toolkit draws no shadows: a few widening layers of the shadow's
    // colour on the backdrop stand in for the blur.
    if (g_backdrop_list && g_backdrop_frame == ImGui::GetFrameCount()) {
        const Shadow& sh = frame.shadow;
        constexpr int layers = 6;
        for (int i = layers; i >= 1; --i) {
            const float grow = sh.spread + sh.blur * static_cast<float>(i) / layers;
            const ImVec2 a(pos.x + sh.offset_x - grow / 2, pos.y + sh.offset_y - grow / 2);
            const ImVec2 b(pos.x + size.x + sh.offset_x + grow / 2, pos.y + size.y + sh.offset_y + grow / 2);
            g_backdrop_list->AddRectFilled(a, b, to_u32(with_alpha(sh.colour, sh.colour.a / 255.0f / layers)),
                                           frame.rounding + grow / 2);
        }
    }
    return drawn;
}

float fitted_scroll_height(std::initializer_list<float> items_below) {
    float room = ImGui::GetContentRegionAvail().y;
    for (const float item : items_below) room -= ImGui::GetStyle().ItemSpacing.y + item;
    return std::max(MIN_TARGET, room);
}

namespace {

// What a press that began on a scroll area's content has become. Kept in the
// area's storage in the toolkit, as its scroll offset is.
enum class AreaPress : int { None, Pending, Scrolling, Widget };

// The scroll areas being made, innermost last: a control asks the one it is
// made in what became of the press.
std::vector<ImGuiWindow*> g_areas;

// Keys of the area's own storage, the same wherever in the area's content
// they are asked for.
ImGuiID area_key(const ImGuiWindow& area, const char* name) { return ImHashStr(name, 0, area.ID); }
ImGuiID press_key(const ImGuiWindow& area) { return area_key(area, "##area_press"); }
// The control a pending press began on, for the controls that act on a press.
ImGuiID pressed_control_key(const ImGuiWindow& area) { return area_key(area, "##area_press_control"); }

// Whether the press that begins this frame is the area's to decide: one on its
// content. The bar's lane lies outside the inner rectangle: a press there is
// the toolkit's handle drag. A window in front of the area keeps its own
// presses, and so does a window that has only just appeared (the press began
// before it was there to be pressed). An area with nothing to scroll decides
// too, so that a finger on a slider follows one rule at every window size.
bool area_takes_press(const ImGuiWindow& area) {
    const ImGuiContext& g = *GImGui;
    return g.HoveredWindow == &area && area.InnerRect.Contains(g.IO.MouseClickedPos[0]);
}

// Where the pointer has gone since the press. The larger of the two distances
// decides, at the first frame the pointer is past the threshold, so that a
// straight path decides alike whether its moves came one a frame or all at
// once. A path that turns decides by where the first frame past the
// threshold finds the pointer, as a touch platform decides by the samples it
// takes: 10 sideways then 40 down in one frame scrolls, one point a frame it
// slides. Giving each move of a held press a pass of its own would make
// every path alike, at a pass a move, for a difference no finger can aim at
// within one frame. A level diagonal counts as up or down, as a scroll sets nothing; so does a
// pointer gone (the press cut off: the toolkit puts it as far off every way).
enum class Drift { Within, Vertical, Sideways };
Drift drift_since_press(const ImGuiIO& io) {
    const float dx = std::abs(io.MousePos.x - io.MouseClickedPos[0].x);
    const float dy = std::abs(io.MousePos.y - io.MouseClickedPos[0].y);
    if (std::max(dx, dy) < DRAG_SCROLL_THRESHOLD) return Drift::Within;
    return dy >= dx ? Drift::Vertical : Drift::Sideways;
}

// Turns a press on the content into a scroll once it has moved far enough up
// or down; answers whether the press scrolls the area.
bool drag_scroll(ImGuiWindow& area) {
    ImGuiContext& g = *GImGui;
    const ImGuiIO& io = g.IO;
    ImGuiStorage& storage = area.StateStorage;
    const ImGuiID from_key = area_key(area, "##area_press_scroll");
    const ImGuiID drag_id = area_key(area, "##area_drag");
    auto press = static_cast<AreaPress>(storage.GetInt(press_key(area)));
    if (io.MouseClicked[0]) {
        press = area_takes_press(area) ? AreaPress::Pending : AreaPress::None;
        storage.SetFloat(from_key, area.Scroll.y);
    }
    const float dy = io.MousePos.y - io.MouseClickedPos[0].y;
    if (!io.MouseDown[0]) {
        if (g.ActiveId == drag_id) ImGui::ClearActiveID();
        press = AreaPress::None;
    } else if (press == AreaPress::Pending) {
        const Drift drift = drift_since_press(io);
        if (drift == Drift::Vertical) {
            // The area takes the press from the widget it began on: that one
            // is no longer active, so its release is no click, and no other
            // widget lights up under the moving pointer. Where there is
            // nothing to scroll the press stays the widget's (a slider never
            // saw it, and so sets nothing).
            const bool ours = area.ScrollMax.y > 0 && (g.ActiveId == 0 || g.ActiveIdWindow == &area);
            if (ours) ImGui::SetActiveID(drag_id, &area);
            press = ours ? AreaPress::Scrolling : AreaPress::Widget;
        } else if (drift == Drift::Sideways) {
            press = AreaPress::Widget;
        }
    } else if (press == AreaPress::Scrolling && g.ActiveId != drag_id) {
        // Something else took the pointer (the toolkit lets go of it when
        // the focus moves).
        press = AreaPress::None;
    }
    if (press == AreaPress::Scrolling) {
        ImGui::KeepAliveID(drag_id);
        // The content follows the pointer from where the press began, the
        // threshold's points included.
        ImGui::SetScrollY(&area, std::clamp(storage.GetFloat(from_key) - dy, 0.0f, area.ScrollMax.y));
    }
    storage.SetInt(press_key(area), static_cast<int>(press));
    return press == AreaPress::Scrolling;
}

void draw_scroll_bar(ImGuiWindow& area, bool scrolling) {
    if (!area.ScrollbarY) return;
    const ImGuiContext& g = *GImGui;
    ScrollBarState state = ScrollBarState::Dormant;
    if (g.ActiveId == ImGui::GetWindowScrollbarID(&area, ImGuiAxis_Y))
        state = ScrollBarState::Dragged;
    else if (scrolling || (lit_by_hover() && g.HoveredWindow == &area))
        state = ScrollBarState::Active;
    const ScrollBarLook look = scroll_bar_look(state);
    if (look.track_opacity <= 0 && look.handle_opacity <= 0) return;
    const ImRect lane = ImGui::GetWindowScrollbarRect(&area, ImGuiAxis_Y);
    const ScrollBarRects bar = scroll_bar_rects(lane.Max.x, lane.Min.y, lane.Max.y, area.InnerRect.GetHeight(),
                                                area.ContentSize.y + 2 * area.WindowPadding.y, area.Scroll.y);
    ImDrawList* dl = area.DrawList;
    // The lane lies outside the clip rectangle of the content.
    dl->PushClipRect(area.OuterRectClipped.Min, area.OuterRectClipped.Max);
    constexpr float rounding = SCROLL_BAR_WIDTH / 2;
    const auto fill = [&](const OverlayRect& r, Colour c, float opacity) {
        if (opacity > 0)
            dl->AddRectFilled(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), to_u32(with_alpha(c, opacity)),
                              rounding);
    };
    fill(bar.track, OVERLAY_FIELD_FILL, look.track_opacity);
    fill(bar.handle, OVERLAY_ACCENT, look.handle_opacity);
    dl->PopClipRect();
    if (look.handle_opacity > 0)
        record_widget("scroll handle", bar.handle.min_x, bar.handle.min_y, bar.handle.max_x, bar.handle.max_y,
                      state == ScrollBarState::Active && !scrolling);
}

}  // namespace

ScrollBarLook scroll_bar_look(ScrollBarState state) {
    switch (state) {
        case ScrollBarState::Dormant: return {0.0f, 0.0f};
        case ScrollBarState::Active: return {0.4f, 0.6f};
        case ScrollBarState::Dragged: return {0.7f, 1.0f};
    }
    return {};
}

ScrollBarRects scroll_bar_rects(float right, float top, float bottom, float visible, float content, float scroll) {
    const float length = std::max(bottom - top, 0.0f);
    const float shown = std::max({content, visible, 1.0f});
    // The handle may not fit its minimum into a very short track.
    const float handle = std::min(std::max(length * visible / shown, SCROLL_HANDLE_MIN_LENGTH), length);
    const float ratio = std::clamp(scroll / std::max(content - visible, 1.0f), 0.0f, 1.0f);
    const float handle_top = top + (length - handle) * ratio;
    const float left = right - SCROLL_BAR_WIDTH;
    return {{left, top, right, top + length}, {left, handle_top, right, handle_top + handle}};
}

bool begin_scroll_area(const char* id, float height) {
    // The toolkit's lane holds the margin and the bar; its own bar is made
    // invisible and only grabs and drags the handle.
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, SCROLL_BAR_INNER_MARGIN + SCROLL_BAR_WIDTH);
    for (const ImGuiCol c :
         {ImGuiCol_ScrollbarBg, ImGuiCol_ScrollbarGrab, ImGuiCol_ScrollbarGrabHovered, ImGuiCol_ScrollbarGrabActive})
        ImGui::PushStyleColor(c, IM_COL32(0, 0, 0, 0));
    const bool shown = ImGui::BeginChild(id, ImVec2(0, height));
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGuiWindow* area = ImGui::GetCurrentWindow();
    g_areas.push_back(area);
    // A press belongs to the window it began in: one still undecided when the
    // area was last drawn ended with it, and the area starts afresh, with no
    // press of its own, whenever it shows again.
    if (ImGui::IsWindowAppearing()) area->StateStorage.SetInt(press_key(*area), static_cast<int>(AreaPress::None));
    // A new press names its control afresh, if it began on one that asks.
    if (ImGui::GetIO().MouseClicked[0]) area->StateStorage.SetInt(pressed_control_key(*area), 0);
    return shown;
}

void end_scroll_area() {
    ImGuiWindow& area = *ImGui::GetCurrentWindow();
    if (!g_areas.empty()) g_areas.pop_back();
    draw_scroll_bar(area, drag_scroll(area));
    ImGui::EndChild();
}

bool overlay_slider(const char* label, int& value, int min, int max, const char* format) {
    const auto slider = [&] {
        return ImGui::SliderInt(label, &value, min, max, format, ImGuiSliderFlags_AlwaysClamp);
    };
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (g_areas.empty() || g_areas.back() != window) return slider();
    ImGuiIO& io = ImGui::GetIO();
    ImGuiStorage& storage = window->StateStorage;
    const ImGuiID id = window->GetID(label);
    if (io.MouseClicked[0]) {
        if (!area_takes_press(*window)) return slider();
        // The toolkit's slider takes the value under the press at once: it is
        // kept from seeing the press until the press is known to be no scroll.
        io.MouseClicked[0] = false;
        const bool changed = slider();
        io.MouseClicked[0] = true;
        if (ImGui::IsItemHovered()) storage.SetInt(pressed_control_key(*window), static_cast<int>(id));
        return changed;
    }
    const bool pending_here = static_cast<AreaPress>(storage.GetInt(press_key(*window))) == AreaPress::Pending &&
                              storage.GetInt(pressed_control_key(*window)) == static_cast<int>(id);
    if (!pending_here) return slider();
    const Drift drift = drift_since_press(io);
    if (io.MouseDown[0]) {
        // Sideways: the slider holds the press from now on and follows it.
        if (drift == Drift::Sideways) ImGui::SetActiveID(id, window);
        return slider();
    }
    // Lifted before the press became a scroll: a tap, which sets the value
    // where it was lifted, as a press held there would have. A press cut off
    // (the pointer gone) sets nothing.
    if (drift == Drift::Vertical) return slider();
    ImGui::SetActiveID(id, window);
    io.MouseDown[0] = true;
    const bool changed = slider();
    io.MouseDown[0] = false;
    ImGui::ClearActiveID();
    return changed;
}

bool escape_pressed() {
    // A window that answers Escape takes the keyboard while it is shown: the
    // keys it may act on never also reach the game below it.
    ImGui::CaptureKeyboardFromApp(true);
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

bool overlay_button(std::string_view text, float min_width) {
    return look_button(text, min_width, MIN_TARGET,
                       {OVERLAY_TEXT, OVERLAY_WIDGET_FILL, std::pair{1.0f, OVERLAY_OUTLINE}, BUTTON_ROUNDING, false});
}

bool overlay_primary_button(std::string_view text, float min_width) {
    return look_button(text, min_width, MIN_TARGET, {WHITE, OVERLAY_ACCENT, std::nullopt, BUTTON_ROUNDING, true});
}

bool overlay_danger_button(std::string_view text, float min_width) {
    return look_button(text, min_width, MIN_TARGET, {WHITE, OVERLAY_DANGER, std::nullopt, BUTTON_ROUNDING, true});
}

bool overlay_muted_button(std::string_view text, float min_width) {
    return look_button(text, min_width, MIN_TARGET,
                       {OVERLAY_MUTED_TEXT, OVERLAY_WIDGET_FILL, std::nullopt, BUTTON_ROUNDING, false});
}

void on_off_switch(bool& value, bool& changed) {
    // One name for both faces, under its row's: a press and its release,
    // which may come in different passes, fall on the same switch.
    const bool clicked =
        look_button(value ? "ON###switch" : "OFF###switch", 72, 38,
                    {OVERLAY_TEXT, value ? OVERLAY_ACCENT : OVERLAY_WIDGET_FILL, std::pair{1.0f, OVERLAY_OUTLINE},
                     BUTTON_ROUNDING, true});
    if (clicked) {
        value = !value;
        changed = true;
    }
}

void switch_row(std::string_view label, bool& value, bool& changed) {
    const std::string text(label);
    const float row_top = ImGui::GetCursorPosY();
    const float switch_height = 38;
    const float text_height = ImGui::GetTextLineHeight();
    ImGui::SetCursorPosY(row_top + (switch_height - text_height) / 2);
    ImGui::TextUnformatted(text.c_str());
    ImGui::SameLine();
    // The switch sits at the right end of the row.
    const float right = ImGui::GetWindowContentRegionMax().x;
    ImGui::SetCursorPos(ImVec2(std::max(ImGui::GetCursorPosX(), right - 72), row_top));
    ImGui::PushID(text.c_str());
    on_off_switch(value, changed);
    ImGui::PopID();
}

bool segment_button(std::string_view text, bool chosen, float width) {
    return look_button(text, width, 38,
                       {OVERLAY_TEXT, chosen ? OVERLAY_ACCENT : OVERLAY_WIDGET_FILL, std::pair{1.0f, OVERLAY_OUTLINE},
                        BUTTON_ROUNDING, false});
}

bool hud_button(std::string_view text, float min_width, bool caption) {
    ButtonLook look{caption ? WHITE : OVERLAY_TEXT, caption ? HUD_CAPTION_FILL : HUD_FILL,
                    std::pair{1.0f, OVERLAY_OUTLINE}, HUD_ROUNDING, false, vale_platform::OverlayFont::HudBold};
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 6));
    const bool clicked = look_button(text, min_width, 34, look);
    ImGui::PopStyleVar();
    return clicked;
}

void section_label(std::string_view text) {
    const std::string s(text);
    ImGui::PushFont(font_or_default(vale_platform::OverlayFont::BodyBold));
    ImGui::PushStyleColor(ImGuiCol_Text, to_vec4(OVERLAY_MUTED_TEXT));
    ImGui::TextUnformatted(s.c_str());
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace vale_game::overlay
