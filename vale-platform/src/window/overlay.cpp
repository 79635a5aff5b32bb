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
#include "window/events.hpp"

namespace vale_platform {

namespace {

bool is_pointer_event(Uint32 type) {
    switch (type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

bool is_keyboard_event(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING;
}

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
    : window_(window), context_(ImGui::CreateContext()), fonts_(fonts) {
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
    ImGui_ImplOpenGL3_Init("#version 330 core");
    build_fonts(pixels_per_point);
    static constexpr std::array<SDL_SystemCursor, 9> SYSTEM{
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
    };
    for (std::size_t i = 0; i < cursors_.size(); ++i) cursors_[i] = SDL_CreateSystemCursor(SYSTEM[i]);
}

OverlayUi::~OverlayUi() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_Shutdown();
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
    if (rebuild) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

bool OverlayUi::wants_pointer() const { return ImGui::GetIO().WantCaptureMouse; }
bool OverlayUi::wants_keyboard() const { return ImGui::GetIO().WantCaptureKeyboard; }

bool OverlayUi::hold_key(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
    if (code >= keys_down_.size()) return false;
    // Nothing overtakes what waits for the same key.
    for (const SDL_Event& held : held_keys_)
        if (static_cast<std::size_t>(held.key.keysym.scancode) == code) return true;
    const bool down = event.type == SDL_KEYDOWN;
    if (keys_down_[code] == down) return false;
    if (keys_changed_[code]) return true;
    keys_down_[code] = down;
    keys_changed_[code] = true;
    return false;
}

void OverlayUi::release_held_keys() {
    keys_changed_.reset();
    std::deque<SDL_Event> waiting = std::exchange(held_keys_, {});
    for (SDL_Event& event : waiting) {
        if (hold_key(event))
            held_keys_.push_back(event);
        else
            ImGui_ImplSDL2_ProcessEvent(&event);
    }
}

bool OverlayUi::window_at(float x, float y) const {
    const ImGuiContext& g = *context_;
    for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
        // The toolkit's own hover test: a window the player may resize
        // answers a little beyond its edges.
        ImRect area = window->OuterRectClipped;
        const bool fixed = (window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_AlwaysAutoResize |
                                             ImGuiWindowFlags_NoResize)) != 0;
        area.Expand(fixed || !g.IO.ConfigWindowsResizeFromEdges ? g.Style.TouchExtraPadding : g.WindowsHoverPadding);
        if (area.Contains(ImVec2(x, y))) return true;
    }
    return false;
}

bool OverlayUi::route_pointer(const SDL_Event& event) {
    // The mouse the window system makes of a touch never reaches the
    // application: the finger's own events are the ones routed.
    if (from_touch(event)) return wants_pointer();
    // Hovering, turning the wheel, and what began before the overlay saw it.
    const auto as_the_pointer_goes = [&] { return presses_.empty() ? wants_pointer() : presses_.front().overlay; };
    Press press;
    std::optional<std::pair<float, float>> at;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            press.id = event.button.button;
            // Where the toolkit sees the button.
            at = pointer_;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            press = {true, event.tfinger.touchId, event.tfinger.fingerId};
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            at = std::pair{event.tfinger.x * static_cast<float>(w), event.tfinger.y * static_cast<float>(h)};
            break;
        }
        default:
            return as_the_pointer_goes();
    }
    const auto same = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) {
        return p.finger == press.finger && p.device == press.device && p.id == press.id;
    });
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN) {
        // Still held: its release never came.
        if (same != presses_.end()) presses_.erase(same);
        if (context_->OpenPopupStack.Size > 0)
            press.overlay = true;
        else if (!presses_.empty())
            press.overlay = presses_.front().overlay;
        else
            press.overlay = at && window_at(at->first, at->second);
        presses_.push_back(press);
        return press.overlay;
    }
    if (same == presses_.end()) return as_the_pointer_goes();
    const bool overlay = same->overlay;
    if (event.type != SDL_FINGERMOTION) presses_.erase(same);
    return overlay;
}

OverlayUi::Routing OverlayUi::on_window_event(const SDL_Event& event) {
    ImGui::SetCurrentContext(context_);
    if (hold_key(event))
        held_keys_.push_back(event);
    else
        ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_MOUSEMOTION)
        pointer_ = std::pair{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE)
        pointer_.reset();
    // The releases of what is held now may go to the window that took the
    // focus; a press that never ends must not keep the pointer.
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        presses_.clear();
    Routing r;
    if (is_pointer_event(event.type)) {
        r.consumed = route_pointer(event);
    } else if (is_keyboard_event(event.type)) {
        const bool back = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
                          event.key.keysym.sym == SDLK_AC_BACK;
        r.consumed = !back && wants_keyboard();
    }
    // What the overlay took must show on its next pass.
    r.repaint = r.consumed;
    return r;
}

OverlayUi::Output OverlayUi::pass(App& app, Control& control, float pixels_per_point) {
    ImGui::SetCurrentContext(context_);
    build_fonts(pixels_per_point);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The back end asks the window system where the pointer is, which knows
    // only while the window holds the pointer's focus; the events the overlay
    // was given say it always, touches included.
    ImGui::GetIO().MousePos = pointer_ ? ImVec2(pointer_->first, pointer_->second) : ImVec2(-FLT_MAX, -FLT_MAX);
    ImGui::NewFrame();
    app.overlay_ui(*context_, control);
    ImGui::Render();
    release_held_keys();
    Output out;
    out.draw_data = ImGui::GetDrawData();
    out.has_primitives = out.draw_data && out.draw_data->TotalVtxCount > 0;
    // A window that appears or goes needs one more pass to settle its layout.
    out.repaint_now = out.has_primitives != drew_last_frame_;
    drawing_.clear();
    if (out.has_primitives) describe_drawing(*out.draw_data, fonts_made_, drawing_);
    out.drawing = drawing_;
    return out;
}

void OverlayUi::paint(const Output& output) {
    if (!output.has_primitives) return;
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
            if (cursor >= 0 && cursor < static_cast<int>(cursors_.size()) && cursors_[cursor])
                SDL_SetCursor(cursors_[cursor]);
        }
        after.reapply_app_cursor = !over;
    }
    drew_last_frame_ = output.has_primitives;
    after.repaint_now = output.repaint_now;
    return after;
}

}  // namespace vale_platform
