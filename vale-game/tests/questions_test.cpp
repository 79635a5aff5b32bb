// The questions that guard an overwrite, a delete or the loss of the park take
// no answer the player made before they could see it: a press or a key made
// within the guard time of the input that opened the question answers
// nothing, and the question stays. They are judged by the times the player
// made the inputs, so alike whether the steps ran between them or the whole
// burst was read at once, after a stall. Once the question has been up that
// long, its answer acts. On the desktop the questions are the 8-bit message
// box's; in touch mode the overlay's confirmation dialog and file picker.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

namespace {

// When the player made the input that opened the question.
constexpr std::uint64_t OPENED = 10'000;
// The answers are made this long after it: the second of a double click, the
// third of a triple click, and long after.
constexpr std::array<std::uint64_t, 3> AFTER{50, 120, 1500};
constexpr const char* SAVED = "p.vpk";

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
    void close_window(std::uint64_t at) {
        Control control;
        sh->handle_input(InputEvent(InputEvent::CloseRequested{}, at), control);
    }
    // The time between the opening input and the answer, in steps or not.
    void wait(Pace pace, std::uint64_t ms) {
        if (pace == Pace::Running)
            for (std::uint64_t t = 0; t < ms; t += shell::STEP_MS) sh->update();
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
};

const char* pace_name(Pace p) { return p == Pace::Running ? "running" : "after a stall"; }

}  // namespace

TEST(Questions, TheDesktopsQuestionsTakeNoAnswerMadeTooSoon) {
    enum class Answer { Return, ClickOnYes, Escape };
    struct Question {
        const char* name;
        std::function<void(Game&)> open;
        // The question's box while it is up.
        std::function<std::optional<ui8::MessageBoxLayout>(Game&)> box;
        std::function<bool(Game&)> acted;
    };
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
    const Question questions[] = {
        {"the overwrite question, asked by Return on an existing name",
         [&](Game& g) {
             save_dialog(g);
             g.input(GameInput::key(KEY_ENTER), OPENED);
         },
         overwrite_box, [](Game& g) { return g.overwritten(); }},
        {"the overwrite question, asked by a double click on a saved row",
         [&](Game& g) {
             save_dialog(g);
             const auto box = ui::file_dialog_layout(true, 640, 480).box;
             g.click(box.x + 50, box.y + 36 + ui::FILE_ROW_HEIGHT / 2, OPENED - 120);
             g.click(box.x + 50, box.y + 36 + ui::FILE_ROW_HEIGHT / 2, OPENED);
         },
         overwrite_box, [](Game& g) { return g.overwritten(); }},
        {"the exit question", [](Game& g) { g.close_window(OPENED); }, park_box(MessagePurpose::ExitQuestion),
         [](Game& g) { return g.sh->context.quit; }},
        {"the save-before-leaving question",
         [](Game& g) {
             vale_sim::world_of(g.sh->context.simulation).park.calendar.step = 18;
             g.close_window(OPENED);
         },
         park_box(MessagePurpose::SaveBeforeLeaving),
         [](Game& g) { return g.park() && g.park()->file_dialog.has_value(); }},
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
         park_box(MessagePurpose::GiveUp), [](Game& g) { return g.park() == nullptr; }},
    };
    for (const Question& q : questions) {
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
                    g.wait(pace, after);
                    const std::uint64_t at = OPENED + after;
                    switch (answer) {
                        case Answer::Return: g.input(GameInput::key(KEY_ENTER), at); break;
                        case Answer::ClickOnYes: g.click(yes.x + 10, yes.y + 10, at); break;
                        case Answer::Escape: g.input(GameInput::key(KEY_ESCAPE), at); break;
                    }
                    const bool seen = after >= ui8::QUESTION_GUARD_MS;
                    EXPECT_EQ(q.box(g).has_value(), !seen) << "the question is still up";
                    EXPECT_EQ(q.acted(g), seen && answer != Answer::Escape);
                }
            }
        }
    }
}

TEST(Questions, TheTouchQuestionsTakeNoAnswerMadeTooSoon) {
    struct Question {
        const char* name;
        std::function<void(Game&, const std::function<void(const char*, std::uint64_t)>& tap)> open;
        const char* yes;  // the button that acts
        const char* no;   // the one that drops the question
        std::function<bool(Game&)> up;
        std::function<bool(Game&)> acted;
    };
    const auto picker_asks = [](Game& g) {
        return g.park() && g.park()->file_picker &&
               (g.park()->file_picker->pending_overwrite || g.park()->file_picker->pending_delete);
    };
    const Question questions[] = {
        {"the picker's overwrite question",
         [](Game& g, const auto& tap) {
             g.park()->open_file_dialog(park::DialogMode::Save, g.sh->context);
             g.park()->file_picker->name = "p";
             tap("Save Park", OPENED);
         },
         "Overwrite", "Back", picker_asks, [](Game& g) { return g.overwritten(); }},
        {"the picker's delete confirmation",
         [](Game& g, const auto& tap) {
             g.park()->open_file_dialog(park::DialogMode::Load, g.sh->context);
             tap("Delete", OPENED);
         },
         "Delete", "Cancel", picker_asks, [](Game& g) { return !std::filesystem::exists(g.saved); }},
        {"the confirmation dialog of the exit question", [](Game& g, const auto&) { g.close_window(OPENED); }, "Yes",
         "No", [](Game& g) { return g.asked(MessagePurpose::ExitQuestion); },
         [](Game& g) { return g.sh->context.quit; }},
        {"the confirmation dialog of the game menu's New Park",
         [](Game& g, const auto& tap) {
             g.park()->touch_menu_open = true;
             tap("New Park", OPENED);
         },
         "Yes", "No", [](Game& g) { return g.asked(MessagePurpose::GiveUp); },
         [](Game& g) { return g.park() == nullptr; }},
    };
    enum class Answer { Yes, No, Escape };
    for (const Question& q : questions) {
        for (const Answer answer : {Answer::Yes, Answer::No, Answer::Escape}) {
            for (const std::uint64_t after : AFTER) {
                for (const Pace pace : {Pace::Running, Pace::Stalled}) {
                    SCOPED_TRACE(fmt::format("{}, answered by {} {} ms after, {}", q.name,
                                             answer == Answer::Yes  ? q.yes
                                             : answer == Answer::No ? q.no
                                                                    : "Escape",
                                             after, pace_name(pace)));
                    Game g(true);
                    vale_test_ui::HeadlessUi ui(1000, 700);
                    Control control;
                    // What the window loop tells each pass: when the input it
                    // acts on was made (a tap's press).
                    std::uint64_t made_at = OPENED - 1000;
                    const auto pass = [&] {
                        control.overlay_input_ms = made_at;
                        g.sh->overlay_ui(ui.ui(), control);
                    };
                    const auto tap = [&](const char* label, std::uint64_t at) {
                        // What the last input opened settles in its place.
                        ui.frame(pass);
                        ui.frame(pass);
                        made_at = at;
                        ui.click_widget(label, pass);
                    };
                    for (int i = 0; i < 3; ++i) ui.frame(pass);
                    q.open(g, tap);
                    ui.frame(pass);
                    ASSERT_TRUE(q.up(g)) << "the question is not asked";
                    g.wait(pace, after);
                    const std::uint64_t at = OPENED + after;
                    switch (answer) {
                        case Answer::Yes: tap(q.yes, at); break;
                        case Answer::No: tap(q.no, at); break;
                        case Answer::Escape:
                            made_at = at;
                            ui.frame(pass, {vale_test_ui::KEY_ESC});
                            break;
                    }
                    ui.frame(pass);
                    const bool seen = after >= ui8::QUESTION_GUARD_MS;
                    EXPECT_EQ(q.up(g), !seen) << "the question is still up";
                    EXPECT_EQ(q.acted(g), seen && answer == Answer::Yes);
                }
            }
        }
    }
}
