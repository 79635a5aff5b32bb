#pragma once
// The settings window: display, control, sound and advisor settings while the
// game runs, on the title screen and in the park. It has a desktop form (a
// plain toolkit window) and a touch form (a large-target modal window with a
// few more controls), both drawn from the game context every frame; it keeps
// nothing of its own. Every control acts at once (sound stops, music starts,
// the window mode changes on the next redraw) and the configuration file is
// written in the frame of the change, through the configuration's atomic
// write, so that dragging a slider never leaves a broken file behind.
//
// The `set_*` functions are what the controls do; they change the context
// and the configuration in it but write nothing.

#include <cstdint>

#include "vale_game/cli.hpp"
#include "vale_game/common/context.hpp"

struct ImGuiContext;

namespace vale_game::overlay {

// Runs the window for one frame while `settings_open` is set; nothing
// otherwise. The shell calls it first in every overlay pass.
void show_settings_window(ImGuiContext& ui, common::GameContext& ctx);
// The control lists of the two forms, drawn into the current window; each
// answers whether anything changed this frame.
bool settings_contents(common::GameContext& ctx);
bool touch_settings_contents(common::GameContext& ctx);

// The 16.16 group gain of a volume percentage: floor(v × 655.36).
std::uint32_t volume_gain(std::uint8_t percent);

void set_scaling(common::GameContext& ctx, Scaling scaling);
void set_fullscreen(common::GameContext& ctx, bool on);
// The live switch of the resizable park view and its configuration key.
void set_resizable_park_view(common::GameContext& ctx, bool on);
// Turning effects off silences the loop, the fire loop and every effect at
// once; in both directions the fire loop then follows the switch.
void set_effects_on(common::GameContext& ctx, bool on);
void set_background_on(common::GameContext& ctx, bool on);
void set_effects_volume(common::GameContext& ctx, int percent);
void set_music_volume(common::GameContext& ctx, int percent);
// Through the simulation's command; the world's flag shows the outcome.
void set_advisor_on(common::GameContext& ctx, bool on);

}  // namespace vale_game::overlay
