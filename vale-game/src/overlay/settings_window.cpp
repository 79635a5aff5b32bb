/*
 * Draws the settings as a desktop window or as a touch sheet, depending on ctx.touch, and applies
 * a change as soon as it is made. The controls are filled on each frame from the live settings,
 * the sound player and the simulation. Most changes go through a setter, which updates the live
 * value and its copy in ctx.settings.config; options held in the config alone are written there
 * directly. Both contents functions answer whether anything changed, and show_settings_window then
 * saves the config once for that frame.
 */
#include "vale_game/overlay/settings_window.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "vale_base/text.hpp"
#include "vale_game/overlay/style.hpp"
#include "vale_game/overlay/test_hook.hpp"
#include "vale_platform/overlay.hpp"
#include "vale_sim/commands.hpp"

namespace vale_game::overlay {

namespace {

using common::GameContext;

// The fallback matters beyond drawing: show_settings_window reads FontSize through this pointer.
ImFont* font_or_default(vale_platform::OverlayFont which) {
    ImFont* f = vale_platform::overlay_font(which);
    return f ? f : ImGui::GetFont();
}

// A section heading of the desktop form.
void heading(const char* text) {
    ImGui::PushFont(font_or_default(vale_platform::OverlayFont::BodyBold));
    ImGui::TextUnformatted(text);
    ImGui::PopFont();
}

// Reads the rectangle of the item submitted last, so it has to follow its control before another
// item is made.
void record_last(const char* label) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    record_widget(label, min.x, min.y, max.x, max.y);
}

void small_text(const std::string& text, bool muted) {
    ImGui::PushFont(font_or_default(vale_platform::OverlayFont::Small));
    if (muted) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(to_u32(OVERLAY_MUTED_TEXT)));
    // A wrap position of 0 breaks lines at the right edge of the window, which long folder paths
    // need.
    ImGui::PushTextWrapPos(0.0f);
    // Unformatted, so a percent sign in a path is printed and not read as a format.
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    if (muted) ImGui::PopStyleColor();
    ImGui::PopFont();
}

bool checkbox(const char* label, bool& value) {
    const bool changed = ImGui::Checkbox(label, &value);
    record_last(label);
    return changed;
}

// A percentage slider; answers the new value when it moved.
bool percent_slider(const char* label, std::uint8_t current, int& value) {
    // The stored volume is a byte but the slider needs an int. Setting value first, moved or not,
    // lets callers reuse one variable for several sliders.
    value = current;
    const bool changed = overlay_slider(label, value, 0, 100, "%d%%");
    record_last(label);
    // An edit that ends on the value already stored does not count, which spares a needless save.
    return changed && value != current;
}

bool touch_switch(const char* label, bool& value) {
    bool changed = false;
    switch_row(label, value, changed);
    // The switch is the last item switch_row submits, so the record covers the switch and not the
    // label.
    record_last(label);
    return changed;
}

// The label of a touch row, then the item on the same line.
void row_label(const char* label, float item_height) {
    const float top = ImGui::GetCursorPosY();
    // Lowers the label to the middle of the item: an item 38 high and text 18 high give 10 points.
    // The floor of 0 keeps a label taller than its item from moving up.
    ImGui::SetCursorPosY(top + std::max(0.0f, (item_height - ImGui::GetTextLineHeight()) / 2));
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    // SameLine keeps the lowered height of the label, so the cursor is put back to let the item
    // start at the top of the row.
    ImGui::SetCursorPosY(top);
}

}  // namespace

// Maps 0 to 100 percent onto 0 to 65536, dropping the fraction: 1 gives 655, 50 gives 32768 and
// 100 gives 65536. The multiplier lies just above 655.36 × 2^32; rounded down instead, 100 would
// end at 65535. The product needs 64 bits.
std::uint32_t volume_gain(std::uint8_t percent) {
    // 655.36 as a 32.32 fraction, so no rounding of a float decides the gain.
    return static_cast<std::uint32_t>((std::uint64_t{percent} * 2814749769728ULL) >> 32);
}

// The live value and the config copy must be set together: the window shows the first and
// save_config is called for the second.
void set_scaling(GameContext& ctx, Scaling scaling) {
    ctx.settings.scaling = scaling;
    ctx.settings.config.scaling = scaling;
    // Choosing Integer also clears a fit request that is still set.
    ctx.fit_request = scaling == Scaling::Fit;
}

void set_fullscreen(GameContext& ctx, bool on) {
    ctx.settings.fullscreen = on;
    ctx.settings.config.fullscreen = on;
    // The request carries the wanted state, so leaving fullscreen passes through here too.
    ctx.fullscreen_request = on;
}

void set_resizable_park_view(GameContext& ctx, bool on) {
    ctx.settings.resizable_park_view = on;
    ctx.settings.config.resizable_park_view = on;
}

void set_effects_on(GameContext& ctx, bool on) {
    ctx.sound_player.set_effects_on(on);
    // The config holds the opposite sense: effects on is stored as sound_off false. Music and the
    // advisor are stored the same way.
    ctx.settings.config.sound_off = !on;
}

void set_background_on(GameContext& ctx, bool on) {
    // set_music takes no argument, so the new flag is written before the call.
    ctx.sound_player.background_on = on;
    ctx.sound_player.set_music();
    ctx.settings.config.music_off = !on;
}

void set_effects_volume(GameContext& ctx, int percent) {
    // Clamped before it is narrowed to a byte, where 300 would otherwise wrap to 44.
    const auto v = static_cast<std::uint8_t>(std::clamp(percent, 0, 100));
    ctx.sound_player.effects_volume = v;
    // There may be no audio output. The volume is still kept and stored in the config then.
    if (ctx.sound_player.audio)
        ctx.sound_player.audio->mixer.set_group_gain(vale_audio::GROUP_EFFECTS, volume_gain(v), 0);
    ctx.settings.config.effects_volume = v;
}

// Works as set_effects_volume does, on the background group. The on/off flag is separate and stays
// as it was.
void set_music_volume(GameContext& ctx, int percent) {
    const auto v = static_cast<std::uint8_t>(std::clamp(percent, 0, 100));
    ctx.sound_player.music_volume = v;
    if (ctx.sound_player.audio)
        ctx.sound_player.audio->mixer.set_group_gain(vale_audio::GROUP_BACKGROUND, volume_gain(v), 0);
    ctx.settings.config.music_volume = v;
}

// The live flag belongs to the simulation, so it is changed by a command and not written here; the
// contents functions read it back from the world. The config is updated whatever the command
// answers.
void set_advisor_on(GameContext& ctx, bool on) {
    (void)ctx.send_command(vale_sim::cmd::SetAdvisorOn{on});
    ctx.settings.config.mallo_off = !on;
}

bool settings_contents(GameContext& ctx) {
    bool changed = false;
    auto& config = ctx.settings.config;

    heading("Display");
    ImGui::TextUnformatted("Scaling:");
    ImGui::SameLine();
    // Taken once before both buttons, so a click on the first does not alter how the second is
    // drawn or tested in the same frame.
    const Scaling scaling = ctx.settings.scaling;
    // A click on the option already chosen is ignored, so it neither raises a new request nor
    // causes a save.
    if (ImGui::RadioButton("Integer (sharp pixels)", scaling == Scaling::Integer) && scaling != Scaling::Integer) {
        set_scaling(ctx, Scaling::Integer);
        changed = true;
    }
    record_last("Integer (sharp pixels)");
    ImGui::SameLine();
    if (ImGui::RadioButton("Fit (fill window)", scaling == Scaling::Fit) && scaling != Scaling::Fit) {
        set_scaling(ctx, Scaling::Fit);
        changed = true;
    }
    record_last("Fit (fill window)");
    // The checkbox flips this copy; the setter then carries the new value to all the places that
    // hold it.
    bool fullscreen = ctx.settings.fullscreen;
    if (checkbox("Fullscreen", fullscreen)) {
        set_fullscreen(ctx, fullscreen);
        changed = true;
    }
    bool resizable = ctx.settings.resizable_park_view;
    if (checkbox("Resizable park view (larger than 640×480)", resizable)) {
        set_resizable_park_view(ctx, resizable);
        changed = true;
    }
    ImGui::Separator();

    heading("Controls");
    // Bound straight to the config, as there is no other copy to keep in step. With |= the
    // checkbox is drawn even when changed is already true, which a short-circuiting || would
    // prevent.
    changed |= checkbox("WASD viewport scrolling", config.wasd_scroll);
    small_text("Arrow keys always scroll", false);
    ImGui::Separator();

    heading("Audio");
    bool effects = ctx.sound_player.effects_on;
    if (checkbox("Sound effects", effects)) {
        set_effects_on(ctx, effects);
        changed = true;
    }
    int volume = 0;
    if (percent_slider("Effects volume", ctx.sound_player.effects_volume, volume)) {
        set_effects_volume(ctx, volume);
        changed = true;
    }
    bool background = ctx.sound_player.background_on;
    if (checkbox("Background sounds & music", background)) {
        set_background_on(ctx, background);
        changed = true;
    }
    if (percent_slider("Music volume", ctx.sound_player.music_volume, volume)) {
        set_music_volume(ctx, volume);
        changed = true;
    }
    ImGui::Separator();

    heading("Mallo");
    bool advisor = ctx.simulation.world().advisor_on;
    if (checkbox("Mallo hints & appearances", advisor)) {
        set_advisor_on(ctx, advisor);
        changed = true;
    }
    return changed;
}

bool touch_settings_contents(GameContext& ctx) {
    bool changed = false;
    auto& config = ctx.settings.config;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;

    section_label("Display");
    // 38 is the height segment_button asks for, so label and buttons line up.
    row_label("Scaling:", 38.0f);
    const Scaling scaling = ctx.settings.scaling;
    if (segment_button("Fit Screen", scaling == Scaling::Fit, 120.0f) && scaling != Scaling::Fit) {
        set_scaling(ctx, Scaling::Fit);
        changed = true;
    }
    ImGui::SameLine();
    if (segment_button("Sharp Integer", scaling == Scaling::Integer, 120.0f) && scaling != Scaling::Integer) {
        set_scaling(ctx, Scaling::Integer);
        changed = true;
    }
    bool widescreen = ctx.settings.resizable_park_view;
    if (touch_switch("Widescreen park view", widescreen)) {
        set_resizable_park_view(ctx, widescreen);
        changed = true;
    }
    // Reads the setting again after the switch above, so the size row comes or goes in the very
    // frame the switch is used.
    if (ctx.settings.resizable_park_view) {
        // The position in this list is the stored ui_scale: 0 is Auto and 3 is 3×. Reordering the
        // entries would change what saved configs mean.
        static constexpr const char* SIZES[] = {"Auto", "1×", "2×", "3×", "4×"};
        row_label("UI Size:", 38.0f);
        // The content edge is relative to the window while item rectangles are in screen
        // coordinates, so the window's position is added before they are compared.
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        for (std::uint8_t i = 0; i < std::size(SIZES); ++i) {
            // Wraps a button that would pass the edge. With a spacing of 10, a previous button
            // ending at 300 needs an edge of at least 364. The first button stays on the label's
            // line.
            if (i > 0 && ImGui::GetItemRectMax().x + spacing + 54.0f <= right) ImGui::SameLine();
            if (segment_button(SIZES[i], config.ui_scale == i, 54.0f) && config.ui_scale != i) {
                config.ui_scale = i;
                changed = true;
            }
        }
    }
    bool fullscreen = ctx.settings.fullscreen;
    if (touch_switch("Fullscreen", fullscreen)) {
        set_fullscreen(ctx, fullscreen);
        changed = true;
    }
    ImGui::Separator();

    section_label("Touch Controls");
    changed |= touch_switch("Drag to aim buildings (release to place)", config.touch_place_on_release);
    small_text("Tip: Drag with 1 finger to pan (no tool) or 2 fingers anytime. Long-press controls for captions.",
               true);
    ImGui::Separator();

    section_label("Audio");
    bool effects = ctx.sound_player.effects_on;
    if (touch_switch("Sound effects", effects)) {
        set_effects_on(ctx, effects);
        changed = true;
    }
    int volume = 0;
    row_label("Effects vol:", ImGui::GetFrameHeight());
    // Holds for the next item only, so it stands directly before the slider.
    ImGui::SetNextItemWidth(220.0f);
    // The leading "##" hides the slider's own label, since row_label has already drawn one.
    if (percent_slider("##effects_volume", ctx.sound_player.effects_volume, volume)) {
        set_effects_volume(ctx, volume);
        changed = true;
    }
    // A second record of the same slider, under the label that the user sees.
    record_last("Effects vol:");
    bool background = ctx.sound_player.background_on;
    if (touch_switch("Background music", background)) {
        set_background_on(ctx, background);
        changed = true;
    }
    row_label("Music vol:", ImGui::GetFrameHeight());
    ImGui::SetNextItemWidth(220.0f);
    if (percent_slider("##music_volume", ctx.sound_player.music_volume, volume)) {
        set_music_volume(ctx, volume);
        changed = true;
    }
    record_last("Music vol:");
    ImGui::Separator();

    section_label("Mallo");
    bool advisor = ctx.simulation.world().advisor_on;
    if (touch_switch("Mallo hints & appearances", advisor)) {
        set_advisor_on(ctx, advisor);
        changed = true;
    }
    ImGui::Separator();

    section_label("Storage");
    // The game folder line appears only when data is loaded and its folder is known; both tests
    // guard the dereference below.
    if (ctx.data && ctx.data->game_dir)
        small_text(fmt::format("Game files: {}", vale_base::path_text(*ctx.data->game_dir)), true);
    small_text(fmt::format("Saves folder: {}", vale_base::path_text(ctx.save_dir_or_current())), true);
    record_last("Saves folder");
    return changed;
}

void show_settings_window(ImGuiContext& ui, GameContext& ctx) {
    ImGui::SetCurrentContext(&ui);
    // Must come before escape_pressed, which takes the keyboard from the game whenever it is
    // called.
    if (!ctx.settings_open) return;
    if (escape_pressed()) {
        ctx.settings_open = false;
        return;
    }
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    bool changed = false;
    if (ctx.touch) {
        // Drawn before the window, which casts its shadow onto it. A click outside closes at once,
        // with no change pending that would need saving.
        if (show_backdrop(ui, "touch_settings_backdrop")) {
            ctx.settings_open = false;
            return;
        }
        const OverlayRect safe = safe_area_rect(ui, ctx.insets);
        const float w = std::min(560.0f, std::max(300.0f, safe.width() - 24.0f));
        const float h = std::max(240.0f, safe.height() - 24.0f);
        // Equal minimum and maximum pin the height, which begin_modal_window would otherwise fit
        // to the content.
        ImGui::SetNextWindowSizeConstraints(ImVec2(w, h), ImVec2(w, h));
        begin_modal_window("Verdale Settings###touch_settings_window", screen.x / 2, screen.y / 2, 0.5f, 0.5f, w);
        const float top = ImGui::GetCursorPosY();
        ImFont* heading = font_or_default(vale_platform::OverlayFont::Heading);
        ImGui::SetCursorPosY(top + std::max(0.0f, (MIN_TARGET - heading->FontSize) / 2));
        ImGui::PushFont(heading);
        ImGui::TextUnformatted("Settings");
        ImGui::PopFont();
        ImGui::SetCursorPos(ImVec2(ImGui::GetWindowContentRegionMax().x - 104.0f, top));
        // Only remembered here: the rest of the frame is still drawn and the window properly ended
        // before the flag is cleared.
        const bool done = overlay_primary_button("Done", 104.0f);
        ImGui::Separator();
        // changed stays false when the area is not shown, while end_scroll_area is called in both
        // cases.
        if (begin_scroll_area("touch_settings_scroll", fitted_scroll_height())) changed = touch_settings_contents(ctx);
        end_scroll_area();
        end_modal_window();
        if (done) ctx.settings_open = false;
    } else {
        // The toolkit clears this when the cross in the title bar is clicked; the Close button
        // below sets its own flag.
        bool open = true;
        // Centred again on every frame, so the window stays in the middle as its size follows the
        // content.
        ImGui::SetNextWindowPos(ImVec2(screen.x / 2, screen.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
        bool close = false;
        if (ImGui::Begin("Verdale Settings", &open, flags)) {
            // Tightens only the vertical spacing. It is pushed and popped inside the block, so a
            // window that is not drawn leaves the style stack balanced.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
            changed = settings_contents(ctx);
            ImGui::Separator();
            close = ImGui::Button("Close");
            record_last("Close");
            ImGui::PopStyleVar();
        }
        ImGui::End();
        if (!open || close) ctx.settings_open = false;
    }
    // Reached by both forms, also in the frame that closes the window. A slider being dragged
    // saves on each frame in which its value changes.
    if (changed) ctx.save_config();
}

}  // namespace vale_game::overlay
