#pragma once
// The touch file picker: the touch-mode counterpart of the 8-bit save and
// load dialog. A modal overlay window lists the saved parks of the save folder
// with their age and format, lets the player pick one to load or type a name
// to save under, asks before overwriting a file and deletes saved parks after
// a question. It only chooses a path; the caller saves or loads. Listing,
// naming and sorting are the saved-park helpers', so the picker and the 8-bit
// dialog always show the same files in the same order.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/cli.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/message_box.hpp"

struct ImGuiContext;

namespace vale_game::overlay {

using ui::FileDialogOutcome;

// The longest name that can be typed, in characters (not bytes).
inline constexpr std::size_t PICKER_NAME_LIMIT = 48;

// The age line of a listed park: "Just now", "5m ago", "2h ago", "3d ago",
// with "Autosave · " before it for the autosave; "Autosave" alone and nothing
// for other parks when there is no modification time or the clock is behind it.
// Times are nanoseconds since 1970.
std::optional<std::string> park_age_line(const saves::SavedPark& park, std::optional<std::int64_t> now_ns);
// "PRK" for the earlier edition's parks, "VPK" otherwise.
std::string_view park_tag(std::string_view file_name);

// The system clock in nanoseconds since 1970; nothing when it cannot tell.
std::optional<std::int64_t> system_clock_ns();

class FilePicker {
public:
    // Load mode: every saved park, legacy ones too; the first one selected.
    static FilePicker open_load(const Path& folder);
    // Save mode: the own format only; the park's name proposed as file name.
    static FilePicker open_save(const Path& folder, std::string_view park_name);

    // Runs the picker for one frame. `input_ms`: when the player made the
    // input this frame acts on (`GameContext::input_ms`); the overwrite
    // question and the delete confirmation take no answer made before they
    // had been in sight long enough (`sight`). `seen`: this frame is drawn
    // and presented, with the window in the player's sight.
    FileDialogOutcome show(ImGuiContext& ui, const std::array<std::uint32_t, 4>& insets, std::uint64_t input_ms,
                           bool seen = false);
    // What the accept button or Enter in the name field does: may raise the
    // overwrite question instead of answering.
    FileDialogOutcome accept();
    // The accept button may be used.
    bool can_accept() const;
    // Back closes the innermost question first; false when none was open, so
    // the picker itself is to close.
    bool close_question();
    // The overwrite question or the delete confirmation is up.
    bool asking() const { return pending_overwrite || (pending_delete && *pending_delete < entries.size()); }
    // Removes the entry's file and lists the folder again; a failure is
    // kept as the error line and the list is unchanged.
    void delete_entry(std::size_t index);

    std::optional<std::size_t> selected;
    std::optional<std::size_t> pending_delete;
    Path folder;
    std::vector<saves::SavedPark> entries;
    std::string name;
    std::optional<Path> pending_overwrite;
    std::optional<std::string> error;
    // The question shown: since when the player has had it in sight.
    ui8::QuestionSight sight = ui8::QuestionSight::question();
    bool save_mode = false;
    // Gives the ages their "now"; tests set their own.
    std::function<std::optional<std::int64_t>()> clock = system_clock_ns;

private:
    // `answerable`: the question shown may take an answer now.
    void body(FileDialogOutcome& outcome, bool answerable);
    void list(std::optional<std::int64_t> now);
};

}  // namespace vale_game::overlay
