#include "window/overlay.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

#include "vale_platform/overlay.hpp"

namespace vale_platform {

namespace {

template <class T>
void put(std::vector<std::byte>& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const std::byte*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

template <class T>
void put_all(std::vector<std::byte>& out, const ImVector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    put(out, values.Size);
    const auto* bytes = reinterpret_cast<const std::byte*>(values.Data);
    out.insert(out.end(), bytes, bytes + sizeof(T) * static_cast<std::size_t>(values.Size));
}

}  // namespace

void describe_drawing(const ImDrawData& data, std::uint32_t fonts_made, std::vector<std::byte>& out) {
    // Vertices hold no padding: their bytes are their values.
    static_assert(sizeof(ImDrawVert) == 2 * sizeof(ImVec2) + sizeof(ImU32));
    put(out, fonts_made);
    put(out, data.DisplayPos);
    put(out, data.DisplaySize);
    put(out, data.FramebufferScale);
    put(out, data.CmdListsCount);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        put_all(out, list.VtxBuffer);
        put_all(out, list.IdxBuffer);
        put(out, list.CmdBuffer.Size);
        // Field by field: a command has padding.
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            put(out, cmd.ClipRect);
            put(out, cmd.TextureId);
            put(out, cmd.VtxOffset);
            put(out, cmd.IdxOffset);
            put(out, cmd.ElemCount);
            put(out, cmd.UserCallback);
            put(out, cmd.UserCallbackData);
        }
    }
}

ImFont* overlay_font(OverlayFont font) {
    if (!ImGui::GetCurrentContext()) return nullptr;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas->Fonts.Size != static_cast<int>(OVERLAY_FONT_FACES.size())) return nullptr;
    return atlas->Fonts[static_cast<int>(font)];
}

OverlayUi::OverlayUi(SDL_Window* window, SDL_GLContext context, OverlayFonts fonts, float pixels_per_point)
    : window_(window), context_(ImGui::CreateContext()), fonts_(fonts), draws_(context != nullptr) {
    // The toolkit makes a new context current only when none is.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The toolkit's back end would set the window's cursor in every pass; the
    // game's cursor wins outside the overlay, so the loop sets cursors itself.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    if (draws_) ImGui_ImplOpenGL3_Init("#version 330 core");
    build_fonts(pixels_per_point);
    static constexpr std::array<SDL_SystemCursor, 9> SYSTEM{
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
    };
    for (std::size_t i = 0; i < cursors_.size(); ++i) cursors_[i] = SDL_CreateSystemCursor(SYSTEM[i]);
    input_ = std::make_unique<InputBridge>(window, context_);
}

OverlayUi::~OverlayUi() {
    ImGui::SetCurrentContext(context_);
    if (draws_) ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    for (SDL_Cursor* c : cursors_)
        if (c) SDL_FreeCursor(c);
}

void OverlayUi::build_fonts(float pixels_per_point) {
    const float scale = pixels_per_point > 0.0f && std::isfinite(pixels_per_point) ? pixels_per_point : 1.0f;
    if (scale == font_scale_) return;
    const bool rebuild = font_scale_ != 0.0f;
    font_scale_ = scale;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    if (!fonts_.regular.empty() && !fonts_.bold.empty()) {
        for (const OverlayFontFace& face : OVERLAY_FONT_FACES) {
            const auto data = face.bold ? fonts_.bold : fonts_.regular;
            ImFontConfig config;
            // The bytes belong to the application for the whole run.
            config.FontDataOwnedByAtlas = false;
            io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()),
                                           face.size * scale, &config);
        }
    } else {
        io.Fonts->AddFontDefault();
    }
    // Glyphs are rasterised at the window's pixel size and drawn at point size.
    io.FontGlobalScale = 1.0f / scale;
    io.Fonts->Build();
    ++fonts_made_;
    if (rebuild && draws_) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

bool OverlayUi::wants_pointer() const { return ImGui::GetIO().WantCaptureMouse; }
bool OverlayUi::wants_keyboard() const { return ImGui::GetIO().WantCaptureKeyboard; }

OverlayUi::Output OverlayUi::pass(App& app, Control& control, float pixels_per_point, GameSide& game,
                                  std::vector<std::byte>* drawing) {
    ImGui::SetCurrentContext(context_);
    build_fonts(pixels_per_point);
    if (draws_) ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (pinned_clock_) ImGui::GetIO().DeltaTime = static_cast<float>(std::max(*pinned_clock_ - ImGui::GetTime(), 0.0));
    // The back end asks the window system where the pointer is and which
    // buttons are down, which knows only while the window holds the pointer's
    // focus, and counts a press the game took: the bridge tells the toolkit
    // its input itself, touches included.
    input_->before_new_frame();
    ImGui::NewFrame();
    input_->after_new_frame();
    control.overlay_input_ms = game.input_time(input_->acted_on_at());
    control.overlay_drawn = drawing != nullptr;
    app.overlay_ui(*context_, control);
    ImGui::Render();
    Output out;
    out.draw_data = ImGui::GetDrawData();
    out.has_primitives = out.draw_data && out.draw_data->TotalVtxCount > 0;
    // A window that appears or goes needs one more pass to settle its layout.
    out.repaint_now = out.has_primitives != drew_last_frame_;
    if (drawing) {
        drawing->clear();
        if (out.has_primitives) describe_drawing(*out.draw_data, fonts_made_, *drawing);
    }
    out.input_taken = input_->after_pass(game);
    return out;
}

void OverlayUi::paint(const Output& output) {
    if (!output.has_primitives || !draws_) return;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_RenderDrawData(output.draw_data);
}

OverlayUi::After OverlayUi::handle_platform_output(const Output& output) {
    ImGui::SetCurrentContext(context_);
    After after;
    if (output.has_primitives || drew_last_frame_) {
        const bool over = output.has_primitives && wants_pointer();
        if (over) {
            const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
            // The game may have set its own meanwhile: the window's is asked.
            if (cursor >= 0 && cursor < static_cast<int>(cursors_.size()) && cursors_[cursor] &&
                SDL_GetCursor() != cursors_[cursor])
                SDL_SetCursor(cursors_[cursor]);
            own_cursor_shown_ = true;
        }
        after.reapply_app_cursor = !over && own_cursor_shown_;
        if (after.reapply_app_cursor) own_cursor_shown_ = false;
    }
    drew_last_frame_ = output.has_primitives;
    after.repaint_now = output.repaint_now;
    return after;
}

}  // namespace vale_platform
