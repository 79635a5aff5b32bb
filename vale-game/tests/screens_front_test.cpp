// The title menu and the three new-game screens driven through the shell with
// the same input records the headless scripts send: the whole path from the
// title menu into the park with its simulation events, Back on each screen, a
// saved park opened from the title menu, the tutorial message, exit, hover
// states, name editing and the captions of Back and Next.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/frame_probe.hpp"
#include "common/shell_clicks.hpp"
#include "vale_formats/ini.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/screens/climate.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_render/minimap.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::screens;
using vale_render::FrameBuffer;
using namespace vale_test_ui;

namespace {

// Builds a fresh context per call on top of the shared sample game, so choices, sounds and traced
// events start anew for each test. The fixed seed makes the generated maps repeatable. Pass a save
// directory only when the load dialog needs parks to list.
common::GameContext sample_context(const std::optional<Path>& save_dir = std::nullopt) {
    Settings settings;
    settings.seed = 11;
    settings.headless = true;
    settings.save_dir = save_dir;
    return common::GameContext(vale_test::shared_sample_game().store, std::move(settings));
}

// A shell showing the title menu, as after the start-up videos.
shell::Shell at_main_menu(common::GameContext ctx) {
    shell::Shell shell(std::move(ctx));
    // Applying the action directly goes straight to the title menu, with no need to update the
    // shell through the start-up screens first.
    shell.apply_action(ScreenAction::ToMainMenu);
    return shell;
}

// The copy into a string stays valid after a later input replaces the screen.
std::string name_of(const shell::Shell& shell) { return std::string(screen_name(shell.screen)); }

// Sends one key record per byte, so it suits ASCII text only: a UTF-8 "é" would arrive as two
// separate codes. The cast keeps bytes above 127 from turning negative where char is signed.
void type(shell::Shell& shell, std::string_view text) {
    for (const char c : text) shell.dispatch_input(GameInput::key(static_cast<unsigned char>(c)));
}

// Draws the current screen into a new frame and drops the palette, so the tests compare colour
// indexes and not final colours.
FrameBuffer render(shell::Shell& shell) {
    FrameBuffer frame;
    vale_render::Palette palette{};
    shell.render(frame, palette);
    return frame;
}

// The simulation events traced so far, by kind index.
std::vector<std::size_t> traced_kinds(const common::GameContext& ctx) {
    // The context must be keeping a trace, because traced_events is dereferenced here. Each kind
    // is the event's position in the GameEvent variant, in the order the events were recorded.
    std::vector<std::size_t> kinds;
    for (const auto& e : *ctx.traced_events) kinds.push_back(e.event.index());
    return kinds;
}

std::size_t count_kind(const common::GameContext& ctx, std::size_t kind) {
    const auto kinds = traced_kinds(ctx);
    return static_cast<std::size_t>(std::ranges::count(kinds, kind));
}

// These are positions in the GameEvent variant. If its alternatives are reordered, the assertions
// below stop the build, where the tests would otherwise count the wrong events.
constexpr std::size_t MAP_GENERATED = 0, PARK_STARTED = 1;
static_assert(std::is_same_v<std::variant_alternative_t<MAP_GENERATED, vale_sim::GameEvent>, vale_sim::ev::MapGenerated>);
static_assert(std::is_same_v<std::variant_alternative_t<PARK_STARTED, vale_sim::GameEvent>, vale_sim::ev::ParkStarted>);

}  // namespace

// ---- the title menu --------------------------------------------------------

TEST(TitleMenu, HoverLightsOnlyTheLabelUnderThePointerAndNoneUnderADialog) {
    auto shell = at_main_menu(sample_context());
    // Drawn before any pointer move, so this frame is the unlit baseline for both comparisons
    // below.
    const FrameBuffer plain = render(shell);
    shell.dispatch_input(move_onto(EXIT));
    const FrameBuffer hovered = render(shell);
    std::size_t changed = 0;
    for (std::int32_t y = 0; y < 480; ++y) {
        for (std::int32_t x = 0; x < 640; ++x) {
            const auto a = vale_test_ui::pixel(plain, x, y), b = vale_test_ui::pixel(hovered, x, y);
            if (a == b) continue;
            ++changed;
            // A changed pixel must lie inside the Exit rectangle, whose right and bottom edges are
            // exclusive, and must go from the label colour to the hover colour. Lighting a second
            // label or repainting the background would fail here.
            ASSERT_TRUE(x >= EXIT.x && x < EXIT.x + EXIT.width && y >= EXIT.y && y < EXIT.y + EXIT.height)
                << x << ", " << y;
            ASSERT_EQ(a, LABEL_COLOUR);
            ASSERT_EQ(b, HOVER_COLOUR);
        }
    }
    // Without this the loop above would also pass if hovering changed nothing at all.
    EXPECT_GT(changed, 50u);

    // With the tutorial message open nothing is lit.
    click_on(shell, TUTORIAL);
    // The reference points into the shell's current screen. It holds while the message opens
    // because that is state of the same MainMenu; an action that switches screens would end its
    // use.
    auto& menu = std::get<MainMenu>(shell.screen);
    ASSERT_TRUE(menu.message.has_value());
    shell.dispatch_input(move_onto(EXIT));
    EXPECT_FALSE(menu.hovered(shell.context).has_value());
    const FrameBuffer with_message = render(shell);
    // Compared with the plain frame's count and not with zero, so pixels of the title picture that
    // happen to use the hover colour do not matter.
    EXPECT_EQ(vale_test_ui::count_colour(with_message, HOVER_COLOUR), vale_test_ui::count_colour(plain, HOVER_COLOUR));
}

TEST(TitleMenu, ButtonEdgesAndTheNewParkReset) {
    auto shell = at_main_menu(sample_context());
    // These values differ from the ones a new park starts with, so the checks can tell a reset
    // from fields that were never touched.
    shell.context.ranger_name = "Someone";
    shell.context.difficulty = 2;
    shell.context.climate = 1;
    // x + width is the first column outside the rectangle. For a button at x 100 with width 50,
    // column 149 is the last inside and 150 misses.
    click(shell, NEW_PARK.x + NEW_PARK.width, NEW_PARK.y + 40);  // one pixel right of "Start a New Park"
    click(shell, NEW_PARK.x, NEW_PARK.y - 1);                    // and one above
    // With no message open, Enter does not press any button of the title menu.
    shell.dispatch_input(GameInput::key(KEY_ENTER));
    EXPECT_EQ(name_of(shell), "main-menu");
    EXPECT_EQ(shell.context.ranger_name, "Someone");
    click(shell, NEW_PARK.x + NEW_PARK.width - 1, NEW_PARK.y + NEW_PARK.height - 1);  // its last pixel
    EXPECT_EQ(name_of(shell), "name");
    // The default name ends in a blank so that typed letters follow it directly: typing "Bob"
    // gives "Ranger Bob".
    EXPECT_EQ(shell.context.ranger_name, "Ranger ");
    EXPECT_EQ(shell.context.difficulty, 0);
    EXPECT_EQ(shell.context.climate, 5);
    EXPECT_TRUE(shell.context.sound_player.active);
}

TEST(TitleMenu, TutorialMessageShowsTheIniPath) {
    auto shell = at_main_menu(sample_context());
    click_on(shell, TUTORIAL);
    // The pointer stays usable to the end of the test because opening and closing the message
    // never replaces the MainMenu screen.
    auto* menu = &std::get<MainMenu>(shell.screen);
    ASSERT_TRUE(menu->message.has_value());
    EXPECT_EQ(menu->message->text, "Cannot launch the tutorial (TUTORIAL\\TUTOR.EXE).  Check the ini file.");
    EXPECT_EQ(menu->message->kind, ui8::MessageBoxKind::Ok);
    // Presses outside its button and other keys leave it open, and nothing
    // behind it is reached.
    click(shell, 150, 150);
    // An ordinary key does not close the message; Enter and, further down, Escape do.
    shell.dispatch_input(GameInput::key('z'));
    EXPECT_EQ(name_of(shell), "main-menu");
    ASSERT_TRUE(menu->message.has_value());
    shell.dispatch_input(GameInput::key(KEY_ENTER));
    EXPECT_FALSE(menu->message.has_value());
    EXPECT_EQ(name_of(shell), "main-menu");

    // Its OK button closes it too.
    click_on(shell, TUTORIAL);
    // Asks the message for its own layout on the full 640 × 480 frame, so the press follows the OK
    // button if the fonts or the text change its position.
    const auto layout = menu->message->layout({0, 0, 640, 480}, shell.context.fonts);
    ASSERT_EQ(layout.buttons.size(), 1u);
    click(shell, layout.buttons[0].rect.x + 2, layout.buttons[0].rect.y + 2);
    EXPECT_FALSE(menu->message.has_value());

    // An INI without the section, and no INI at all: empty parentheses.
    for (auto ini : {std::optional(vale_formats::Ini::parse("[smacker]\npath=SMK\n")), std::optional<vale_formats::Ini>()}) {
        // The INI is swapped in the running context, which works because the text is put together
        // when Tutorial is pressed and not when the menu opens. The pass with no INI must give the
        // same empty parentheses and must not fail.
        shell.context.game_ini = std::move(ini);
        click_on(shell, TUTORIAL);
        ASSERT_TRUE(menu->message.has_value());
        EXPECT_EQ(menu->message->text, "Cannot launch the tutorial ().  Check the ini file.");
        shell.dispatch_input(GameInput::key(KEY_ESCAPE));
        EXPECT_FALSE(menu->message.has_value());
    }
}

TEST(TitleMenu, TouchModeLeavesTheMessageToTheOverlay) {
    auto ctx = sample_context();
    const MainMenu empty;
    const MainMenu with = MainMenu::with_message("There are no saved parks to open.");
    // Three frames of the same menu: without a message, with one, and with one in touch mode. The
    // first two must differ, which proves that the message is normally drawn into the frame; the
    // third must equal the first, because in touch mode the frame leaves it out.
    FrameBuffer a(640, 480), b(640, 480), c(640, 480);
    empty.draw(a, ctx);
    with.draw(b, ctx);
    EXPECT_NE(a, b);
    ctx.touch = true;
    with.draw(c, ctx);
    EXPECT_EQ(a, c);
    EXPECT_TRUE(with.overlay_takes_input(ctx));
}

TEST(TitleMenu, ExitQuitsAndKeepsTheScreen) {
    auto shell = at_main_menu(sample_context());
    // The bottom-right pixel still belongs to Exit. The press only raises the context's quit flag
    // and leaves the title menu in place.
    click(shell, EXIT.x + EXIT.width - 1, EXIT.y + EXIT.height - 1);
    EXPECT_TRUE(shell.context.quit);
    EXPECT_EQ(name_of(shell), "main-menu");
}

TEST(TitleMenu, OpensASavedParkThroughTheLoadDialog) {
    vale_test::TempDir saves;
    {
        // A separate context writes the save and is gone before the shell exists, so the name
        // "Saver" found at the end can only have come from the file.
        auto maker = sample_context();
        (void)maker.send_command(vale_sim::cmd::GenerateMap{});
        (void)maker.send_command(vale_sim::cmd::StartPark{"Saver", 1, 2});
        ASSERT_TRUE(saves::save_park_file(maker, saves.path() / saves::park_file_name("mine")).has_value());
    }
    // The shell gets the same directory as its save directory, which is why the dialog lists
    // exactly one entry.
    auto shell = at_main_menu(sample_context(saves.path()));
    click_on(shell, SAVED_PARK);
    // Valid while the title menu is the current screen, which includes opening and cancelling the
    // dialog. Accepting the park replaces the screen, so the pointer must not be used after that
    // press.
    auto* menu = &std::get<MainMenu>(shell.screen);
    ASSERT_TRUE(menu->file_dialog.has_value());
    ASSERT_EQ(menu->file_dialog->entries.size(), 1u);
    const auto layout = ui::file_dialog_layout(false, 640, 480);
    // Cancel closes the dialog and nothing else.
    click(shell, layout.cancel_button.x + 3, layout.cancel_button.y + 3);
    EXPECT_FALSE(menu->file_dialog.has_value());
    EXPECT_EQ(name_of(shell), "main-menu");

    click_on(shell, SAVED_PARK);
    ASSERT_TRUE(menu->file_dialog.has_value());
    // The buttons behind the dialog are out of reach while it is open.
    for (const auto& b : MAIN_MENU_BUTTONS) {
        const std::int32_t x = b.rect.x + 1, y = b.rect.y + 1;
        const auto& box = layout.box;
        // Skips a button whose test point is covered by the dialog's box, since a press there
        // would reach the dialog itself and say nothing about the menu behind it.
        if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) continue;
        click(shell, x, y);
    }
    EXPECT_EQ(name_of(shell), "main-menu");
    EXPECT_FALSE(shell.context.quit);
    ASSERT_TRUE(menu->file_dialog.has_value());
    // No entry is pressed first: the accept button opens the single listed park as the dialog
    // stands.
    click(shell, layout.accept_button.x + 3, layout.accept_button.y + 3);
    EXPECT_EQ(name_of(shell), "park");
    EXPECT_EQ(shell.context.simulation.world().park.ranger_name, "Saver");
    // Opening a park through the dialog leaves the park setting empty.
    EXPECT_FALSE(shell.context.settings.park.has_value());
}

// ---- the new-game screens ----------------------------------------------------

TEST(NewGame, WholePathIntoThePark) {
    auto shell = at_main_menu(sample_context());
    auto& ctx = shell.context;
    click_on(shell, NEW_PARK);
    ASSERT_EQ(name_of(shell), "name");
    type(shell, "Bob");
    EXPECT_EQ(ctx.ranger_name, "Ranger Bob");
    click_on(shell, MEDIUM);
    click_on(shell, NEXT_BUTTON);
    ASSERT_EQ(name_of(shell), "location");
    const auto maritime = vale_test::sample::CLIMATE_NAME_CENTRES[2];
    click(shell, maritime.x, maritime.y);
    EXPECT_EQ(ctx.climate, 2);
    // Name, difficulty and climate are so far only choices kept in the context. The simulation
    // gets its first event when the map-choice screen is entered.
    EXPECT_TRUE(traced_kinds(ctx).empty());
    click_on(shell, NEXT_BUTTON);
    ASSERT_EQ(name_of(shell), "map-choice");
    EXPECT_EQ(traced_kinds(ctx), std::vector<std::size_t>{MAP_GENERATED});
    // A copy, because New Map replaces the screen's preview and the old picture is needed for the
    // comparison after it.
    const auto first_preview = std::get<MapChoiceScreen>(shell.screen).preview;
    EXPECT_EQ(first_preview,
              vale_render::render_minimap(ctx.renderer, ctx.simulation.world().park, PREVIEW_CATEGORIES, PREVIEW_FILL));
    // The terrain exists at this point but the simulation stands still until Next starts the park.
    EXPECT_FALSE(ctx.simulation.world().running);
    click_on(shell, NEW_MAP_BUTTON);
    EXPECT_EQ(traced_kinds(ctx), (std::vector<std::size_t>{MAP_GENERATED, MAP_GENERATED}));
    EXPECT_NE(std::get<MapChoiceScreen>(shell.screen).preview, first_preview);
    // Copied after the second map was made, so it is the terrain the player last saw. Next must
    // start the park on it without generating another, which is why the count of generated maps
    // stays at two.
    const auto terrain = ctx.simulation.world().park.tiles;
    click_on(shell, NEXT_BUTTON);
    ASSERT_EQ(name_of(shell), "park");
    EXPECT_EQ(count_kind(ctx, PARK_STARTED), 1u);
    EXPECT_EQ(count_kind(ctx, MAP_GENERATED), 2u);
    EXPECT_EQ(ctx.simulation.world().park.ranger_name, "Ranger Bob");
    EXPECT_EQ(ctx.simulation.world().park.difficulty, 1);
    EXPECT_EQ(ctx.simulation.world().park.climate, 2);
    EXPECT_TRUE(ctx.simulation.world().running);
    EXPECT_TRUE(ctx.simulation.world().park.tiles == terrain) << "the shown terrain is kept";
    // One sound for each accepted step, in order: three typed letters, Medium, Next, the region,
    // Next, New Map, Next. Pressing "Start a New Park" adds none.
    const std::vector<std::uint32_t> sounds{KEY_SOUND, KEY_SOUND, KEY_SOUND, DIFFICULTY_SOUND, NEXT_SOUND,
                                            CLIMATE_SOUND, NEXT_SOUND, NEW_MAP_SOUND, NEXT_SOUND};
    EXPECT_EQ(ctx.sound_player.played_sounds, sounds);
}

TEST(NewGame, BackOnEachScreenAndChoicesSurvive) {
    auto shell = at_main_menu(sample_context());
    auto& ctx = shell.context;
    click_on(shell, NEW_PARK);
    click_on(shell, BACK_BUTTON);  // on the name screen
    EXPECT_EQ(name_of(shell), "main-menu");
    click_on(shell, NEW_PARK);
    // Escape has to lead to the same screen as Back; the test repeats this on the location and
    // map-choice screens.
    shell.dispatch_input(GameInput::key(KEY_ESCAPE));
    EXPECT_EQ(name_of(shell), "main-menu");

    click_on(shell, NEW_PARK);
    click_on(shell, HARD);
    click_on(shell, NEXT_BUTTON);
    click_on(shell, BACK_BUTTON);  // on the location screen
    EXPECT_EQ(name_of(shell), "name");
    EXPECT_EQ(ctx.difficulty, 2);
    click_on(shell, NEXT_BUTTON);
    shell.dispatch_input(GameInput::key(KEY_ESCAPE));
    EXPECT_EQ(name_of(shell), "name");
    // The first Next leaves the name screen and the second the location screen. No region was
    // pressed, so Next there is content with the preset climate.
    click_on(shell, NEXT_BUTTON);
    click_on(shell, NEXT_BUTTON);
    ASSERT_EQ(name_of(shell), "map-choice");
    EXPECT_EQ(count_kind(ctx, MAP_GENERATED), 1u);
    // The map-choice screen's Back lies one row lower than the others'.
    click(shell, MAP_CHOICE_BACK_BUTTON.x + 16, MAP_CHOICE_BACK_BUTTON.y - 1);
    // The press one row above the button's top edge is ignored, while the same column on the edge
    // itself goes back.
    EXPECT_EQ(name_of(shell), "map-choice");
    click(shell, MAP_CHOICE_BACK_BUTTON.x + 16, MAP_CHOICE_BACK_BUTTON.y);
    EXPECT_EQ(name_of(shell), "location");
    // Entering again makes a new terrain.
    click_on(shell, NEXT_BUTTON);
    EXPECT_EQ(count_kind(ctx, MAP_GENERATED), 2u);
    // The preview must show the terrain made on this second entry and not the one kept from the
    // first.
    EXPECT_EQ(std::get<MapChoiceScreen>(shell.screen).preview,
              vale_render::render_minimap(ctx.renderer, ctx.simulation.world().park, PREVIEW_CATEGORIES, PREVIEW_FILL));
    shell.dispatch_input(GameInput::key(KEY_ESCAPE));
    EXPECT_EQ(name_of(shell), "location");
    // Hard was chosen once and has outlived four returns to an earlier screen. None of them
    // started a park, though two maps were made.
    EXPECT_EQ(ctx.difficulty, 2);
    EXPECT_EQ(count_kind(ctx, PARK_STARTED), 0u);
}

TEST(NewGame, TypingTheName) {
    struct Case {
        std::string before;
        std::int32_t code;
        std::string after;
    };
    // Codes are Unicode code points and names are UTF-8, so 0xE9 appends the two bytes of "é" and
    // Backspace takes both away. Control codes such as 31, 127 and 159, the surrogate 0xD800 and
    // negative codes leave the name as it was, and so does any character typed after the
    // sixteenth.
    const Case cases[] = {
        {"Ranger ", 'B', "Ranger B"},
        {"Ranger ", ' ', "Ranger  "},
        {"Ranger ", '~', "Ranger ~"},
        {"Ranger ", KEY_BACKSPACE, "Ranger"},
        {"", KEY_BACKSPACE, ""},
        {"Ann", 0xE9, "Ann\u00E9"},
        {"Ann\u00E9", KEY_BACKSPACE, "Ann"},
        {"Ann", 255, "Ann\u00FF"},          // ÿ is a character like any other
        {"Ann\u00FF", 255, "Ann\u00FF\u00FF"},
        {"Ann", 0x263A, "Ann\u263A"},
        {"Ann", KEY_ENTER, "Ann"},
        {"Ann", KEY_ESCAPE, "Ann"},
        {"Ann", 127, "Ann"},
        {"Ann", 159, "Ann"},
        {"Ann", 31, "Ann"},
        {"Ann", 0xD800, "Ann"},
        {"Ann", -5, "Ann"},
        {"abcdefghijklmno", 'p', "abcdefghijklmnop"},  // 16 characters fit
        {"abcdefghijklmnop", 'q', "abcdefghijklmnop"},
        {"\u00E9bcdefghijklmnop", 'q', "\u00E9bcdefghijklmnop"},  // counted in characters, not bytes
    };
    for (const auto& c : cases) {
        // type_name_key edits the string in place, so each case works on its own copy.
        std::string name = c.before;
        type_name_key(name, c.code);
        EXPECT_EQ(name, c.after) << c.before << " + " << c.code;
    }
}

TEST(NewGame, NameScreenKeysPressesAndTouchEditor) {
    auto shell = at_main_menu(sample_context());
    auto& ctx = shell.context;
    click_on(shell, NEW_PARK);
    auto& sounds = ctx.sound_player.played_sounds;
    // The reference follows the live list; clearing it lets the counts below start from zero.
    sounds.clear();
    type(shell, "123456789");  // 16 characters now
    EXPECT_EQ(ctx.ranger_name, "Ranger 123456789");
    type(shell, "x");
    shell.dispatch_input(GameInput::key(KEY_ENTER));
    EXPECT_EQ(ctx.ranger_name, "Ranger 123456789");
    EXPECT_EQ(name_of(shell), "name");
    // Nine digits, the refused "x" and Enter make 11. A key sounds even when it changes nothing,
    // and Backspace on the empty name below makes it 12.
    EXPECT_EQ(sounds.size(), 11u);
    EXPECT_TRUE(std::ranges::all_of(sounds, [](auto s) { return s == KEY_SOUND; }));
    ctx.ranger_name.clear();
    shell.dispatch_input(GameInput::key(KEY_BACKSPACE));
    EXPECT_EQ(sounds.size(), 12u);
    EXPECT_EQ(ctx.ranger_name, "");

    click(shell, HARD.x + HARD.width - 1, HARD.y + 20);  // Hard's last column
    EXPECT_EQ(ctx.difficulty, 2);
    // One column past Hard. Difficulty is already 2 here, so a wrong hit would not show; the same
    // press is repeated after Easy, where it would turn 0 into 2.
    click(shell, HARD.x + HARD.width, HARD.y + 20);
    click_on(shell, EASY);
    EXPECT_EQ(ctx.difficulty, 0);
    click(shell, HARD.x + HARD.width, HARD.y + 20);
    EXPECT_EQ(ctx.difficulty, 0);
    // The 12 key sounds plus one each for Hard and Easy. The two presses beside the button stay
    // silent.
    EXPECT_EQ(sounds.size(), 14u);

    // Without touch the name field takes no press; with it the overlay's
    // editor opens, and Escape closes it before it leaves the screen.
    auto& name_screen = std::get<NameScreen>(shell.screen);
    click_on(shell, NAME_FIELD);
    EXPECT_FALSE(name_screen.editor_open);
    ctx.touch = true;
    click_on(shell, NAME_FIELD);
    EXPECT_TRUE(name_screen.editor_open);
    EXPECT_TRUE(name_screen.editor_focus);
    // Calls the screen directly to see the action it returns. Going through the shell would carry
    // out the second Escape and replace the screen that name_screen refers to.
    EXPECT_EQ(name_screen.handle_input(GameInput::key(KEY_ESCAPE), ctx), ScreenAction::None);
    EXPECT_FALSE(name_screen.editor_open);
    EXPECT_FALSE(name_screen.editor_focus);
    EXPECT_EQ(name_screen.handle_input(GameInput::key(KEY_ESCAPE), ctx), ScreenAction::ToMainMenu);
}

TEST(NewGame, LocationPicksOnlyClimateRegions) {
    auto ctx = sample_context();
    // Used without a shell, so the returned action can be checked and nothing carries it out.
    LocationScreen screen;
    const auto origin = vale_test::sample::LOCATION_MAP_ORIGIN;
    const auto* map = ctx.data->sprite(REGION_MAP_SPRITE);
    ASSERT_NE(map, nullptr);
    // The first sea pixel of the map: nothing happens there.
    std::size_t sea = 0;
    while (sea < map->mask.size() && map->mask[sea] != 0) ++sea;
    // The search stops at the end of the mask if there is no transparent pixel, and an index from
    // there would give a point below the map.
    ASSERT_LT(sea, map->mask.size());
    // Turns the mask index into a screen point: the remainder is the column and the quotient the
    // row, moved by the map's origin and the sprite's offsets. With a width of 100, index 205
    // would be column 5 of row 2.
    const std::int32_t sx = origin.x + map->x_offset + static_cast<std::int32_t>(sea % map->width);
    const std::int32_t sy = origin.y + map->y_offset + static_cast<std::int32_t>(sea / map->width);
    EXPECT_EQ(screen.handle_input(GameInput::press(sx, sy), ctx), ScreenAction::None);
    // The press on the sea keeps the preset climate and makes no sound.
    EXPECT_EQ(ctx.climate, 5);
    EXPECT_TRUE(ctx.sound_player.played_sounds.empty());
    for (std::uint8_t c = 0; c < CLIMATE_COUNT; ++c) {
        const auto centre = vale_test::sample::CLIMATE_NAME_CENTRES[c];
        EXPECT_EQ(screen.handle_input(GameInput::press(centre.x, centre.y), ctx), ScreenAction::None);
        EXPECT_EQ(ctx.climate, c);
    }
    // Exactly one sound per region pressed; the earlier press on the sea added nothing to the
    // list.
    EXPECT_EQ(ctx.sound_player.played_sounds, std::vector<std::uint32_t>(CLIMATE_COUNT, CLIMATE_SOUND));
    // Moves and releases do nothing, even over Next.
    const std::int32_t next_x = NEXT_BUTTON.x + 30, next_y = NEXT_BUTTON.y + 20;
    EXPECT_EQ(screen.handle_input(GameInput::release(next_x, next_y), ctx), ScreenAction::None);
    EXPECT_EQ(screen.handle_input(GameInput::move(next_x, next_y), ctx), ScreenAction::None);
}

TEST(NewGame, BackAndNextCaptions) {
    struct Case {
        std::int32_t x, y;
        vale_render::Rect back;
        std::string_view next;
        std::optional<std::pair<std::string, std::uint32_t>> caption;
    };
    // The points sit on both sides of the button edges: x 147 is still on Back and 148 is not, and
    // y 365 hits the common Back but misses the map-choice one, which begins at 366. The caption
    // of the right-hand button is whatever text the caller passes.
    const Case cases[] = {
        {84, 365, BACK_BUTTON, NEXT_CAPTION, {{"Back", 1}}},
        {147, 387, BACK_BUTTON, NEXT_CAPTION, {{"Back", 1}}},
        {148, 387, BACK_BUTTON, NEXT_CAPTION, std::nullopt},
        {100, 365, MAP_CHOICE_BACK_BUTTON, START_CAPTION, std::nullopt},
        {100, 366, MAP_CHOICE_BACK_BUTTON, START_CAPTION, {{"Back", 1}}},
        {470, 360, BACK_BUTTON, NEXT_CAPTION, {{"Next", 2}}},
        {559, 409, MAP_CHOICE_BACK_BUTTON, START_CAPTION, {{"Start Game", 2}}},
        {560, 409, MAP_CHOICE_BACK_BUTTON, START_CAPTION, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto caption = front_screen_tooltip(c.x, c.y, c.back, c.next);
        // Stops the test on a mismatch, because the lines below read both captions and need them
        // both present.
        ASSERT_EQ(caption.has_value(), c.caption.has_value()) << c.x << ", " << c.y;
        if (!caption) continue;
        EXPECT_EQ(caption->text, c.caption->first);
        EXPECT_EQ(caption->id, c.caption->second);
        EXPECT_FALSE(caption->above);
        // Back is anchored to the rectangle passed in, as its place varies by screen. Next has one
        // place on all of them and so is not a parameter.
        EXPECT_EQ(caption->anchor, c.caption->second == 1 ? c.back : NEXT_BUTTON);
    }
}
