#include "vale_game/ui/file_dialog.hpp"

namespace vale_game::ui {

FileDialogLayout file_dialog_layout(bool, std::int32_t, std::int32_t) { return {}; }

FileDialog FileDialog::open_load(const Path& save_dir) {
    FileDialog d;
    d.save_dir = save_dir;
    d.entries = saves::list_saved_parks(save_dir, true);
    if (!d.entries.empty()) d.selected = 0;
    return d;
}

FileDialog FileDialog::open_save(const Path& save_dir, std::string_view park_name) {
    FileDialog d;
    d.save_mode = true;
    d.save_dir = save_dir;
    d.entries = saves::list_saved_parks(save_dir, false);
    d.typed_name = saves::default_park_file_name(park_name);
    return d;
}

void FileDialog::draw(vale_render::FrameBuffer&, const ui8::BitmapFonts&) const {}

FileDialogOutcome FileDialog::handle_input(const GameInput& input, vale_render::Rect, const ui8::BitmapFonts&,
                                           std::uint64_t) {
    if (input.kind == GameInputKind::Key && input.x == KEY_ESCAPE) return {FileDialogOutcome::Cancelled{}};
    return {FileDialogOutcome::Open{}};
}

std::optional<Path> FileDialog::accept() { return std::nullopt; }

void FileDialog::push_char(char32_t) {}

std::optional<std::size_t> FileDialog::row_at(const FileDialogLayout&, std::int32_t, std::int32_t) const {
    return std::nullopt;
}

std::optional<std::pair<std::int32_t, std::int32_t>> FileDialog::thumb(const FileDialogLayout&) const {
    return std::nullopt;
}

bool FileDialog::can_accept() const { return false; }

}  // namespace vale_game::ui
