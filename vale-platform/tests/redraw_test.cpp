// The window loop's decisions without a window: when it wakes, whether a
// redraw presents a picture, and how much of it a present draws.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "window/overlay.hpp"
#include "window/overlay_shapes.hpp"
#include "window/redraw.hpp"

namespace vale_platform {

void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ") " << r.width << " × " << r.height;
}

void PrintTo(const PresentPlan& plan, std::ostream* out) {
    *out << "kind " << static_cast<int>(plan.kind) << (plan.upload ? ", uploaded" : "");
    for (const PresentRegion& r : plan.regions) {
        *out << ", ";
        PrintTo(r.region, out);
        *out << " drawn ";
        PrintTo(r.drawn, out);
    }
}

}  // namespace vale_platform

using namespace std::chrono_literals;
using vale_platform::Duration;
using vale_platform::Instant;
using vale_platform::LoopState;
using vale_platform::OverlayShapes;
using vale_platform::Pacing;
using vale_platform::Picture;
using vale_platform::PixelRect;
using vale_platform::PresentCause;
using vale_platform::PresentPlan;
using vale_platform::PresentRegion;
using vale_platform::SurfaceState;
using vale_platform::Wake;

namespace {

constexpr Instant T0{std::chrono::seconds(100)};

// A minimised or hidden window keeps the pace of a shown one (its steps feed
// the music and tick the park); only a window without a surface waits.
TEST(Redraw, OnlyAWindowWithoutASurfaceStopsTheSteps) {
    struct Case {
        SurfaceState surface;
        double frame_rate;
        bool redraw_needed;
        std::optional<Instant> last;
        Instant now;
        Wake wake;
    };
    const Wake wait{Wake::Kind::Wait, {}}, now{Wake::Kind::RedrawNow, {}}, at_25{Wake::Kind::WakeAt, T0 + 25ms};
    const Case cases[] = {
        {SurfaceState::None, 40.0, false, T0, T0 + 30ms, wait},
        {SurfaceState::None, 40.0, true, T0, T0, wait},
        {SurfaceState::Hidden, 40.0, false, T0, T0 + 5ms, at_25},
        {SurfaceState::Hidden, 40.0, false, T0, T0 + 25ms, now},
        {SurfaceState::Hidden, 40.0, false, std::nullopt, T0, now},
        {SurfaceState::Hidden, 40.0, true, T0, T0, now},
        {SurfaceState::Shown, 40.0, false, T0, T0 + 5ms, at_25},
        {SurfaceState::Shown, 40.0, false, T0, T0 + 26ms, now},
        // Event-driven: hidden or shown, only a wanted redraw wakes the loop.
        {SurfaceState::Hidden, 0.0, false, T0, T0 + 30ms, wait},
        {SurfaceState::Hidden, 0.0, true, T0, T0, now},
    };
    for (const Case& c : cases) {
        const Pacing pacing(false, c.frame_rate, 8);
        const LoopState loop{.surface = c.surface, .redraw_needed = c.redraw_needed};
        EXPECT_EQ(vale_platform::loop_wake(pacing, loop, c.last, c.now, std::nullopt), c.wake)
            << static_cast<int>(c.surface) << " rate " << c.frame_rate << " needed " << c.redraw_needed << " at "
            << (c.now - T0).count();
    }
}

// Input the overlay holds back waits for its next pass, which only a redraw
// of a shown window runs: the loop redraws at once in every mode, or an
// event-driven loop would keep it waiting for an unrelated event.
TEST(Redraw, HeldBackInputAsksForThePassItWaitsFor) {
    struct Case {
        SurfaceState surface;
        double frame_rate;
        Wake wake;
    };
    const Wake wait{Wake::Kind::Wait, {}}, now{Wake::Kind::RedrawNow, {}}, at_25{Wake::Kind::WakeAt, T0 + 25ms};
    const Case cases[] = {
        {SurfaceState::Shown, 0.0, now},
        {SurfaceState::Shown, 40.0, now},
        // Showing the window again asks for a redraw by itself.
        {SurfaceState::Hidden, 0.0, wait},
        {SurfaceState::Hidden, 40.0, at_25},
        {SurfaceState::None, 0.0, wait},
    };
    for (const Case& c : cases) {
        const Pacing pacing(false, c.frame_rate, 8);
        const LoopState loop{.surface = c.surface, .input_waiting = true, .presented = true};
        EXPECT_EQ(vale_platform::loop_wake(pacing, loop, T0, T0, std::nullopt), c.wake)
            << static_cast<int>(c.surface) << " rate " << c.frame_rate;
    }
}

// Unpaced, nothing but the swap keeps the loop to the display: after a
// redraw that presented nothing it waits for the display's next refresh (or
// a step's time, or a 60th of a second, when the display does not tell).
TEST(Redraw, AnUnpacedLoopThatPresentedNothingWaitsForTheDisplay) {
    struct Case {
        const char* what;
        LoopState loop;
        double frame_rate;
        std::optional<Instant> last;
        Instant now;
        std::optional<Duration> refresh;
        Wake wake;
    };
    const Wake wait{Wake::Kind::Wait, {}}, now{Wake::Kind::RedrawNow, {}};
    const auto at = [](Duration d) { return Wake{Wake::Kind::WakeAt, T0 + d}; };
    const LoopState shown{.surface = SurfaceState::Shown};
    const LoopState presented{.surface = SurfaceState::Shown, .presented = true};
    const LoopState needed{.surface = SurfaceState::Shown, .redraw_needed = true};
    const LoopState hidden{.surface = SurfaceState::Hidden};
    const LoopState none{.surface = SurfaceState::None, .presented = true};
    const Case cases[] = {
        {"after a present", presented, 40.0, T0, T0, 10ms, now},
        {"nothing presented", shown, 40.0, T0, T0 + 4ms, 10ms, at(10ms)},
        {"the refresh is due", shown, 40.0, T0, T0 + 10ms, 10ms, now},
        {"no refresh known: a step's time", shown, 40.0, T0, T0, std::nullopt, at(25ms)},
        {"a refresh of 0 is unknown", shown, 40.0, T0, T0, 0ms, at(25ms)},
        {"no refresh nor step rate known", shown, 0.0, T0, T0, std::nullopt, at(Duration(16'666'667))},
        {"a redraw asked for", needed, 40.0, T0, T0, 10ms, now},
        {"no redraw yet", shown, 40.0, std::nullopt, T0, 10ms, now},
        {"the last redraw at the end of time", shown, 40.0, Instant::max(), T0, 10ms, now},
        {"hidden", hidden, 40.0, T0, T0, 10ms, at(10ms)},
        {"no surface", none, 40.0, T0, T0, 10ms, wait},
    };
    for (const Case& c : cases) {
        const Pacing pacing(true, c.frame_rate, 8);
        EXPECT_EQ(vale_platform::loop_wake(pacing, c.loop, c.last, c.now, c.refresh), c.wake) << c.what;
    }
}

TEST(Redraw, APictureIsPresentedOnlyWhenShownAndSomethingChanged) {
    struct Case {
        SurfaceState surface;
        PresentCause cause;
        bool present;
    };
    const Case cases[] = {
        {SurfaceState::Shown, {}, false},
        {SurfaceState::Shown, {.forced = true}, true},
        {SurfaceState::Shown, {.picture_changed = true}, true},
        {SurfaceState::Shown, {.overlay_changed = true}, true},
        {SurfaceState::Hidden, {true, true, true}, false},
        {SurfaceState::None, {true, true, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vale_platform::present_wanted(c.surface, c.cause), c.present)
            << static_cast<int>(c.surface) << " " << c.cause.forced << c.cause.picture_changed
            << c.cause.overlay_changed;
}

// Every part of what the player sees counts: the pixels, the palette, the
// frame's size, the window's size, the scaling and the overlay's drawing.
TEST(Redraw, ThePresentedPictureTellsEveryKindOfChange) {
    struct Shown {
        vale_render::FrameBuffer frame{8, 4};
        vale_render::Palette palette = vale_render::grey_palette();
        std::uint32_t target_width = 16, target_height = 8;
        bool fit = false;
        std::vector<std::byte> overlay{std::byte{1}, std::byte{2}};
    };
    const std::pair<const char*, std::function<void(Shown&)>> changes[] = {
        {"pixel", [](Shown& s) { s.frame.pixels.back() = 1; }},
        {"palette", [](Shown& s) { s.palette[767] = 0; }},
        {"frame size", [](Shown& s) { s.frame.resize(4, 8); }},
        {"target width", [](Shown& s) { s.target_width = 17; }},
        {"target height", [](Shown& s) { s.target_height = 9; }},
        {"scaling", [](Shown& s) { s.fit = true; }},
        {"overlay drawing", [](Shown& s) { s.overlay.back() = std::byte{3}; }},
        {"overlay gone", [](Shown& s) { s.overlay.clear(); }},
    };
    for (const auto& [name, change] : changes) {
        Shown s;
        vale_platform::PresentedPicture presented;
        const auto picture = [&] {
            return vale_platform::Picture{s.frame, s.palette, s.target_width, s.target_height, s.fit};
        };
        const auto differs = [&] { return presented.differs(picture()) || presented.overlay_differs(s.overlay); };
        EXPECT_TRUE(differs()) << "nothing shown yet";
        // The description is taken by swapping, not copied.
        std::vector<std::byte> told = s.overlay;
        presented.remember(picture(), told);
        EXPECT_TRUE(told.empty()) << "the description before, of nothing shown";
        EXPECT_FALSE(differs()) << name;
        change(s);
        EXPECT_TRUE(differs()) << name;
    }
    // An overlay that draws nothing, before and now, is no change.
    vale_platform::PresentedPicture presented;
    EXPECT_FALSE(presented.overlay_differs({}));
}

// One list of two triangles over the font texture, as the toolkit hands over
// what a pass drew, and an empty list beside it that is not handed over.
struct Drawing {
    ImDrawList list{nullptr}, empty{nullptr};
    ImDrawList* lists[2] = {&list, &empty};
    ImDrawData data;
    std::uint32_t fonts_made = 1;

    Drawing() {
        for (const ImVec2 p : {ImVec2(0, 0), ImVec2(10, 0), ImVec2(10, 10), ImVec2(0, 10)})
            list.VtxBuffer.push_back(ImDrawVert{p, ImVec2(0, 0), 0xff00ff00});
        for (const ImDrawIdx i : {0, 1, 2, 0, 2, 3}) list.IdxBuffer.push_back(i);
        ImDrawCmd cmd;
        cmd.ClipRect = ImVec4(0, 0, 64, 32);
        cmd.TextureId = reinterpret_cast<ImTextureID>(std::intptr_t{1});
        cmd.ElemCount = 6;
        list.CmdBuffer.push_back(cmd);
        data.Valid = true;
        data.CmdListsCount = 1;
        data.CmdLists = lists;
        data.TotalVtxCount = 4;
        data.TotalIdxCount = 6;
        data.DisplaySize = ImVec2(64, 32);
        data.FramebufferScale = ImVec2(1, 1);
    }
    std::vector<std::byte> described() const {
        std::vector<std::byte> out;
        vale_platform::describe_drawing(data, fonts_made, out);
        return out;
    }
};

// The overlay's drawing is told apart by everything that decides what it
// paints, and by nothing else.
TEST(Redraw, TheOverlaysDrawingTellsEveryKindOfChange) {
    const std::pair<const char*, std::function<void(Drawing&)>> changes[] = {
        {"a vertex's position", [](Drawing& d) { d.list.VtxBuffer[2].pos.x = 11; }},
        {"a vertex's colour", [](Drawing& d) { d.list.VtxBuffer[0].col = 0xff0000ff; }},
        {"a vertex's texture place", [](Drawing& d) { d.list.VtxBuffer[1].uv.y = 0.5f; }},
        {"an index", [](Drawing& d) { d.list.IdxBuffer[5] = 1; }},
        {"the clip rectangle", [](Drawing& d) { d.list.CmdBuffer[0].ClipRect.z = 63; }},
        {"the texture",
         [](Drawing& d) { d.list.CmdBuffer[0].TextureId = reinterpret_cast<ImTextureID>(std::intptr_t{2}); }},
        {"a new font texture under the same name", [](Drawing& d) { ++d.fonts_made; }},
        {"the display's size", [](Drawing& d) { d.data.DisplaySize.x = 65; }},
        {"the display's position", [](Drawing& d) { d.data.DisplayPos.y = 1; }},
        {"the display's scale", [](Drawing& d) { d.data.FramebufferScale = ImVec2(2, 2); }},
        {"the commands' split",
         [](Drawing& d) {
             d.list.CmdBuffer[0].ElemCount = 3;
             ImDrawCmd second = d.list.CmdBuffer[0];
             second.IdxOffset = 3;
             d.list.CmdBuffer.push_back(second);
         }},
        {"a second list of nothing", [](Drawing& d) { d.data.CmdListsCount = 2; }},
    };
    const std::vector<std::byte> before = Drawing().described();
    EXPECT_EQ(Drawing().described(), before) << "the same drawing twice";
    for (const auto& [name, change] : changes) {
        Drawing d;
        change(d);
        EXPECT_NE(d.described(), before) << name;
    }
}

// Shapes named by one letter each (the name is the content), with bounds.
OverlayShapes shapes(std::initializer_list<std::pair<char, PixelRect>> list) {
    OverlayShapes out;
    for (const auto& [name, bounds] : list) out.add(std::as_bytes(std::span(&name, 1)), bounds);
    return out;
}

// Outside the region every pixel is painted by the same shapes in the same
// order: the region covers all from the first shape that differs to the
// last, as they were and as they are.
TEST(Redraw, TheOverlayChangedInTheRegionAroundTheShapesThatDiffer) {
    const PixelRect whole{0, 0, 100, 80}, a{10, 10, 5, 5}, b{40, 10, 5, 5}, c{70, 60, 5, 5}, caret{42, 12, 1, 3};
    struct Case {
        const char* what;
        OverlayShapes before, after;
        std::optional<PixelRect> region;
    };
    const Case cases[] = {
        {"the same drawing", shapes({{'d', whole}, {'a', a}, {'b', b}}), shapes({{'d', whole}, {'a', a}, {'b', b}}),
         std::nullopt},
        {"nothing drawn, before and now", shapes({}), shapes({}), std::nullopt},
        {"a caret shows between two shapes", shapes({{'d', whole}, {'a', a}, {'b', b}}),
         shapes({{'d', whole}, {'a', a}, {'|', caret}, {'b', b}}), caret},
        {"and hides", shapes({{'d', whole}, {'a', a}, {'|', caret}, {'b', b}}),
         shapes({{'d', whole}, {'a', a}, {'b', b}}), caret},
        {"a shape moves", shapes({{'d', whole}, {'a', a}, {'b', b}}), shapes({{'d', whole}, {'A', c}, {'b', b}}),
         PixelRect{10, 10, 65, 55}},
        {"a last shape goes", shapes({{'d', whole}, {'a', a}, {'b', b}}), shapes({{'d', whole}, {'a', a}}), b},
        {"two changes, and what lies between", shapes({{'d', whole}, {'a', a}, {'b', b}, {'c', c}}),
         shapes({{'d', whole}, {'A', a}, {'b', b}, {'C', c}}), PixelRect{10, 10, 65, 55}},
        {"two shapes swap", shapes({{'d', whole}, {'a', a}, {'b', b}}), shapes({{'d', whole}, {'b', b}, {'a', a}}),
         PixelRect{10, 10, 35, 5}},
        {"another display", shapes({{'d', whole}, {'a', a}}), shapes({{'D', whole}, {'a', a}}), whole},
        {"the overlay starts to draw", shapes({}), shapes({{'d', whole}, {'a', a}}), whole},
        {"a change off the target", shapes({{'d', whole}, {'a', {}}}), shapes({{'d', whole}, {'A', {}}}), PixelRect{}},
    };
    for (const Case& c : cases) EXPECT_EQ(vale_platform::changed_region(c.before, c.after), c.region) << c.what;
}

// A caret that blinks beside a button, on a 16 × 8 target, over a frame of
// 8 × 4 pixels at twice their size, under one palette or another.
struct CaretScene {
    const PixelRect whole{0, 0, 16, 8};
    const OverlayShapes off = shapes({{'d', whole}, {'a', {1, 1, 4, 2}}});
    const OverlayShapes on = shapes({{'d', whole}, {'a', {1, 1, 4, 2}}, {'|', {6, 1, 1, 3}}});
    const PresentCause overlay{.overlay_changed = true}, picture{.picture_changed = true}, forced{.forced = true};
    const PresentPlan drawn_whole{}, whole_again{.upload = false};
    const vale_render::FrameBuffer frame{8, 4};
    const vale_render::Palette grey = vale_render::grey_palette(), dark{};
    const Picture still{frame, grey, 16, 8, false}, recoloured{frame, dark, 16, 8, false};
};

struct PlanStep {
    const char* what;
    PresentCause cause;
    const Picture& picture;
    const OverlayShapes& overlay;
    PresentPlan plan;
    bool kept = true;  // whether keeping the picture works
};

// Plans each step's present and remembers it as the window loop does.
void expect_plans(std::span<const PlanStep> steps, bool copies_regions) {
    vale_platform::PresentedPicture presented;
    for (const PlanStep& step : steps) {
        const PresentPlan plan = presented.plan(step.cause, step.picture, step.overlay, copies_regions);
        EXPECT_EQ(plan, step.plan) << step.what;
        std::vector<std::byte> no_drawing;
        presented.remember(step.picture, no_drawing);
        const bool kept = !copies_regions && step.kept && plan.kind != PresentPlan::Kind::Whole;
        presented.remember_shapes(step.overlay, plan, kept);
    }
}

// A changed or lost picture is drawn whole. The overlay changing alone twice
// in a row has the picture kept, and from then on a change of the overlay
// alone is drawn only around it; once in between changes of the picture it
// is drawn whole, without keeping what the next change of the picture spoils.
TEST(Redraw, APresentDrawsOnlyWhereTheOverlayAloneChanged) {
    using Kind = PresentPlan::Kind;
    const CaretScene s;
    const OverlayShapes edge = shapes({{'d', s.whole}, {'a', {1, 1, 4, 2}}, {'|', {15, 0, 1, 3}}});
    const PresentPlan kept{.kind = Kind::WholeKept, .upload = false, .regions = {{s.whole, s.whole}}},
        around_caret{.kind = Kind::Region, .upload = false, .regions = {{{6, 1, 1, 3}, {5, 0, 3, 5}}}};
    const PlanStep steps[] = {
        {"the first picture", s.overlay, s.still, s.off, s.drawn_whole},
        {"the overlay alone, once", s.overlay, s.still, s.on, s.whole_again},
        {"and again", s.overlay, s.still, s.off, kept},
        {"and again", s.overlay, s.still, s.on, around_caret},
        {"and again", s.overlay, s.still, s.off, around_caret},
        {"a change at the target's edge",
         s.overlay,
         s.still,
         edge,
         {Kind::Region, false, {{{15, 0, 1, 3}, {14, 0, 2, 4}}}}},
        {"a new font texture under the same drawing", s.overlay, s.still, edge, kept},
        {"the picture", s.picture, s.recoloured, s.off, s.drawn_whole},
        {"the overlay alone after the picture", s.overlay, s.recoloured, s.on, s.whole_again},
        {"the picture again", s.picture, s.still, s.on, s.drawn_whole},
        {"the overlay alone", s.overlay, s.still, s.off, s.whole_again},
        {"and again, when no copy can be kept", s.overlay, s.still, s.on, kept, false},
        {"and again", s.overlay, s.still, s.off, kept},
        {"and again", s.overlay, s.still, s.on, around_caret},
        {"a lost picture", s.forced, s.still, s.on, s.drawn_whole},
    };
    expect_plans(steps, false);
}

// A window that takes a region by itself keeps what it shows: from the first
// change of the overlay alone, each is drawn and copied where it lies, and
// nothing is kept. A changed or lost picture, or a change that is not located,
// is still drawn whole and swapped.
TEST(Redraw, AWindowThatCopiesARegionIsGivenEachChangeOfTheOverlayAloneWhereItLies) {
    const CaretScene s;
    const PresentPlan around_caret{
        .kind = PresentPlan::Kind::RegionCopied, .upload = false, .regions = {{{6, 1, 1, 3}, {5, 0, 3, 5}}}};
    const PlanStep steps[] = {
        {"the first picture", s.overlay, s.still, s.off, s.drawn_whole},
        {"the overlay alone, once", s.overlay, s.still, s.on, around_caret},
        {"and again", s.overlay, s.still, s.off, around_caret},
        {"a new font texture under the same drawing", s.overlay, s.still, s.off, s.whole_again},
        {"the picture", s.picture, s.recoloured, s.on, s.drawn_whole},
        {"the overlay alone after the picture", s.overlay, s.recoloured, s.off, around_caret},
        {"a lost picture", s.forced, s.recoloured, s.on, s.drawn_whole},
    };
    expect_plans(steps, true);
}

// A frame of 64 × 48 pixels with these rectangles drawn in colour 9.
vale_render::FrameBuffer frame_with(std::initializer_list<PixelRect> drawn, std::uint32_t width = 64,
                                    std::uint32_t height = 48) {
    vale_render::FrameBuffer frame(width, height);
    for (const PixelRect& r : drawn)
        frame.fill_rect(r.x, r.y, static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height), 9);
    return frame;
}

// The tiles that hold a change, joined along each row of tiles into runs,
// and runs over the same columns one under the other into bands; a tile cut
// by the frame's edge is cut as the frame is.
TEST(Redraw, TheFramesChangesAreItsChangedTilesJoinedIntoRunsAndBands) {
    struct Case {
        const char* what;
        vale_render::FrameBuffer after;
        std::vector<PixelRect> parts;
    };
    const Case cases[] = {
        {"nothing", frame_with({}), {}},
        {"one pixel", frame_with({{20, 5, 1, 1}}), {{16, 0, 16, 16}}},
        {"the last pixel", frame_with({{63, 47, 1, 1}}), {{48, 32, 16, 16}}},
        {"across two tiles of a row: one run", frame_with({{30, 40, 4, 1}}), {{16, 32, 32, 16}}},
        {"two tiles apart: two runs", frame_with({{1, 1, 1, 1}, {40, 1, 1, 1}}), {{0, 0, 16, 16}, {32, 0, 16, 16}}},
        {"down a column of tiles: one band", frame_with({{20, 0, 1, 48}}), {{16, 0, 16, 48}}},
        {"runs over other columns in the row below: apart",
         frame_with({{20, 5, 1, 1}, {20, 20, 20, 1}}),
         {{16, 0, 16, 16}, {16, 16, 32, 16}}},
        {"a band beside a run, and another band under a part of the run",
         frame_with({{5, 5, 1, 30}, {40, 5, 20, 1}, {60, 20, 1, 20}}),
         {{0, 0, 16, 48}, {32, 0, 32, 16}, {48, 16, 16, 32}}},
        {"everything", frame_with({{0, 0, 64, 48}}), {{0, 0, 64, 48}}},
    };
    const vale_render::FrameBuffer before = frame_with({});
    for (const Case& c : cases)
        EXPECT_EQ(vale_platform::changed_parts(before.pixels, c.after.pixels, 64, 48), c.parts) << c.what;

    // Tiles cut by the frame's right and bottom edges.
    const vale_render::FrameBuffer odd = frame_with({}, 37, 21), changed = frame_with({{36, 20, 1, 1}}, 37, 21);
    EXPECT_EQ(vale_platform::changed_parts(odd.pixels, changed.pixels, 37, 21),
              (std::vector<PixelRect>{{32, 16, 5, 5}}));
    EXPECT_EQ(vale_platform::changed_parts(odd.pixels, before.pixels, 37, 21), (std::vector<PixelRect>{{0, 0, 37, 21}}))
        << "frames of another size: all of it";
}

// Every target pixel shows the frame pixel its place scales back to: a part
// of the frame is shown at exactly the target pixels that show one of its
// pixels, whatever the scaling, the picture's place and the target's edges.
TEST(Redraw, AFramePartIsShownWhereTheTargetsPixelsScaleBackIntoIt) {
    struct Case {
        std::uint32_t target_width, target_height;
        bool fit;
    };
    const Case cases[] = {
        {128, 96, false},   // twice the size
        {150, 110, false},  // twice, with a border around
        {40, 30, false},    // larger than the target: cut on every side
        {100, 90, true},    // fitted to a width that is no multiple
        {45, 60, true},     // fitted smaller than the frame
        {0, 0, true},       // nothing shown
    };
    const PixelRect parts[] = {{0, 0, 64, 48}, {16, 0, 16, 16}, {48, 32, 16, 16},
                               {5, 7, 1, 1},   {13, 29, 3, 11}, {-4, 40, 70, 30}};
    for (const Case& c : cases)
        for (const PixelRect& part : parts) {
            const auto placement = vale_platform::Placement::compute(64, 48, c.target_width, c.target_height, c.fit);
            // The target pixels that show the part, as the present shader
            // picks each one's frame pixel.
            PixelRect want;
            for (std::uint32_t y = 0; y < c.target_height; ++y)
                for (std::uint32_t x = 0; x < c.target_width; ++x) {
                    const auto [fx, fy] = placement.window_to_frame(x, y);
                    if (!placement.contains(fx, fy) || fx < part.x || fy < part.y || fx >= part.x + part.width ||
                        fy >= part.y + part.height)
                        continue;
                    const auto [ix, iy] = std::pair{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
                    if (want.empty()) want = {ix, iy, 1, 1};
                    const std::int32_t right = std::max(want.x + want.width, ix + 1);
                    const std::int32_t bottom = std::max(want.y + want.height, iy + 1);
                    want.x = std::min(want.x, ix);
                    want.y = std::min(want.y, iy);
                    want.width = right - want.x;
                    want.height = bottom - want.y;
                }
            EXPECT_EQ(vale_platform::shown_at(placement, part), want)
                << c.target_width << " × " << c.target_height << (c.fit ? " fit" : " integer") << ", part at ("
                << part.x << ", " << part.y << ")";
        }
}

// A park whose animals move: a 64 × 48 frame at twice its size on a 128 ×
// 96 target, with a caret in the overlay.
struct ParkScene {
    const PixelRect whole{0, 0, 128, 96};
    const OverlayShapes off = shapes({{'d', whole}, {'a', {2, 2, 8, 4}}});
    const OverlayShapes on = shapes({{'d', whole}, {'a', {2, 2, 8, 4}}, {'|', {100, 70, 2, 6}}});
    const PresentCause picture{.picture_changed = true}, both{.picture_changed = true, .overlay_changed = true},
        forced{.forced = true, .picture_changed = true};
    const vale_render::FrameBuffer plain = frame_with({}), moved = frame_with({{20, 5, 2, 2}}),
                                   scrolled = frame_with({{0, 0, 64, 30}});
    const vale_render::Palette grey = vale_render::grey_palette(), dark{};
    const Picture still{plain, grey, 128, 96, false}, animal{moved, grey, 128, 96, false},
        view{scrolled, grey, 128, 96, false}, recoloured{moved, dark, 128, 96, false},
        fitted{moved, grey, 128, 96, true}, fitted_still{plain, grey, 128, 96, true};
    // The tile the animal moves in, at twice its size.
    const PresentRegion tile{{32, 0, 32, 32}, {31, 0, 34, 33}};
};

// A change of the frame's pixels alone is drawn and copied in its few parts,
// with the overlay's own change beside them; what changes most of the target
// or is not located, and a lost picture, is drawn whole and swapped.
TEST(Redraw, AWindowThatCopiesARegionIsGivenEachChangeOfTheFrameWhereItLies) {
    using Kind = PresentPlan::Kind;
    const ParkScene s;
    const PresentPlan whole{};
    const PresentPlan tile{.kind = Kind::RegionCopied, .regions = {s.tile}};
    const PresentPlan tile_and_caret{.kind = Kind::RegionCopied,
                                     .regions = {s.tile, {{100, 70, 2, 6}, {99, 69, 4, 8}}}};
    const PlanStep steps[] = {
        {"the first picture", s.picture, s.still, s.off, whole},
        {"an animal moves", s.picture, s.animal, s.off, tile},
        {"and back, as the caret shows", s.both, s.still, s.on, tile_and_caret},
        {"the view scrolls", s.picture, s.view, s.on, whole},
        {"an animal moves under a new font texture", s.both, s.animal, s.on, whole},
        {"another palette", s.picture, s.recoloured, s.on, whole},
        {"the animal moves back in the palette before", s.picture, s.still, s.on, whole},
        {"and again", s.picture, s.animal, s.on, tile},
        {"another scaling", s.picture, s.fitted, s.on, whole},
        {"the animal moves back", s.picture, s.fitted_still, s.on, tile},
        {"a lost picture", s.forced, s.animal, s.on, whole},
    };
    expect_plans(steps, true);
    // Where the window takes no region, the kept copy needs the picture whole.
    const PlanStep kept[] = {
        {"the first picture", s.picture, s.still, s.off, whole},
        {"an animal moves", s.picture, s.animal, s.off, whole},
    };
    expect_plans(kept, false);
}

// The shapes a drawing paints, each triangle with the pixels it may touch:
// a triangle keeps its content wherever it lies in the toolkit's lists, so
// that a change before it in the same list is told apart from it.
TEST(Redraw, TheOverlaysShapesAreItsTrianglesWithThePixelsTheyMayTouch) {
    // On a 32 × 16 display, clipped at x 7.5.
    const auto small = [](Drawing& d) {
        d.data.DisplaySize = ImVec2(32, 16);
        d.list.CmdBuffer[0].ClipRect = ImVec4(0, 0, 7.5f, 32);
    };
    Drawing d;
    small(d);
    const OverlayShapes drawn = vale_platform::overlay_shapes(&d.data, 30, 16);
    ASSERT_EQ(drawn.size(), 3u) << "the display and two triangles";
    EXPECT_EQ(drawn.bounds(0), (PixelRect{0, 0, 30, 16})) << "the display covers the target";
    EXPECT_EQ(drawn.bounds(1), (PixelRect{0, 0, 8, 10})) << "within the clip rectangle, rounded outwards";
    EXPECT_EQ(drawn.bounds(2), (PixelRect{0, 0, 8, 10}));

    // A triangle drawn first in the same list: it alone differs, though the
    // others now lie further on in the list.
    Drawing more;
    small(more);
    more.list.VtxBuffer.clear();
    for (const ImVec2 p : {ImVec2(2.5f, 11), ImVec2(4, 11), ImVec2(4, 13)})
        more.list.VtxBuffer.push_back(ImDrawVert{p, ImVec2(0, 0), 0xffffffff});
    for (const ImDrawVert& v : d.list.VtxBuffer) more.list.VtxBuffer.push_back(v);
    more.list.IdxBuffer.clear();
    for (const ImDrawIdx i : {0, 1, 2}) more.list.IdxBuffer.push_back(i);
    for (const ImDrawIdx i : d.list.IdxBuffer) more.list.IdxBuffer.push_back(static_cast<ImDrawIdx>(i + 3));
    more.list.CmdBuffer[0].ElemCount = 9;
    more.data.TotalVtxCount = 7;
    more.data.TotalIdxCount = 9;
    const OverlayShapes with_triangle = vale_platform::overlay_shapes(&more.data, 30, 16);
    ASSERT_EQ(with_triangle.size(), 4u);
    EXPECT_EQ(vale_platform::changed_region(drawn, with_triangle), (PixelRect{2, 11, 2, 2}));

    const PixelRect whole{0, 0, 30, 16};
    struct Case {
        const char* what;
        std::function<void(Drawing&)> change;
        PixelRect bounds;  // of the first triangle
    };
    const Case cases[] = {
        {"the display's scale", [](Drawing& x) { x.data.FramebufferScale = ImVec2(2, 2); }, {0, 0, 15, 16}},
        {"the display's position", [](Drawing& x) { x.data.DisplayPos = ImVec2(4, -2); }, {0, 2, 4, 10}},
        {"a clip rectangle beside the triangle",
         [](Drawing& x) { x.list.CmdBuffer[0].ClipRect = ImVec4(20.5f, 0, 28, 10); },
         {}},
        {"a vertex far away", [](Drawing& x) { x.list.VtxBuffer[1].pos = ImVec2(1e30f, 0); }, {0, 0, 8, 10}},
        {"a vertex nowhere", [](Drawing& x) { x.list.VtxBuffer[1].pos.x = NAN; }, whole},
        {"an endless clip rectangle", [](Drawing& x) { x.list.CmdBuffer[0].ClipRect.z = INFINITY; }, {0, 0, 10, 10}},
        {"a clip rectangle nowhere", [](Drawing& x) { x.list.CmdBuffer[0].ClipRect.z = NAN; }, whole},
        {"no scale", [](Drawing& x) { x.data.FramebufferScale = ImVec2(0, 0); }, whole},
    };
    for (const Case& c : cases) {
        Drawing x;
        small(x);
        c.change(x);
        const OverlayShapes s = vale_platform::overlay_shapes(&x.data, 30, 16);
        ASSERT_EQ(s.size(), 3u) << c.what;
        EXPECT_EQ(s.bounds(1), c.bounds) << c.what;
    }

    // A callback may paint anywhere.
    Drawing call;
    call.list.CmdBuffer[0].UserCallback = [](const ImDrawList*, const ImDrawCmd*) {};
    const OverlayShapes called = vale_platform::overlay_shapes(&call.data, 30, 16);
    ASSERT_EQ(called.size(), 2u);
    EXPECT_EQ(called.bounds(1), whole);
    EXPECT_EQ(vale_platform::overlay_shapes(nullptr, 30, 16).size(), 0u);
}

// Each region holds the drawing from the clip rectangles the toolkit gave,
// not from those of the region before.
TEST(Redraw, ADrawingHeldToARegionIsClippedToIt) {
    Drawing d;
    d.data.DisplayPos = ImVec2(10, 0);
    d.data.FramebufferScale = ImVec2(2, 2);
    struct Case {
        PixelRect region;
        ImVec4 clip;
        bool paints;
    };
    const Case cases[] = {
        {{4, 6, 20, 10}, {12, 3, 22, 8}, true},
        {{100, 6, 20, 10}, {60, 3, 64, 8}, true},
        {{130, 6, 20, 10}, {75, 3, 64, 8}, false},
        {{0, 0, 200, 100}, {10, 0, 64, 32}, true},
    };
    vale_platform::HeldDrawing held(d.data);
    for (const Case& c : cases) {
        EXPECT_EQ(held.hold_to(c.region), c.paints) << c.region.x;
        const ImVec4 clip = d.list.CmdBuffer[0].ClipRect;
        EXPECT_EQ((std::array{clip.x, clip.y, clip.z, clip.w}), (std::array{c.clip.x, c.clip.y, c.clip.z, c.clip.w}))
            << c.region.x;
    }
}

}  // namespace
