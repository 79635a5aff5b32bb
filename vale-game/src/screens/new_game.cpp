/*
 * Walks the player through setting up a park: name and difficulty, then location, then map. Each
 * screen draws from the game context and answers input with a ScreenAction that tells the caller
 * where to go next. Name, difficulty and climate are kept in the context rather than in the
 * screens, so they survive going back and forth. The map screen generates a map when it is
 * constructed and again on request, and its Next button sends the collected choices to the
 * simulation.
 */
#include "vale_game/screens/new_game.hpp"

#include <utility>

#include "vale_game/screens/climate.hpp"
#include "vale_game/text_edit.hpp"
#include "vale_game/ui8/text.hpp"
#include "vale_render/minimap.hpp"
#include "vale_render/spans.hpp"

namespace vale_game::screens {

namespace {

constexpr std::uint8_t TITLE_FONT = 5, DIFFICULTY_FONT = 4, FIELD_FONT = 2, CLIMATE_NAME_FONT = 4;
constexpr std::uint8_t TITLE_COLOUR = 151, LOCATION_TITLE_COLOUR = 173, FIELD_COLOUR = 18;
// HOVER marks the chosen difficulty as well as a button under the pointer.
constexpr std::uint8_t HOVER = 56, PLAIN = 151;

bool inside(const vale_render::Rect& r, std::int32_t x, std::int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Clears the frame and draws the screen's background picture, when there is one.
void draw_background(vale_render::FrameBuffer& frame, const common::GameContext& ctx, std::uint32_t id) {
    frame.fill_rect(0, 0, frame.width, frame.height, 0);
    vale_render::blit_stored(frame, *ctx.data, id, 0, 0);
}

void label(vale_render::FrameBuffer& frame, const common::GameContext& ctx, vale_render::Rect rect,
           std::string text, std::uint8_t font, std::uint8_t colour, bool shadow,
           std::uint8_t h_align = ui8::ALIGN_CENTRE, std::uint8_t v_align = ui8::ALIGN_CENTRE) {
    ui8::draw_label(frame, ui8::Label{rect, std::move(text), colour, font, h_align, v_align, shadow}, ctx.fonts);
}

bool is_press(const GameInput& input) { return input.kind == GameInputKind::Press; }
// For a Key event x holds the key code, not a position, so the kind has to be tested first.
bool is_escape(const GameInput& input) { return input.kind == GameInputKind::Key && input.x == KEY_ESCAPE; }

}  // namespace

// ---- name ------------------------------------------------------------------

void NameScreen::draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const {
    draw_background(frame, ctx, NAME_BITMAP);
    label(frame, ctx, {85, 85, 470, 35}, "What is your name?", TITLE_FONT, TITLE_COLOUR, true);
    // The box is filled before the text, since filling it afterwards would paint over the name.
    frame.fill_rect(NAME_FIELD.x, NAME_FIELD.y, NAME_FIELD.width, NAME_FIELD.height, FIELD_COLOUR);
    // The caret always stands at the end: only the last character can be removed.
    label(frame, ctx, NAME_FIELD, ctx.ranger_name + "_", FIELD_FONT, 0, false);
    label(frame, ctx, {85, 175, 470, 30}, "How hard do you want your game to be?", TITLE_FONT, TITLE_COLOUR, true);
    for (std::size_t i = 0; i < DIFFICULTY_BUTTONS.size(); ++i) {
        const auto& b = DIFFICULTY_BUTTONS[i];
        // The index of a button is the difficulty value itself, so reordering DIFFICULTY_BUTTONS
        // changes what a stored difficulty means.
        label(frame, ctx, b.rect, std::string(b.label), DIFFICULTY_FONT, ctx.difficulty == i ? HOVER : PLAIN, true);
    }
}

ScreenAction NameScreen::handle_input(const GameInput& input, common::GameContext& ctx) {
    auto& sound = ctx.sound_player;
    if (input.kind == GameInputKind::Key) {
        if (input.x == KEY_ESCAPE) {
            // Escape first closes an open editor and stays on this screen; only the next one leads
            // back to the main menu.
            if (editor_open) {
                editor_open = false;
                editor_focus = false;
                return ScreenAction::None;
            }
            sound.play_sound(BACK_SOUND);
            return ScreenAction::ToMainMenu;
        }
        sound.play_sound(KEY_SOUND);
        // Every key other than Escape goes to the name, and the sound plays even when
        // type_name_key then rejects the code.
        type_name_key(ctx.ranger_name, input.x);
        return ScreenAction::None;
    }
    if (!is_press(input)) return ScreenAction::None;
    const std::int32_t x = input.x, y = input.y;
    // Without touch mode a press on the field does nothing special, because keys are typed into
    // the name at all times.
    if (ctx.touch && inside(NAME_FIELD, x, y)) {
        editor_open = true;
        editor_focus = true;
        return ScreenAction::None;
    }
    for (std::size_t i = 0; i < DIFFICULTY_BUTTONS.size(); ++i) {
        if (!inside(DIFFICULTY_BUTTONS[i].rect, x, y)) continue;
        sound.play_sound(DIFFICULTY_SOUND);
        ctx.difficulty = static_cast<std::uint8_t>(i);
        return ScreenAction::None;
    }
    if (inside(NEXT_BUTTON, x, y)) {
        sound.play_sound(NEXT_SOUND);
        return ScreenAction::ToLocation;
    }
    if (inside(BACK_BUTTON, x, y)) {
        sound.play_sound(BACK_SOUND);
        return ScreenAction::ToMainMenu;
    }
    return ScreenAction::None;
}

void type_name_key(std::string& name, std::int32_t code) {
    // Backspace is handled before the length limit, so a full name can still be shortened.
    if (code == KEY_BACKSPACE) {
        pop_char(name);
        return;
    }
    // Control codes 0 to 31 and 127 to 159 are refused, as are surrogates, which are not
    // characters and have no valid UTF-8 form. For example, 233 is accepted and 127 is not.
    const bool printable = (code >= 32 && code <= 126) || (code >= 160 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF));
    if (!printable || char_count(name) >= NAME_LIMIT) return;
    append_char(name, static_cast<char32_t>(code));
}

// ---- location --------------------------------------------------------------

void LocationScreen::draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const {
    draw_background(frame, ctx, LOCATION_BITMAP);
    label(frame, ctx, {85, 70, 480, 35}, "Choose a Park Location", TITLE_FONT, LOCATION_TITLE_COLOUR, true);
    // An index outside the table would read past CLIMATES below, so only the background and title
    // are drawn.
    if (ctx.climate >= CLIMATE_COUNT) return;
    // The map pictures have consecutive sprite ids in climate order, so the climate number is
    // added to the first one.
    vale_render::blit_stored(frame, *ctx.data, WORLD_MAP_BASE + ctx.climate, WORLD_MAP_X, WORLD_MAP_Y);
    const auto& climate = CLIMATES[ctx.climate];
    const std::int32_t width = ui8::text_width(ctx.fonts, CLIMATE_NAME_FONT, climate.name);
    // The table gives the centre of the name; half its width and half the line height lead to the
    // top left corner that draw_text takes.
    ui8::draw_text(frame, ctx.fonts, CLIMATE_NAME_FONT, climate.name_x - width / 2,
                   climate.name_y - ctx.fonts.line_height(CLIMATE_NAME_FONT) / 2, climate.name, 0);
    draw_climate_chart(frame, ctx, ctx.climate, 0, 0);
}

ScreenAction LocationScreen::handle_input(const GameInput& input, common::GameContext& ctx) {
    auto& sound = ctx.sound_player;
    if (is_escape(input)) {
        sound.play_sound(BACK_SOUND);
        return ScreenAction::ToName;
    }
    if (!is_press(input)) return ScreenAction::None;
    if (inside(NEXT_BUTTON, input.x, input.y)) {
        sound.play_sound(NEXT_SOUND);
        return ScreenAction::ToMapChoice;
    }
    if (inside(BACK_BUTTON, input.x, input.y)) {
        sound.play_sound(BACK_SOUND);
        return ScreenAction::ToName;
    }
    // Buttons are tested first, so a press on one never changes the climate. The map origin is the
    // same one draw uses, which keeps the picked region in line with the picture.
    const std::uint8_t picked = climate_at_map_point(*ctx.data, WORLD_MAP_X, WORLD_MAP_Y, input.x, input.y);
    // A press outside every region leaves the earlier choice in place and makes no sound.
    if (picked != NO_CLIMATE) {
        sound.play_sound(CLIMATE_SOUND);
        ctx.climate = picked;
    }
    return ScreenAction::None;
}

// ---- map choice ------------------------------------------------------------

MapChoiceScreen::MapChoiceScreen(common::GameContext& ctx) { generate(ctx); }

// The command goes first because the preview is rendered from the park it generates; swapped, the
// picture would show the previous map. The rendered pixels are kept, so draw only has to copy
// them.
void MapChoiceScreen::generate(common::GameContext& ctx) {
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    preview = vale_render::render_minimap(ctx.renderer, ctx.simulation.world().park, PREVIEW_CATEGORIES, PREVIEW_FILL);
}

void MapChoiceScreen::draw(vale_render::FrameBuffer& frame, const common::GameContext& ctx) const {
    draw_background(frame, ctx, MAP_CHOICE_BITMAP);
    label(frame, ctx, {85, 74, 480, 26}, "Choose a Park Map", TITLE_FONT, TITLE_COLOUR, true, ui8::ALIGN_CENTRE,
          ui8::ALIGN_START);
    constexpr std::size_t side = vale_render::MINIMAP_SIDE;
    // A preview with fewer pixels than the full square is not drawn at all, since the loops index
    // every row and column of it.
    if (preview.size() >= side * side) {
        for (std::size_t i = 0; i < side; ++i) {
            const auto y = static_cast<std::int64_t>(PREVIEW_Y + i);
            // Rows and columns only grow, so the first one outside the frame ends its loop and
            // nothing is written past the pixel buffer.
            if (y >= frame.height) break;
            for (std::size_t j = 0; j < side; ++j) {
                const auto x = static_cast<std::int64_t>(PREVIEW_X + j);
                if (x >= frame.width) break;
                // Both pictures are stored row by row: row 2, column 3 of the preview is entry 2 *
                // side + 3.
                frame.pixels[static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)] = preview[i * side + j];
            }
        }
    }
    const bool hover = inside(NEW_MAP_BUTTON, ctx.pointer[0], ctx.pointer[1]);
    label(frame, ctx, NEW_MAP_BUTTON, "New map", FIELD_FONT, hover ? HOVER : PLAIN, true, ui8::ALIGN_END,
          ui8::ALIGN_START);
    // This screen has its own Back picture and rectangle, so handle_input tests
    // MAP_CHOICE_BACK_BUTTON instead of BACK_BUTTON.
    vale_render::blit_stored(frame, *ctx.data, MAP_CHOICE_BACK_BITMAP, 84, 366);
}

ScreenAction MapChoiceScreen::handle_input(const GameInput& input, common::GameContext& ctx) {
    auto& sound = ctx.sound_player;
    if (is_escape(input)) {
        sound.play_sound(BACK_SOUND);
        return ScreenAction::ToLocation;
    }
    if (!is_press(input)) return ScreenAction::None;
    // The map is already in the simulation at this point; StartPark adds the name, difficulty and
    // climate gathered on the earlier screens.
    if (inside(NEXT_BUTTON, input.x, input.y)) {
        sound.play_sound(NEXT_SOUND);
        (void)ctx.send_command(vale_sim::cmd::StartPark{ctx.ranger_name, ctx.difficulty, ctx.climate});
        return ScreenAction::EnterPark;
    }
    if (inside(MAP_CHOICE_BACK_BUTTON, input.x, input.y)) {
        sound.play_sound(BACK_SOUND);
        return ScreenAction::ToLocation;
    }
    if (inside(NEW_MAP_BUTTON, input.x, input.y)) {
        sound.play_sound(NEW_MAP_SOUND);
        // The new map replaces the one on show, and the screen stays open so the player can try
        // again.
        generate(ctx);
    }
    return ScreenAction::None;
}

// ---- captions --------------------------------------------------------------

std::optional<Caption> front_screen_tooltip(std::int32_t x, std::int32_t y, vale_render::Rect back,
                                            std::string_view next_caption) {
    // The caller passes the Back rectangle because it differs between screens, while NEXT_BUTTON
    // is shared and only its caption varies.
    if (inside(back, x, y)) return Caption{"Back", back, 1, false};
    if (inside(NEXT_BUTTON, x, y)) return Caption{std::string(next_caption), NEXT_BUTTON, 2, false};
    return std::nullopt;
}

}  // namespace vale_game::screens
