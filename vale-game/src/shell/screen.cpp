/*
 * Passes naming, drawing and input on to whichever screen the variant holds. The video and park
 * screens sit behind a `unique_ptr` and the others by value, so those two get overloads of their
 * own and a generic one serves the rest. Nothing here replaces the screen: input returns an
 * action, and the shell makes the change.
 */
#include "vale_game/shell/screen.hpp"

#include <type_traits>

#include "common/overloaded.hpp"

namespace vale_game {

namespace {

std::string_view stage_name(screens::VideoStage stage) {
    switch (stage) {
        case screens::VideoStage::Logo: return "logo";
        case screens::VideoStage::Intro: return "intro";
        case screens::VideoStage::Title: return "title";
        case screens::VideoStage::Boss: return "boss";
    }
    return "logo";
}

}  // namespace

// A new screen must be named, drawn and given input here before it builds.
static_assert(std::variant_size_v<Screen> == 6);

// The names are literals, so the view outlives the screen. A video screen goes by its current
// stage, so its name can change without a change of screen.
std::string_view screen_name(const Screen& screen) {
    return std::visit(Overloaded{
                          [](const std::unique_ptr<screens::VideoScreen>& v) { return stage_name(v->stage); },
                          [](const screens::MainMenu&) { return std::string_view("main-menu"); },
                          [](const screens::NameScreen&) { return std::string_view("name"); },
                          [](const screens::LocationScreen&) { return std::string_view("location"); },
                          [](const screens::MapChoiceScreen&) { return std::string_view("map-choice"); },
                          [](const std::unique_ptr<park::ParkView>&) { return std::string_view("park"); },
                      },
                      screen);
}

// Null on every other screen, so callers test and reach the park in one step. The pointer is
// borrowed and dies when the shell replaces the screen: ask again after applying an action.
park::ParkView* park_of(Screen& screen) {
    auto* p = std::get_if<std::unique_ptr<park::ParkView>>(&screen);
    return p ? p->get() : nullptr;
}

const park::ParkView* park_of(const Screen& screen) {
    const auto* p = std::get_if<std::unique_ptr<park::ParkView>>(&screen);
    return p ? p->get() : nullptr;
}

// Only the video screen is handed the palette to change.
void draw_screen(Screen& screen, vale_render::FrameBuffer& frame, vale_render::Palette& palette,
                 common::GameContext& ctx) {
    std::visit(Overloaded{
                   [&](std::unique_ptr<screens::VideoScreen>& v) { v->draw(frame, palette, ctx); },
                   [&](std::unique_ptr<park::ParkView>& p) { p->draw(frame, ctx); },
                   [&](auto& s) { s.draw(frame, ctx); },
               },
               screen);
}

// The action is returned, not applied, so a screen is not destroyed while its own handler is still
// running.
ScreenAction screen_handle_input(Screen& screen, const GameInput& input, common::GameContext& ctx) {
    return std::visit(Overloaded{
                          [&](std::unique_ptr<screens::VideoScreen>& v) { return v->handle_input(input, ctx); },
                          [&](std::unique_ptr<park::ParkView>& p) { return p->handle_input(input, ctx); },
                          [&](auto& s) { return s.handle_input(input, ctx); },
                      },
                      screen);
}

}  // namespace vale_game
