#pragma once
// The desktop game's own save and load dialog, drawn with the 8-bit interface
// kit: a raised box with a title bar, the saved parks of the save folder in a
// scrolled list, in save mode a file-name field, and the accept ("Open" or
// "Save") and "Cancel" buttons. The owner draws it on top of its screen, sends
// it every input first while it is open and acts on its outcome; an existing
// file is only overwritten after a Yes/No question held inside the dialog.
//
// The folder is listed once, when the dialog opens. Layout is a pure function
// of the screen size, used by both drawing and hit testing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vale_game/game_input.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/ui8/fonts.hpp"
#include "vale_game/ui8/message_box.hpp"
#include "vale_render/blit.hpp"
#include "vale_render/frame.hpp"

namespace vale_game::ui {

inline constexpr std::int32_t FILE_ROW_HEIGHT = 18;
// The longest name that can be typed, in characters.
inline constexpr std::size_t MAX_TYPED_NAME = 48;
// Two presses on one row at most this far apart choose it.
inline constexpr std::uint64_t DOUBLE_CLICK_MS = 500;

// What the dialog (or the touch file picker) answers after an input.
struct FileDialogOutcome {
    struct Open {};
    struct Chosen {
        Path path;
    };
    struct Cancelled {};
    std::variant<Open, Chosen, Cancelled> value;

    bool is_open() const { return std::holds_alternative<Open>(value); }
    bool cancelled() const { return std::holds_alternative<Cancelled>(value); }
    // The chosen path, or null.
    const Path* chosen() const {
        const auto* c = std::get_if<Chosen>(&value);
        return c ? &c->path : nullptr;
    }
};

// Every rectangle of the dialog for one screen size.
struct FileDialogLayout {
    vale_render::Rect box;
    vale_render::Rect title_bar;
    vale_render::Rect list;
    // List height L, rows shown V, scroll-bar track length T.
    std::int32_t list_height = 0;
    std::int32_t rows_shown = 1;
    std::int32_t track_length = 0;
    vale_render::Rect up_arrow;
    vale_render::Rect track;
    vale_render::Rect down_arrow;
    // Save mode only.
    vale_render::Rect name_label;
    vale_render::Rect name_field;
    vale_render::Rect accept_button;
    vale_render::Rect cancel_button;
};

// The layout in a screen of width × height; negative sizes count as 640 × 480.
FileDialogLayout file_dialog_layout(bool save_mode, std::int32_t width, std::int32_t height);

class FileDialog {
public:
    // Load mode over the folder, with legacy saved parks; the first entry selected.
    static FileDialog open_load(const Path& save_dir);
    // Save mode over the folder, own format only; the name field holds the
    // default file name of the park's name.
    static FileDialog open_save(const Path& save_dir, std::string_view park_name);

    void draw(vale_render::FrameBuffer& frame, const ui8::BitmapFonts& fonts) const;
    // `screen` is (0, 0, logical width, logical height). A double click is
    // judged by the inputs' times (`GameInput::time_ms`), and so is an answer
    // to the overwrite question. With `touch`, a press on a row that drags
    // is no first tap of a double tap.
    FileDialogOutcome handle_input(const GameInput& input, vale_render::Rect screen, const ui8::BitmapFonts& fonts,
                                   bool touch = false);
    // The path to load or to write; nothing while no name or row is chosen, or
    // while the overwrite question is asked.
    std::optional<Path> accept();
    // Appends one character to the typed name.
    void push_char(char32_t c);

    // The entry whose drawn row holds the point; nothing below the last drawn row.
    std::optional<std::size_t> row_at(const FileDialogLayout& layout, std::int32_t x, std::int32_t y) const;
    // The scroll-bar thumb (top, length) when one is shown.
    std::optional<std::pair<std::int32_t, std::int32_t>> thumb(const FileDialogLayout& layout) const;
    // The accept button is enabled.
    bool can_accept() const;

    bool save_mode = false;
    Path save_dir;
    std::vector<saves::SavedPark> entries;
    std::optional<std::size_t> selected;
    // Row and input time of the last press on a row, while its press may be
    // the first of a double click.
    std::optional<std::pair<std::size_t, std::uint64_t>> last_click;
    // Where the press on a row landed, while it is held.
    std::optional<std::pair<std::int32_t, std::int32_t>> row_press;
    std::string typed_name;
    std::size_t scroll = 0;
    // Pointer offset from the thumb's top while the thumb is dragged.
    std::optional<std::int32_t> thumb_drag;
    // Last pointer y and the pixels gathered while the list itself is dragged.
    std::optional<std::pair<std::int32_t, std::int32_t>> list_drag;
    // The overwrite question; its payload is the path to write.
    std::optional<ui8::MessageBox<Path>> overwrite;
};

}  // namespace vale_game::ui
