// The game's own screens decide as the player acted, though the window loop
// stalls while the player acts (its process stopped, say) and then takes
// everything at once, before any step of the game runs. The player is a
// second connection to the tests' own X server, which makes its input as a
// device's (the server's test extension), so that the server times it as it
// times a real one; the loop, not stepped meanwhile, stalls as a stopped
// process does. Played running and stalled, each must end alike.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/game_window.hpp"
#include "vale_game/saves.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_platform/testing/stall_pace.hpp"
#include "vale_platform/testing/xvfb.hpp"
#include "vale_test/temp_dir.hpp"

// Last: the window system's headers name common words.
#include <SDL_syswm.h>
#include <X11/keysym.h>
#include "vale_platform/testing/x_hand.hpp"


namespace {

using namespace vale_test_game;
using vale_platform::test_support::Video;
using vale_platform::test_support::Xvfb;

using Hand = vale_platform::test_support::XHand;

using vale_platform::test_support::Pace;

class GameStall : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (auto server = Xvfb::start(&why_)) server_.emplace(std::move(*server));
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_) GTEST_SKIP() << why_;
        display_.emplace(server_->display);
    }
    void TearDown() override {
        loop_.reset();
        video_.reset();
        display_.reset();
    }

    // The walked shell in the loop's window on the server, settled, with the
    // hand on it. False where the window cannot be opened there.
    bool open(Walked& w) {
        loop_.reset();
        video_.reset();
        shell_ = &w.shell();
        video_.emplace("x11");
        if (!video_->ok()) {
            ADD_FAILURE() << video_->error();
            return false;
        }
        loop_ = game_window(w);
        loop_->resume();
        if (loop_->first_error()) return false;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(loop_->window_id()), &info)) {
            ADD_FAILURE() << SDL_GetError();
            return false;
        }
        hand_ = std::make_unique<Hand>();
        if (!hand_->usable()) {
            ADD_FAILURE() << "the X server takes no input from its test extension";
            return false;
        }
        hand_->use(info.info.x11.window);
        sdl_display_ = info.info.x11.display;
        run_for(SETTLING_MS);
        return true;
    }

    void pause(Pace pace, int ms) { vale_platform::test_support::pause(*loop_, pace, ms); }
    void run_for(int ms) { vale_platform::test_support::run_for(*loop_, ms); }
    void click(Pace pace, int x, int y) {
        hand_->move_to(x, y);
        pause(pace, 30);
        hand_->button(true);
        pause(pace, 30);
        hand_->button(false);
    }

    park::ParkView& park() { return *park_of(shell_->screen); }

    // Touch: a long press on a side tool button, held `held_ms`, lifted, and
    // `after_ms` more before the loop runs a little; the caption then up.
    std::optional<std::string> long_press_caption(Pace pace, int held_ms, int after_ms) {
        const auto button = park().panels().category_buttons[4];
        hand_->move_to(button.x + button.width / 2, button.y + button.height / 2);
        pause(pace, 30);
        hand_->button(true);
        pause(pace, held_ms);
        hand_->button(false);
        if (after_ms > 0) pause(pace, after_ms);
        run_for(100);
        return shell_->tooltip.text;
    }

    static constexpr int SETTLING_MS = 300;
    static inline std::optional<Xvfb> server_;
    static inline std::string why_;
    std::optional<vale_platform::test_support::DisplayNamed> display_;
    shell::Shell* shell_ = nullptr;
    std::optional<Video> video_;
    std::unique_ptr<WindowLoop> loop_;
    std::unique_ptr<Hand> hand_;
    // SDL's own connection to the server.
    Display* sdl_display_ = nullptr;
};

#define OPEN_OR_SKIP(w)                                                                                   \
    if (!open(w)) {                                                                                       \
        if (HasFailure()) return;                                                                         \
        GTEST_SKIP() << "no window on the X server: " << loop_->first_error()->message();                 \
    }

// Desktop, Park > Open over saved parks: two clicks on a park's row a second
// apart only select it, however late the game hears them; a real double
// click opens it, and the park being played is replaced.
TEST_F(GameStall, TheOpenDialogTakesClicksASecondApartForTwo) {
    vale_test::TempDir saves;
    const struct {
        const char* name;
        int gap_ms;
        bool opens;
    } rows[]{
        {"a second apart", 1000, false},
        {"a double click", 120, true},
    };
    for (const auto& row : rows) {
        for (const Pace pace : {Pace::Running, Pace::Stalled}) {
            SCOPED_TRACE(std::string(row.name) + ", " + name_of(pace));
            Walked w = walked(INTO_THE_PARK, false);
            ASSERT_TRUE(w.ok);
            auto& ctx = w.shell().context;
            ctx.settings.save_dir = saves.path();
            ASSERT_TRUE(saves::save_park_file(ctx, saves.path() / "first.vpk").has_value());
            ASSERT_TRUE(saves::save_park_file(ctx, saves.path() / "second.vpk").has_value());
            park_of(w.shell().screen)->open_file_dialog(park::DialogMode::Load, ctx);
            OPEN_OR_SKIP(w);
            ASSERT_EQ(ctx.logical_size, (std::array<std::uint32_t, 2>{640, 480}));
            const ui::FileDialogLayout layout = ui::file_dialog_layout(false, 640, 480);
            const park::ParkView* played = &park();
            const int x = layout.list.x + 40, y = layout.list.y + ui::FILE_ROW_HEIGHT + 5;

            click(pace, x, y);
            pause(pace, row.gap_ms);
            click(pace, x, y);
            run_for(SETTLING_MS);

            ASSERT_NE(park_of(shell_->screen), nullptr);
            EXPECT_EQ(&park() != played, row.opens) << "the park played was replaced, or not";
            if (row.opens) continue;
            ASSERT_TRUE(park().file_dialog.has_value()) << "the dialog closed";
            EXPECT_EQ(park().file_dialog->selected, std::optional<std::size_t>(1));
        }
    }
}

// Touch, a long press on a side tool button made while the game is stopped:
// judged between the press and the lift, it shows the button's caption as
// it does running.
TEST_F(GameStall, ALongPressMadeInAStallShowsItsCaption) {
    std::optional<std::string> running;
    for (const Pace pace : {Pace::Running, Pace::Stalled}) {
        SCOPED_TRACE(name_of(pace));
        Walked w = walked(INTO_THE_PARK, true);
        ASSERT_TRUE(w.ok);
        OPEN_OR_SKIP(w);
        const std::optional<std::string> caption = long_press_caption(pace, 700, 0);
        ASSERT_TRUE(caption.has_value()) << "no caption";
        if (pace == Pace::Running)
            running = caption;
        else
            EXPECT_EQ(caption, running);
    }
}

// Touch, a long press on a side tool button, lifted, and nothing more until
// its caption's time is up: running, the caption has gone by then; stalled
// through all of it, it does not show once the game reads the burst, for by
// the player's clock, which the window loop reads, it would have gone.
TEST_F(GameStall, ACaptionThatWouldHaveGoneInAStallDoesNotShowAfterIt) {
    for (const Pace pace : {Pace::Running, Pace::Stalled}) {
        SCOPED_TRACE(name_of(pace));
        Walked w = walked(INTO_THE_PARK, true);
        ASSERT_TRUE(w.ok);
        OPEN_OR_SKIP(w);
        const std::optional<std::string> caption =
            long_press_caption(pace, 500, static_cast<int>(shell::CAPTION_MS) + 100);
        EXPECT_FALSE(caption.has_value()) << *caption;
    }
}

// Desktop, the Trees tool chosen: more moves over the map in a stall than
// SDL's queue holds, the last of them onto a free spot. Once the game has
// heard them, a click without a move plants the tree where the pointer is,
// not where the last move SDL had room for went.
TEST_F(GameStall, AClickAfterMovesSdlHadNoRoomForPlantsWhereThePointerIs) {
    constexpr int MOVES = 70000;
    Walked w = park_with_trees(false);
    ASSERT_TRUE(w.ok);
    OPEN_OR_SKIP(w);
    const vale_sim::Park& world = shell_->context.simulation.world().park;
    const auto cell_at = [&](int x, int y) {
        const auto cell = vale_render::screen_to_cell(park().viewport(), x, y);
        return world.cells()[static_cast<std::size_t>(cell.y) * 128 + static_cast<std::size_t>(cell.x)];
    };
    constexpr int X = 300, Y = 200;
    ASSERT_FALSE(cell_at(X, Y)) << "the spot is taken";
    const std::size_t objects = world.objects().size();

    hand_->move_to(420, 260);
    run_for(SETTLING_MS);
    hand_->wiggle(420, 260, 440, 270, MOVES);
    hand_->move_to(X, Y);
    // All the server sent is on SDL's side once it answers SDL: SDL reads it
    // at the loop's next step.
    XSync(sdl_display_, False);
    run_for(SETTLING_MS);
    hand_->button(true);
    hand_->button(false);
    run_for(SETTLING_MS);

    EXPECT_TRUE(cell_at(X, Y)) << "no tree where the pointer is";
    EXPECT_EQ(world.objects().size(), objects + 1);
}

// Touch, the Trees tool chosen: in one stall, a drag of 20 moves over empty
// grass plants the same trees after 10,000 moves elsewhere on the map (more
// than SDL's queue is let hold, so that the drag is kept behind them) as it
// does without them: every move of the press held reaches the game.
TEST_F(GameStall, ADragAfterAFloodInOneStallPlantsAsWithout) {
    constexpr int STEPS = 20;
    std::vector<std::size_t> planted;
    for (const int flood : {0, 10000}) {
        SCOPED_TRACE(flood);
        Walked w = park_with_trees(true);
        ASSERT_TRUE(w.ok);
        OPEN_OR_SKIP(w);
        const vale_sim::Park& world = shell_->context.simulation.world().park;
        const std::size_t objects = world.objects().size();
        hand_->move_to(450, 300);
        run_for(SETTLING_MS);

        if (flood > 0) hand_->wiggle(450, 300, 470, 310, flood);
        constexpr int X = 230, Y = 160;
        hand_->move_to(X, Y);
        hand_->button(true);
        for (int i = 1; i <= STEPS; ++i) hand_->move_to(X + 150 * i / STEPS, Y + 80 * i / STEPS);
        hand_->button(false);
        XSync(sdl_display_, False);
        run_for(SETTLING_MS);
        planted.push_back(world.objects().size() - objects);
    }
    ASSERT_EQ(planted.size(), 2u);
    EXPECT_GT(planted[0], 2u) << "the drag planted only at its ends";
    EXPECT_EQ(planted[1], planted[0]);
}

// Desktop, the name screen: more moves over it in a stall than SDL's queue
// holds, and in the same stall a click on Hard and a letter: both act, as
// they do when the game keeps up.
TEST_F(GameStall, AClickAndALetterAfterMovesSdlHadNoRoomForActAsMade) {
    constexpr int MOVES = 70000;
    Walked w = walked("click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nexpect name\n", false);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.shell().context.difficulty, 0);
    OPEN_OR_SKIP(w);
    hand_->move_to(300, 420);
    run_for(SETTLING_MS);

    hand_->wiggle(300, 420, 320, 430, MOVES);
    const vale_render::Rect hard = screens::DIFFICULTY_BUTTONS[2].rect;
    hand_->move_to(hard.x + hard.width / 2, hard.y + hard.height / 2);
    hand_->button(true);
    hand_->button(false);
    hand_->type(XK_x);
    XSync(sdl_display_, False);
    run_for(SETTLING_MS);

    EXPECT_EQ(shell_->context.difficulty, 2);
    EXPECT_EQ(shell_->context.ranger_name, "Ranger x");
}

}  // namespace
