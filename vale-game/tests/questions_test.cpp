// The questions that guard an overwrite, a delete or the loss of the park take
// only an answer the player made once they had been on the screen half a
// second: from the moment the first picture showing them was presented, and
// again from the first picture after they came back into sight (the window
// restored, the focus back, a window of the game over them closed). An
// answer made sooner, or made while the game was stalled before any picture
// showed the question, answers nothing, and the question stays; once the
// question has been up that long, its answer acts. On the desktop the
// questions are the 8-bit message box's; in touch mode the overlay's
// confirmation dialog and file picker. A key held down answers once, by its
// press, never by its repeats.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/headless_ui.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/ui/file_dialog.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using park::MessagePurpose;
using vale_platform::Control;
using vale_platform::InputEvent;
using vale_platform::Key;

namespace {

// When the player made the input that opened the question.
constexpr std::uint64_t OPENED = 10'000;
// The answers are made this long after it: the second of a double click, the
// third of a triple click, and long after.
constexpr std::array<std::uint64_t, 3> AFTER{50, 120, 1500};
constexpr const char* SAVED = "p.vpk";

// Running, the loop redraws between the inputs and each picture is on the
// screen as it is drawn; stalled, it reads the inputs in one burst, and no
// picture shows anything of them until the stall ends.
enum class Pace { Running, Stalled };

struct Game {
    explicit Game(bool touch) {
        Settings s;
        s.seed = 5;
        s.touch = touch;
        s.save_dir = dir.path();
        sh = std::make_unique<shell::Shell>(common::GameContext(vale_test::shared_sample_game().store, std::move(s)));
        sh->apply_action(ScreenAction::EnterPark);
        saved = dir.write(SAVED, "an older park");
    }
    park::ParkView* park() { return park_of(sh->screen); }
    void input(GameInput in, std::uint64_t at) {
        in.time_ms = at;
        sh->dispatch_input(in);
    }
    void click(std::int32_t x, std::int32_t y, std::uint64_t at) {
        input(GameInput::move(x, y), at);
        input(GameInput::press(x, y), at);
        input(GameInput::release(x, y), at + 40);
    }
    void close_window(std::uint64_t at) { event(InputEvent::CloseRequested{}, at); }
    // A key as the window loop hands it over: a press, a repeat of the key
    // held or its release.
    void key(Key k, bool pressed, bool repeat, std::uint64_t at) {
        std::optional<std::string> text;
        if (pressed && k.code == Key::Code::Char) text = std::string(1, static_cast<char>(k.ch));
        event(InputEvent::Key{text, k, {}, pressed, repeat}, at);
    }
    void event(InputEvent::Variant e, std::uint64_t at) {
        Control control;
        std::visit([&](auto v) { sh->handle_input(InputEvent(v, at), control); }, e);
    }
    // One redraw of the loop's: the picture, the overlay's pass that is
    // drawn, and all of it on the screen at `at`.
    void redraw(std::uint64_t at) {
        sh->render(frame, palette);
        if (drawn_pass) drawn_pass(at);
        sh->shown(at);
    }
    // From `from` to `to`: running, the steps, and a redraw every fourth (the
    // pictures cost the sanitized tests more than the questions need);
    // stalled, nothing.
    void wait(Pace pace, std::uint64_t from, std::uint64_t to) {
        if (pace != Pace::Running) return;
        for (std::uint64_t t = from, step = 0; t < to; t += shell::STEP_MS, ++step) {
            sh->update();
            if (step % 4 == 0) redraw(t);
        }
    }
    bool overwritten() const { return std::filesystem::file_size(saved) != std::string("an older park").size(); }
    bool asked(MessagePurpose purpose) {
        return park() && park()->message_box && park()->message_box->payload == purpose;
    }
    vale_render::Rect screen() const {
        const auto [w, h] = sh->context.logical_size;
        return {0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    }

    vale_test::TempDir dir;
    std::unique_ptr<shell::Shell> sh;
    Path saved;
    vale_render::FrameBuffer frame{640, 480};
    vale_render::Palette palette{};
    // The overlay's pass of a redraw, where the game runs one.
    std::function<void(std::uint64_t at)> drawn_pass;
};

const char* pace_name(Pace p) { return p == Pace::Running ? "running" : "after a stall"; }

// The desktop's questions: each opened by an input made at OPENED.
struct DesktopQuestion {
    const char* name;
    std::function<void(Game&)> open;
    // Opened by a press of Return.
    bool by_return;
    // The question's box while it is up.
    std::function<std::optional<ui8::MessageBoxLayout>(Game&)> box;
    std::function<bool(Game&)> acted;
};

std::vector<DesktopQuestion> desktop_questions() {
    const auto overwrite_box = [](Game& g) -> std::optional<ui8::MessageBoxLayout> {
        if (!g.park() || !g.park()->file_dialog || !g.park()->file_dialog->overwrite) return std::nullopt;
        return g.park()->file_dialog->overwrite->layout(g.screen(), g.sh->context.fonts);
    };
    const auto park_box = [](MessagePurpose purpose) {
        return [purpose](Game& g) -> std::optional<ui8::MessageBoxLayout> {
            if (!g.asked(purpose)) return std::nullopt;
            return g.park()->message_box->layout(g.screen(), g.sh->context.fonts);
        };
    };
    const auto save_dialog = [](Game& g) {
        g.park()->open_file_dialog(park::DialogMode::Save, g.sh->context);
        g.park()->file_dialog->typed_name = "p";
    };
    return {
        {"the overwrite question, asked by Return on an existing name",
         [=](Game& g) {
             save_dialog(g);
             g.key(Key::named(Key::Code::Enter), true, false, OPENED);
         },
         true, overwrite_box, [](Game& g) { return g.overwritten(); }},
        {"the overwrite question, asked by a double click on a saved row",
         [=](Game& g) {
             save_dialog(g);
             const auto box = ui::file_dialog_layout(true, 640, 480).box;
             g.click(box.x + 50, box.y + 36 + ui::FILE_ROW_HEIGHT / 2, OPENED - 120);
             g.click(box.x + 50, box.y + 36 + ui::FILE_ROW_HEIGHT / 2, OPENED);
         },
         false, overwrite_box, [](Game& g) { return g.overwritten(); }},
        {"the exit question", [](Game& g) { g.close_window(OPENED); }, false, park_box(MessagePurpose::ExitQuestion),
         [](Game& g) { return g.sh->context.quit; }},
        {"the save-before-leaving question",
         [](Game& g) {
             vale_sim::world_of(g.sh->context.simulation).park.calendar.step = 18;
             g.close_window(OPENED);
         },
         false, park_box(MessagePurpose::SaveBeforeLeaving),
         [](Game& g) { return g.park() && (g.park()->file_dialog || g.park()->file_picker); }},
        {"Park > New's give-up question",
         [](Game& g) {
             const auto& fonts = g.sh->context.fonts;
             const auto title = ui8::menu_titles_layout(fonts)[0];
             g.input(GameInput::move(title.x + 5, 5), OPENED - 400);
             g.click(title.x + 5, 5, OPENED - 300);
             for (const auto& row : ui8::drop_down_rows(0, title.x, fonts, ui8::MenuBarState{}))
                 if (row.row.id == ui8::command_id(ui8::MenuCommand::New))
                     g.click(row.rect.x + 5, row.rect.y + 5, OPENED);
         },
         false, park_box(MessagePurpose::GiveUp), [](Game& g) { return g.park() == nullptr; }},
    };
}

// A game with the overlay's passes as the window loop runs them: each pass
// is told when the input it acts on was made (a tap's press). The passes
// that take input between redraws are not drawn; a redraw's is.
struct TouchGame {
    explicit TouchGame(bool touch = true) : g(touch) {
        g.drawn_pass = [this](std::uint64_t at) {
            made_at = std::max(made_at, at);
            control.overlay_drawn = true;
            ui.frame([&] { pass(); });
            control.overlay_drawn = false;
        };
        for (int i = 0; i < 3; ++i) frame();
    }
    void pass() {
        control.overlay_input_ms = made_at;
        g.sh->overlay_ui(ui.ui(), control);
    }
    void frame(std::initializer_list<int> keys = {}) {
        ui.frame([&] { pass(); }, keys);
    }
    void tap(const char* label, std::uint64_t at) {
        // What the last input opened settles in its place.
        frame();
        frame();
        made_at = at;
        ui.click_widget(label, [&] { pass(); });
    }

    Game g;
    vale_test_ui::HeadlessUi ui{1000, 700};
    Control control;
    std::uint64_t made_at = OPENED - 2000;
};

// The touch questions: each opened by an input made at OPENED.
struct TouchQuestion {
    const char* name;
    std::function<void(TouchGame&)> open;
    const char* yes;  // the button that acts
    const char* no;   // the one that drops the question
    std::function<bool(Game&)> up;
    std::function<bool(Game&)> acted;
};

std::vector<TouchQuestion> touch_questions() {
    const auto picker_asks = [](Game& g) {
        return g.park() && g.park()->file_picker &&
               (g.park()->file_picker->pending_overwrite || g.park()->file_picker->pending_delete);
    };
    return {
        {"the picker's overwrite question",
         [](TouchGame& t) {
             t.g.park()->open_file_dialog(park::DialogMode::Save, t.g.sh->context);
             t.g.park()->file_picker->name = "p";
             t.tap("Save Park", OPENED);
         },
         "Overwrite", "Back", picker_asks, [](Game& g) { return g.overwritten(); }},
        {"the picker's delete confirmation",
         [](TouchGame& t) {
             t.g.park()->open_file_dialog(park::DialogMode::Load, t.g.sh->context);
             t.tap("Delete", OPENED);
         },
         "Delete", "Cancel", picker_asks, [](Game& g) { return !std::filesystem::exists(g.saved); }},
        {"the confirmation dialog of the exit question", [](TouchGame& t) { t.g.close_window(OPENED); }, "Yes", "No",
         [](Game& g) { return g.asked(MessagePurpose::ExitQuestion); }, [](Game& g) { return g.sh->context.quit; }},
        {"the confirmation dialog of the game menu's New Park",
         [](TouchGame& t) {
             t.g.park()->touch_menu_open = true;
             t.tap("New Park", OPENED);
         },
         "Yes", "No", [](Game& g) { return g.asked(MessagePurpose::GiveUp); },
         [](Game& g) { return g.park() == nullptr; }},
    };
}

}  // namespace

TEST(Questions, TheDesktopsQuestionsTakeNoAnswerMadeTooSoon) {
    enum class Answer { Return, ClickOnYes, Escape };
    for (const DesktopQuestion& q : desktop_questions()) {
        for (const Answer answer : {Answer::Return, Answer::ClickOnYes, Answer::Escape}) {
            for (const std::uint64_t after : AFTER) {
                for (const Pace pace : {Pace::Running, Pace::Stalled}) {
                    SCOPED_TRACE(fmt::format("{}, answered by {} {} ms after, {}", q.name,
                                             answer == Answer::Return       ? "Return"
                                             : answer == Answer::ClickOnYes ? "a click on Yes"
                                                                            : "Escape",
                                             after, pace_name(pace)));
                    Game g(false);
                    q.open(g);
                    const auto box = q.box(g);
                    ASSERT_TRUE(box) << "the question is not asked";
                    const vale_render::Rect yes = box->buttons.front().rect;
                    g.wait(pace, OPENED, OPENED + after);
                    const std::uint64_t at = OPENED + after;
                    switch (answer) {
                        case Answer::Return: g.input(GameInput::key(KEY_ENTER), at); break;
                        case Answer::ClickOnYes: g.click(yes.x + 10, yes.y + 10, at); break;
                        case Answer::Escape: g.input(GameInput::key(KEY_ESCAPE), at); break;
                    }
                    // Made in the stall that opened it, no answer was made
                    // while the question showed.
                    const bool seen = pace == Pace::Running && after >= ui8::QUESTION_GUARD_MS;
                    EXPECT_EQ(q.box(g).has_value(), !seen) << "the question is still up";
                    EXPECT_EQ(q.acted(g), seen && answer != Answer::Escape);
                }
            }
        }
    }
}

// A key held down answers a question by its press alone: its repeats, from
// half a second on, answer nothing, whether the key was pressed with the
// input that opened the question (the Return that asked whether to
// overwrite, held on) or before the question opened. Let go and pressed
// afresh after the half second, it answers; held on then, its repeats take
// nothing of what the answer opened (the save dialog of "save before
// leaving?" saves nothing, and the game goes on).
TEST(Questions, TheDesktopsQuestionsTakeNoKeysRepeat) {
    constexpr std::uint64_t REPEATS_FROM = 500, REPEAT_EVERY = 30, HELD = 1000, AFRESH = 1500;
    enum class Held { WithTheOpening, SinceBefore };
    const Key enter = Key::named(Key::Code::Enter);
    for (const DesktopQuestion& q : desktop_questions()) {
        for (const Key key : {enter, Key::character(U'y')}) {
            for (const Held held : {Held::WithTheOpening, Held::SinceBefore}) {
                // Return opened it: it cannot also be held since before.
                if (q.by_return && key == enter && held == Held::SinceBefore) continue;
                for (const Pace pace : {Pace::Running, Pace::Stalled}) {
                    SCOPED_TRACE(fmt::format("{}, {} held {}, {}", q.name, key == enter ? "Return" : "Y",
                                             held == Held::WithTheOpening ? "from its opening" : "since before it",
                                             pace_name(pace)));
                    Game g(false);
                    std::uint64_t now = OPENED;
                    // Held a second from `from` on: its repeats come after the
                    // system's delay, and the key is let go.
                    const auto hold = [&](std::uint64_t from) {
                        for (std::uint64_t at = from + REPEATS_FROM; at < from + HELD; at += REPEAT_EVERY) {
                            if (at <= now) continue;
                            g.wait(pace, now, at);
                            g.key(key, true, true, now = at);
                        }
                        g.wait(pace, now, from + HELD);
                        g.key(key, false, false, now = from + HELD);
                    };
                    const std::uint64_t pressed = held == Held::SinceBefore ? OPENED - HELD / 2 : OPENED;
                    if (held == Held::SinceBefore) g.key(key, true, false, pressed);
                    q.open(g);
                    ASSERT_TRUE(q.box(g)) << "the question is not asked";
                    if (held == Held::WithTheOpening && !(q.by_return && key == enter)) g.key(key, true, false, OPENED);
                    hold(pressed);
                    EXPECT_TRUE(q.box(g)) << "a repeat answered";
                    EXPECT_FALSE(q.acted(g));

                    // A stall ends here, and the question shows.
                    g.wait(Pace::Running, OPENED + HELD, OPENED + AFRESH);
                    now = OPENED + AFRESH;
                    g.key(key, true, false, now);
                    EXPECT_FALSE(q.box(g)) << "the fresh press answered nothing";
                    EXPECT_TRUE(q.acted(g));
                    hold(now);
                    EXPECT_TRUE(q.acted(g)) << "a repeat went on past the answer";
                }
            }
        }
    }
}

TEST(Questions, TheTouchQuestionsTakeNoAnswerMadeTooSoon) {
    enum class Answer { Yes, No, Escape };
    for (const TouchQuestion& q : touch_questions()) {
        for (const Answer answer : {Answer::Yes, Answer::No, Answer::Escape}) {
            for (const std::uint64_t after : AFTER) {
                for (const Pace pace : {Pace::Running, Pace::Stalled}) {
                    SCOPED_TRACE(fmt::format("{}, answered by {} {} ms after, {}", q.name,
                                             answer == Answer::Yes  ? q.yes
                                             : answer == Answer::No ? q.no
                                                                    : "Escape",
                                             after, pace_name(pace)));
                    TouchGame t;
                    Game& g = t.g;
                    q.open(t);
                    t.frame();
                    ASSERT_TRUE(q.up(g)) << "the question is not asked";
                    g.wait(pace, OPENED, OPENED + after);
                    const std::uint64_t at = OPENED + after;
                    switch (answer) {
                        case Answer::Yes: t.tap(q.yes, at); break;
                        case Answer::No: t.tap(q.no, at); break;
                        case Answer::Escape:
                            t.made_at = at;
                            t.frame({vale_test_ui::KEY_ESC});
                            break;
                    }
                    t.frame();
                    const bool seen = pace == Pace::Running && after >= ui8::QUESTION_GUARD_MS;
                    EXPECT_EQ(q.up(g), !seen) << "the question is still up";
                    EXPECT_EQ(q.acted(g), seen && answer == Answer::Yes);
                }
            }
        }
    }
}

// The touch questions take one key, Escape, their way out, by its press
// alone: held a second from the input that opened the question, or since
// before the question opened, it answers nothing; let go and pressed afresh
// after the half second, it drops the question.
TEST(Questions, TheTouchQuestionsTakeNoKeysRepeat) {
    constexpr std::uint64_t HELD = 1000, AFRESH = 1500, FRAME_MS = 33;
    enum class Held { WithTheOpening, SinceBefore };
    for (const TouchQuestion& q : touch_questions()) {
        for (const Held held : {Held::WithTheOpening, Held::SinceBefore}) {
            for (const Pace pace : {Pace::Running, Pace::Stalled}) {
                SCOPED_TRACE(fmt::format("{}, Escape held {}, {}", q.name,
                                         held == Held::WithTheOpening ? "from its opening" : "since before it",
                                         pace_name(pace)));
                TouchGame t;
                Game& g = t.g;
                ImGuiIO& io = ImGui::GetIO();
                if (held == Held::SinceBefore) {
                    io.KeysDown[vale_test_ui::KEY_ESC] = true;
                    t.made_at = OPENED - HELD / 2;
                    t.frame();
                }
                q.open(t);
                ASSERT_TRUE(q.up(g)) << "the question is not asked";
                io.KeysDown[vale_test_ui::KEY_ESC] = true;
                for (std::uint64_t at = OPENED; at < OPENED + HELD; at += FRAME_MS) {
                    t.made_at = at;
                    t.frame();
                    g.wait(pace, at, at + FRAME_MS);
                }
                io.KeysDown[vale_test_ui::KEY_ESC] = false;
                t.frame();
                EXPECT_TRUE(q.up(g)) << "the held Escape answered";
                // A stall ends here, and the question shows.
                g.wait(Pace::Running, OPENED + HELD, OPENED + AFRESH);
                t.made_at = OPENED + AFRESH;
                t.frame({vale_test_ui::KEY_ESC});
                t.frame();
                EXPECT_FALSE(q.up(g)) << "the fresh Escape answered nothing";
                EXPECT_FALSE(q.acted(g));
            }
        }
    }
}

// A question asked while a window of the game covers it (the window's close
// button, with the save or the open dialog or the settings window up on the
// desktop, the touch picker or the settings window in touch mode) takes
// nothing while covered, and is seen only from the first picture after the
// input that closes that window: running, an answer 0.1 s after it is none,
// one 0.6 s after it is taken; made in the stall that closed the window,
// neither is. Asked whether to save before leaving, No quits without saving.
TEST(Questions, AQuestionUnderAWindowIsSeenOnceThatWindowClosed) {
    constexpr std::uint64_t COVERED_FROM = OPENED - 2500, ASKED = OPENED - 2000;
    const auto save = [](TouchGame& t) { t.g.park()->open_file_dialog(park::DialogMode::Save, t.g.sh->context); };
    const auto load = [](TouchGame& t) { t.g.park()->open_file_dialog(park::DialogMode::Load, t.g.sh->context); };
    const auto settings = [](TouchGame& t) { t.g.sh->context.settings_open = true; };
    // Escape closes each of them; the 8-bit dialog hears it from the shell,
    // the overlay's windows in their pass.
    const auto escape_to_the_game = [](TouchGame& t) { t.g.key(Key::named(Key::Code::Escape), true, false, OPENED); };
    const auto escape_to_the_overlay = [](TouchGame& t) {
        t.made_at = OPENED;
        t.frame({vale_test_ui::KEY_ESC});
    };
    const struct {
        const char* name;
        bool touch;
        std::function<void(TouchGame&)> open, close;
    } covers[]{
        {"the save dialog", false, save, escape_to_the_game},
        {"the open dialog", false, load, escape_to_the_game},
        {"the settings window", false, settings, escape_to_the_overlay},
        {"the touch picker, saving", true, save, escape_to_the_overlay},
        {"the touch picker, loading", true, load, escape_to_the_overlay},
        {"the touch settings window", true, settings, escape_to_the_overlay},
    };
    for (const auto& c : covers) {
        for (const std::uint64_t after : {std::uint64_t{100}, std::uint64_t{600}}) {
            for (const Pace pace : {Pace::Running, Pace::Stalled}) {
                SCOPED_TRACE(fmt::format("{}, No {} ms after it closed, {}", c.name, after, pace_name(pace)));
                TouchGame t;
                Game& g = t.g;
                g.sh->context.touch = c.touch;
                vale_sim::world_of(g.sh->context.simulation).park.calendar.step = 18;
                t.made_at = COVERED_FROM;
                c.open(t);
                t.frame();
                g.close_window(ASKED);
                t.frame();
                ASSERT_TRUE(g.asked(MessagePurpose::SaveBeforeLeaving));
                g.wait(pace, ASKED, OPENED);
                c.close(t);
                t.frame();
                ASSERT_FALSE(g.park()->file_dialog || g.park()->file_picker || g.sh->context.settings_open)
                    << "the window is still open";
                g.wait(pace, OPENED, OPENED + after);
                if (c.touch) {
                    t.tap("No", OPENED + after);
                } else {
                    g.key(Key::character(U'n'), true, false, OPENED + after);
                }
                const bool seen = pace == Pace::Running && after >= ui8::QUESTION_GUARD_MS;
                EXPECT_EQ(g.sh->context.quit, seen) << "the answer was taken, or not";
                EXPECT_EQ(g.asked(MessagePurpose::SaveBeforeLeaving), !seen);
            }
        }
    }
}

namespace {

// Every question, in a game with the overlay's passes, answered Yes as its
// mode answers: a press of Return on the desktop, a tap in touch mode.
struct AnyQuestion {
    std::string name;
    std::function<void(TouchGame&)> open;
    std::function<void(TouchGame&, std::uint64_t)> yes;
    std::function<bool(Game&)> up, acted;
    bool touch = false;
};

std::vector<AnyQuestion> every_question() {
    std::vector<AnyQuestion> all;
    for (const DesktopQuestion& q : desktop_questions()) {
        all.push_back({std::string(q.name) + " (desktop)", [open = q.open](TouchGame& t) { open(t.g); },
                       [](TouchGame& t, std::uint64_t at) {
                           t.g.key(Key::named(Key::Code::Enter), true, false, at);
                           t.g.key(Key::named(Key::Code::Enter), false, false, at + 40);
                       },
                       [box = q.box](Game& g) { return box(g).has_value(); }, q.acted, false});
    }
    for (const TouchQuestion& q : touch_questions())
        all.push_back(
            {q.name, q.open, [yes = q.yes](TouchGame& t, std::uint64_t at) { t.tap(yes, at); }, q.up, q.acted, true});
    return all;
}

}  // namespace

// A question is seen from the first picture that shows it, and again from
// the first after it comes back into sight. Made in the stall that opened it,
// a second later by the player's times, an answer is none; after the stall
// it takes 0.6 s of the picture. Minimised 0.15 s after it opened, or the
// focus taken from the window then, and restored two seconds later: running,
// an answer 0.3 s after the restore is none and one 0.6 s after it is taken;
// made in a stall that began at the restore, neither is, and one 0.6 s after
// the stall is. The same from an expose two seconds after it opened (the
// window manager drew the window again), and, for the park's 8-bit box, from
// the touch that turned the game to touch mode, which draws it as the touch
// confirmation from then on.
TEST(Questions, AQuestionIsSeenFromThePictureThatShowsIt) {
    enum class Situation { InTheStallThatOpenedIt, Minimised, FocusTaken, Exposed, TouchedFirst };
    const struct {
        const char* name;
        Situation situation;
        Pace pace;
    } rows[]{
        {"answered in the stall that opened it", Situation::InTheStallThatOpenedIt, Pace::Stalled},
        {"minimised and restored", Situation::Minimised, Pace::Running},
        {"minimised and restored, then a stall", Situation::Minimised, Pace::Stalled},
        {"the focus taken and given back", Situation::FocusTaken, Pace::Running},
        {"the focus taken and given back, then a stall", Situation::FocusTaken, Pace::Stalled},
        {"drawn again by the window manager", Situation::Exposed, Pace::Running},
        {"drawn again by the window manager, then a stall", Situation::Exposed, Pace::Stalled},
        {"in its touch form after the first touch", Situation::TouchedFirst, Pace::Running},
        {"in its touch form after the first touch, then a stall", Situation::TouchedFirst, Pace::Stalled},
    };
    constexpr std::uint64_t GONE = OPENED + 150, BACK = GONE + 2000;
    for (const AnyQuestion& q : every_question()) {
        for (const auto& row : rows) {
            SCOPED_TRACE(fmt::format("{}, {}", q.name, row.name));
            TouchGame t(q.touch);
            Game& g = t.g;
            q.open(t);
            t.frame();
            ASSERT_TRUE(q.up(g)) << "the question is not asked";
            // Only the park's box is drawn in another form in touch mode;
            // there it is answered as the touch confirmation.
            const bool changes_form = !q.touch && g.park() && g.park()->message_box;
            if (row.situation == Situation::TouchedFirst && !changes_form) continue;
            const auto answer = [&](std::uint64_t at, bool taken) {
                SCOPED_TRACE(fmt::format("Yes {} ms after it opened", at - OPENED));
                if (row.situation == Situation::TouchedFirst)
                    t.tap("Yes", at);
                else
                    q.yes(t, at);
                t.frame();
                EXPECT_EQ(q.up(g), !taken) << "the question is still up";
                EXPECT_EQ(q.acted(g), taken);
            };
            // Where the game reads the answers, from `from` on: running, with
            // the pictures between them, or after a stall that began there,
            // in one burst, which ends after them.
            const auto answers_from = [&](std::uint64_t from) {
                g.wait(row.pace, from, from + 300);
                answer(from + 300, false);
                g.wait(row.pace, from + 300, from + 600);
                answer(from + 600, row.pace == Pace::Running);
                if (row.pace == Pace::Stalled) {
                    g.wait(Pace::Running, from + 700, from + 1300);
                    answer(from + 1300, true);
                }
            };
            switch (row.situation) {
                case Situation::InTheStallThatOpenedIt:
                    answer(OPENED + 1000, false);
                    answers_from(OPENED + 1100);
                    break;
                case Situation::Minimised:
                    g.wait(Pace::Running, OPENED, GONE);
                    g.event(InputEvent::Hidden{}, GONE);
                    answers_from(BACK);
                    break;
                case Situation::FocusTaken:
                    g.wait(Pace::Running, OPENED, GONE);
                    g.event(InputEvent::Focus{false}, GONE);
                    g.wait(Pace::Running, GONE, BACK);
                    g.event(InputEvent::Focus{true}, BACK);
                    answers_from(BACK);
                    break;
                case Situation::Exposed:
                    g.wait(Pace::Running, OPENED, BACK);
                    g.event(InputEvent::Exposed{}, BACK);
                    answers_from(BACK);
                    break;
                case Situation::TouchedFirst:
                    // A tap on the frame's corner, where the box has nothing.
                    g.wait(Pace::Running, OPENED, BACK);
                    g.event(InputEvent::Touch{1, 2, 2, vale_platform::TouchPhase::Started}, BACK);
                    g.event(InputEvent::Touch{1, 2, 2, vale_platform::TouchPhase::Ended}, BACK + 50);
                    ASSERT_TRUE(g.sh->context.touch);
                    answers_from(BACK);
                    break;
            }
        }
    }
}
