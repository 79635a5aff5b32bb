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

// A finger's place in window coordinates.
std::pair<float, float> finger_at(SDL_Window* window, const SDL_TouchFingerEvent& finger) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {finger.x * static_cast<float>(w), finger.y * static_cast<float>(h)};
}

// The toolkit's mouse has the three buttons its back end knows.
std::optional<int> toolkit_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return std::nullopt;
    }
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

bool OverlayUi::must_wait(const Input& input) const {
    switch (input.kind) {
        case Input::Kind::Event: {
            const SDL_Event& event = input.event;
            if (event.type == SDL_TEXTINPUT || event.type == SDL_TEXTEDITING)
                return key_presses_ > (key_just_pressed_ ? 1 : 0);
            if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
            const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
            if (code >= keys_down_.size()) return false;
            // A repeat of a held key is a press too (see `keys_repeated_`).
            if (event.type == SDL_KEYDOWN) return keys_changed_[code] || key_presses_ > 0;
            return keys_down_[code] && keys_changed_[code];
        }
        case Input::Kind::Pointer:
            return std::find(buttons_changed_.begin(), buttons_changed_.end(), true) != buttons_changed_.end();
        case Input::Kind::Button: {
            const auto b = static_cast<std::size_t>(input.button);
            return buttons_down_[b] != input.down && buttons_changed_[b];
        }
    }
    return false;
}

void OverlayUi::apply(const Input& input) {
    key_just_pressed_ = false;
    switch (input.kind) {
        case Input::Kind::Event: {
            const SDL_Event& event = input.event;
            ImGui_ImplSDL2_ProcessEvent(&event);
            // The toolkit lets go of every key when the window loses the focus.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys_down_.reset();
            if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
            // The back end reads the modifiers of the moment; a key that
            // waited keeps those it came with.
            ImGuiIO& io = ImGui::GetIO();
            const Uint16 mod = event.key.keysym.mod;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            io.KeySuper = (mod & KMOD_GUI) != 0;
            const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
            const bool down = event.type == SDL_KEYDOWN;
            if (code >= keys_down_.size() || (!down && !keys_down_[code])) return;
            if (down && keys_down_[code]) keys_repeated_[code] = true;
            keys_down_[code] = down;
            keys_changed_[code] = true;
            if (down) {
                ++key_presses_;
                key_just_pressed_ = true;
            }
            return;
        }
        case Input::Kind::Pointer: told_pointer_ = input.at; return;
        case Input::Kind::Button: {
            const auto b = static_cast<std::size_t>(input.button);
            if (buttons_down_[b] == input.down) return;
            buttons_down_[b] = input.down;
            buttons_changed_[b] = true;
            return;
        }
    }
}

void OverlayUi::tell(const Input& input) {
    if (input.kind == Input::Kind::Pointer) {
        const auto later =
            std::find_if(held_.rbegin(), held_.rend(), [](const Input& i) { return i.kind == Input::Kind::Pointer; });
        if ((later != held_.rend() ? later->at : told_pointer_) == input.at) return;
    }
    if (!held_.empty() || must_wait(input))
        held_.push_back(input);
    else
        apply(input);
}

void OverlayUi::release_held_input() {
    keys_changed_.reset();
    buttons_changed_ = {};
    key_presses_ = 0;
    key_just_pressed_ = false;
    while (!held_.empty() && !must_wait(held_.front())) {
        apply(held_.front());
        held_.pop_front();
    }
}

void OverlayUi::tell_input_state() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = told_pointer_ ? ImVec2(told_pointer_->first, told_pointer_->second) : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t b = 0; b < buttons_down_.size(); ++b) io.MouseDown[b] = buttons_down_[b];
    // The key has been down for just long enough that the toolkit's own
    // repeat fires once in this pass, as it reckons with this pass's time step.
    for (std::size_t code = 0; code < keys_repeated_.size(); ++code)
        if (keys_repeated_[code] && io.KeysDown[code] && io.KeysDownDuration[code] >= 0.0f)
            io.KeysDownDuration[code] = io.KeyRepeatDelay - std::min(io.DeltaTime / 2, io.KeyRepeatDelay);
    keys_repeated_.reset();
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
        case SDL_FINGERMOTION:
            press = {true, event.tfinger.touchId, event.tfinger.fingerId};
            at = finger_at(window_, event.tfinger);
            break;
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

void OverlayUi::follow_pointer(const SDL_Event& event, bool overlay) {
    // The mouse the window system makes of a touch: the finger's own events
    // tell the toolkit.
    if (from_touch(event)) return;
    const auto tell_pointer = [&](std::optional<std::pair<float, float>> at) { tell(Input::pointer(at)); };
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (!game_holds_pointer()) tell_pointer(pointer_);
            return;
        case SDL_MOUSEWHEEL:
            if (!game_holds_pointer()) tell(Input::of(event));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (overlay) {
                tell_pointer(pointer_);
                if (const auto button = toolkit_button(event.button.button)) tell(Input::button_change(*button, down));
            } else if (down) {
                tell_pointer(std::nullopt);
            } else if (!game_holds_pointer()) {
                // The gesture is over: the pointer rests where it ended.
                tell_pointer(pointer_);
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const std::pair finger{event.tfinger.touchId, event.tfinger.fingerId};
            if (event.type == SDL_FINGERDOWN && !pointer_finger_) pointer_finger_ = finger;
            if (pointer_finger_ != finger) return;
            pointer_ = finger_at(window_, event.tfinger);
            if (event.type == SDL_FINGERUP) pointer_finger_.reset();
            // A lifted finger points nowhere: after the game's touch the
            // toolkit's pointer stays away.
            if (!overlay) {
                if (event.type == SDL_FINGERDOWN) tell_pointer(std::nullopt);
                return;
            }
            tell_pointer(pointer_);
            if (event.type != SDL_FINGERMOTION) tell(Input::button_change(0, event.type == SDL_FINGERDOWN));
            return;
        }
        default: return;
    }
}

bool OverlayUi::holds_pointer() const {
    if (!presses_.empty()) return presses_.front().overlay;
    if (context_->OpenPopupStack.Size > 0) return true;
    return pointer_ && window_at(pointer_->first, pointer_->second);
}

OverlayUi::Routing OverlayUi::on_window_event(const SDL_Event& event) {
    ImGui::SetCurrentContext(context_);
    Routing r;
    if (event.type == SDL_MOUSEMOTION)
        pointer_ = std::pair{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    if (is_pointer_event(event.type)) {
        r.consumed = route_pointer(event);
        follow_pointer(event, r.consumed);
    } else if (is_keyboard_event(event.type)) {
        tell(Input::of(event));
        const bool back = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
                          event.key.keysym.sym == SDLK_AC_BACK;
        r.consumed = !back && wants_keyboard();
    } else if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_LEAVE:
                pointer_.reset();
                tell(Input::pointer(std::nullopt));
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: tell(Input::of(event)); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                tell(Input::of(event));
                // The releases of what is held now may go to the window that
                // took the focus; a press that never ends must not keep the
                // pointer, nor a button stay down.
                presses_.clear();
                pointer_finger_.reset();
                for (int b = 0; b < static_cast<int>(buttons_down_.size()); ++b) tell(Input::button_change(b, false));
                break;
            default: break;
        }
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
    // The back end asks the window system where the pointer is and which
    // buttons are down, which knows only while the window holds the pointer's
    // focus, and counts a press the game took; the events the overlay was
    // given say it always, touches included. And the toolkit times a held
    // key's repeats itself: the system's repeats are pressed too.
    tell_input_state();
    ImGui::NewFrame();
    app.overlay_ui(*context_, control);
    ImGui::Render();
    release_held_input();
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
