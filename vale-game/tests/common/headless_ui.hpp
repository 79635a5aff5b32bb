#pragma once
// A headless toolkit context for the overlay's tests: no renderer, only the
// font atlas built; frames are stepped by hand, and widgets are found and
// pressed where the overlay's test hook saw them.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "vale_game/overlay/test_hook.hpp"

namespace vale_test_ui {

// Key numbers the toolkit's key map points at; tests hold them down by these.
constexpr int KEY_ESC = 27, KEY_RETURN = 13, KEY_LEFT = 37;

class HeadlessUi {
public:
    HeadlessUi(float width, float height, float pixels_per_point = 1.0f) {
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DisplayFramebufferScale = ImVec2(pixels_per_point, pixels_per_point);
        io.DeltaTime = 1.0f / 60.0f;
        io.KeyMap[ImGuiKey_Escape] = KEY_ESC;
        io.KeyMap[ImGuiKey_Enter] = KEY_RETURN;
        io.KeyMap[ImGuiKey_LeftArrow] = KEY_LEFT;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        vale_game::overlay::set_widget_recorder(&widgets);
    }
    ~HeadlessUi() {
        vale_game::overlay::set_widget_recorder(nullptr);
        ImGui::DestroyContext(ctx_);
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    ImGuiContext& ui() { return *ctx_; }

    // One frame; keys listed are held down during it.
    void frame(const std::function<void()>& body, std::initializer_list<int> keys = {}) {
        ImGuiIO& io = ImGui::GetIO();
        for (int k : keys) io.KeysDown[k] = true;
        widgets.clear();
        ImGui::NewFrame();
        body();
        ImGui::Render();
        for (int k : keys) io.KeysDown[k] = false;
    }
    // Moves the pointer to (x, y), presses and releases it over three frames
    // running the same body, then runs frames_after_click more.
    void click(float x, float y, const std::function<void()>& body) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        frame(body);
        io.MouseDown[0] = true;
        frame(body);
        io.MouseDown[0] = false;
        frame(body);
        for (int i = 0; i < frames_after_click; ++i) frame(body);
    }
    // Presses at the first point, spends a frame at each of the others with
    // the button held and releases at the last, then runs frames_after_click
    // more.
    void drag(const std::vector<ImVec2>& path, const std::function<void()>& body) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = path.front();
        frame(body);
        io.MouseDown[0] = true;
        for (const ImVec2& p : path) {
            io.MousePos = p;
            frame(body);
        }
        io.MouseDown[0] = false;
        frame(body);
        for (int i = 0; i < frames_after_click; ++i) frame(body);
    }
    const vale_game::overlay::WidgetRecord* find(std::string_view label) const {
        for (const auto& w : widgets)
            if (w.label == label) return &w;
        return nullptr;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& w : widgets) out.push_back(w.label);
        return out;
    }
    // Clicks the widget of the last frame with that label, at the fraction fx
    // of its width and halfway down.
    void click_widget(std::string_view label, const std::function<void()>& body, float fx = 0.5f) {
        const vale_game::overlay::WidgetRecord* w = find(label);
        ASSERT_NE(w, nullptr) << label;
        click(w->min_x + (w->max_x - w->min_x) * fx, (w->min_y + w->max_y) / 2, body);
    }
    float window_width(const char* name) const {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        return w ? w->Size.x : -1.0f;
    }
    // The first window whose name holds the text.
    const ImGuiWindow* window(std::string_view part) const {
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string_view(w->Name).find(part) != std::string_view::npos) return w;
        return nullptr;
    }

    std::vector<vale_game::overlay::WidgetRecord> widgets;
    // Frames run after a click's release, so that the widgets seen are those
    // of the state the click led to.
    int frames_after_click = 0;

private:
    ImGuiContext* ctx_ = nullptr;
};

}  // namespace vale_test_ui
