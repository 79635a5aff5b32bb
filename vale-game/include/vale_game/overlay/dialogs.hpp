#pragma once
// Small touch-mode pieces of the overlay: the confirmation dialog (the touch
// form of the 8-bit message box, answering with the same buttons), the
// ranger-name dialog (edits the context's name in place) and the title
// screen's floating Settings button.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vale_game/ui8/message_box.hpp"

struct ImGuiContext;

namespace vale_game::overlay {

inline constexpr std::size_t RANGER_NAME_LIMIT = 16;

// The name screen's two flags for the dialog.
struct NameDialogState {
    bool open = false;
    // The text field should take the keyboard focus once.
    bool focus_request = false;
};

// Shows the dialog for one frame; None while unanswered. Escape answers at
// once: OK, No or Cancel by kind. Not `answerable` (the input of this pass
// was made before the question had been in sight long enough), it shows and
// answers nothing. `drawn`, where given, tells whether this frame draws the
// dialog (`end_modal_window`).
ui8::MessageBoxButton show_confirm_dialog(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets,
                                          std::string_view text, ui8::MessageBoxKind kind, bool answerable,
                                          bool* drawn = nullptr);
// Shows the dialog while it is open; Escape, a tap outside, Enter on leaving
// the field or "Done" close it (clearing both flags). The typed name stays.
void show_ranger_name_dialog(NameDialogState& state, ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets,
                             std::string& ranger_name);
// The dialog's content; sets `done` when the player is finished.
void ranger_name_editor(std::string& ranger_name, bool& focus_request, bool& done);
// The title screen's button, in an area placed at the screen's top right;
// sets `settings_open` when pressed.
void settings_button(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, bool& settings_open);

}  // namespace vale_game::overlay
