// One idle step of each front screen, as the window loop runs it 40 times a
// second whether or not anything changed: the shell's step, the screen drawn
// into the 640 × 480 frame and the overlay pass. On the title menu, on the
// name screen in touch mode with its name editor open (the caret blinks in
// the overlay) and on the map choice. Beside them, each screen's full-screen
// background alone, cleared and drawn as the screens draw it, and one plain
// copy of a 640 × 480 frame: the floor that a background is measured against.
// The aim is a background within three such copies.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vale_game/headless/runner.hpp"
#include "vale_game/screens/main_menu.hpp"
#include "vale_game/screens/new_game.hpp"
#include "vale_render/spans.hpp"
#include "vale_test/bench_smoke.hpp"

using namespace vale_game;

namespace {

constexpr std::uint32_t WIDTH = 640, HEIGHT = 480;

constexpr std::string_view TO_THE_TITLE = "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nexpect main-menu\n";
constexpr std::string_view TO_THE_NAME_EDITOR =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nexpect name\nclick 300 140\n";
constexpr std::string_view TO_THE_MAP_CHOICE =
    "click 10 10\nsleep 300\nclick 10 10\nsleep 100\nclick 210 185\nclick 515 385\nclick 515 385\nexpect map-choice\n";

// A toolkit context with no renderer, its font atlas built, as the overlay's
// pass sees it at scale 2.
class Toolkit {
public:
    Toolkit() : ctx_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(static_cast<float>(WIDTH), static_cast<float>(HEIGHT));
        io.DisplayFramebufferScale = ImVec2(2.0f, 2.0f);
        io.DeltaTime = 0.025f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~Toolkit() { ImGui::DestroyContext(ctx_); }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    ImGuiContext& ui() { return *ctx_; }

private:
    ImGuiContext* ctx_;
};

// The shell after a script has walked it to the screen; none when the walk failed.
std::unique_ptr<shell::Shell> walked(std::string_view script, bool touch) {
    Settings settings;
    settings.seed = 1;
    settings.touch = touch;
    auto sh =
        std::make_unique<shell::Shell>(common::GameContext(vale_test::bench_sample_game().store, std::move(settings)));
    headless::HeadlessShell h(std::move(sh), std::nullopt);
    if (!headless::run_script(h, script, ".")) return nullptr;
    return std::move(h.shell);
}

void idle_step(benchmark::State& state, std::string_view script, bool touch, std::string_view screen) {
    auto sh = walked(script, touch);
    if (!sh || screen_name(sh->screen) != screen) {
        state.SkipWithError("the walk to the screen failed");
        return;
    }
    Toolkit toolkit;
    vale_platform::Control control;
    control.window_size = {2 * WIDTH, 2 * HEIGHT};
    control.pixels_per_point = 2.0f;
    vale_render::FrameBuffer frame(WIDTH, HEIGHT);
    vale_render::Palette palette{};
    const auto step = [&] {
        sh->update(control);
        sh->render(frame, palette);
        ImGui::NewFrame();
        sh->overlay_ui(toolkit.ui(), control);
        ImGui::Render();
    };
    // The first steps decode what the screen shows, once.
    for (int i = 0; i < 4; ++i) step();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * WIDTH * HEIGHT);
}

void BM_IdleTitleStep(benchmark::State& state) { idle_step(state, TO_THE_TITLE, false, "main-menu"); }
void BM_IdleTouchTitleStep(benchmark::State& state) { idle_step(state, TO_THE_TITLE, true, "main-menu"); }
void BM_IdleTouchNameEditorStep(benchmark::State& state) { idle_step(state, TO_THE_NAME_EDITOR, true, "name"); }
void BM_IdleMapChoiceStep(benchmark::State& state) { idle_step(state, TO_THE_MAP_CHOICE, false, "map-choice"); }

// The floor: the frame's pixels copied once.
void BM_FrameCopy(benchmark::State& state) {
    const vale_render::FrameBuffer from(WIDTH, HEIGHT);
    vale_render::FrameBuffer to(WIDTH, HEIGHT);
    for (auto _ : state) {
        std::copy(from.pixels.begin(), from.pixels.end(), to.pixels.begin());
        benchmark::DoNotOptimize(to.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * WIDTH * HEIGHT);
}

// The frame cleared and a screen's picture drawn over it, as the front screens
// draw their backgrounds. Argument: the picture's sprite id.
void BM_Background(benchmark::State& state) {
    const auto& data = *vale_test::bench_sample_game().store;
    const auto id = static_cast<std::uint32_t>(state.range(0));
    const auto* picture = data.sprite(id);
    if (!picture || picture->width != WIDTH || picture->height != HEIGHT) {
        state.SkipWithError("the picture is not a full-screen one");
        return;
    }
    vale_render::FrameBuffer frame(WIDTH, HEIGHT);
    for (auto _ : state) {
        frame.fill_rect(0, 0, frame.width, frame.height, 0);
        vale_render::blit_stored(frame, data, id, 0, 0);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * WIDTH * HEIGHT);
}

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Background)
    ->Arg(screens::MAIN_MENU_BITMAP)
    ->Arg(screens::NAME_BITMAP)
    ->Arg(screens::MAP_CHOICE_BITMAP)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTitleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTouchTitleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTouchNameEditorStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleMapChoiceStep)->Unit(benchmark::kMicrosecond);

}  // namespace
