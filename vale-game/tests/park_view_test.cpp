// The park screen against a real simulation on the sample game: the tools and
// their commands, events and sounds, the input chain layer by layer on the
// desktop and by touch, the update's ticks and banked time, menu commands, a
// saved park written and opened again, the Park Map, typed words and exports.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vale_formats/object_table.hpp"
#include "vale_game/common/context.hpp"
#include "vale_game/park/dispatch.hpp"
#include "vale_game/park/park_view.hpp"
#include "vale_game/shell/shell.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_render/minimap.hpp"
#include "vale_render/view.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::park;
using vale_game::common::GameContext;
using vale_game::ui8::MenuCommand;

namespace {

// A pixel position in the frame, the same coordinates GameInput carries.
struct Point {
    std::int32_t x = 0, y = 0;
};

// The fixed seed gives the searches for free land the same map to work on from run to run. Both
// save_dir fields point at the caller's folder, so saves and exported pictures land there.
Settings park_settings(const std::filesystem::path& save_dir) {
    Settings s;
    s.seed = 1;
    s.save_dir = save_dir;
    s.config.save_dir = save_dir;
    return s;
}

// The map has to be generated before the park is started on it. Both results are dropped, so a
// refused command would show only in the checks that follow. The apostrophe in the park's name
// matters: the export test expects it to be gone from the file name.
GameContext started_context(const std::filesystem::path& save_dir) {
    GameContext ctx(vale_test::shared_sample_game().store, park_settings(save_dir));
    (void)ctx.send_command(vale_sim::cmd::GenerateMap{});
    (void)ctx.send_command(vale_sim::cmd::StartPark{"Ann-Marie O'Neil", 0, 5});
    return ctx;
}

// Looks through the whole log of sounds, not just the latest. A test that wants to know what one
// click played must call clear_sounds first, since choosing a tool or an earlier click may already
// have left the same id there.
bool played(const GameContext& ctx, std::uint32_t id) {
    const auto& s = ctx.sound_player.played_sounds;
    return std::find(s.begin(), s.end(), id) != s.end();
}

// Drives a ParkView directly, with no shell around it: a ScreenAction is handed back to the test
// and not carried out, so the view lives on even after Quit. The folder is declared first because
// the context is built from its path, and so it is also the last to be destroyed.
struct Park {
    vale_test::TempDir dir;
    GameContext ctx;
    std::unique_ptr<ParkView> view;

    // The touch flag is set before the view is built, because the view's constructor is given the
    // context and should already find the mode there.
    explicit Park(bool touch = false) : ctx(started_context(dir.path())) {
        ctx.touch = touch;
        view = std::make_unique<ParkView>(ctx);
    }

    // Each input a second after the last, and the picture of what the last
    // one left on the screen at once: every question has been read by the
    // time it is answered.
    ScreenAction input(GameInput in) {
        // Marks a question as drawn and as shown at the time of the previous input. It must run
        // before input_ms is advanced, or the question would seem to appear in the same instant as
        // its answer.
        const auto see = [&](ui8::QuestionSight& sight) {
            sight.drawn();
            sight.shown(input_ms);
        };
        if (view->message_box) see(view->message_box->sight);
        if (view->file_dialog && view->file_dialog->overwrite) see(view->file_dialog->overwrite->sight);
        // The first input carries 1000, the second 2000 and so on, so a question stamped just
        // above has been up for 1000 ms when this input reaches it.
        in.time_ms = input_ms += 1000;
        return view->handle_input(in, ctx);
    }
    // The clock of the inputs alone. It is separate from ctx.time_ms, which moves only in steps(),
    // so clicking does not bring the simulation's next tick closer.
    std::uint64_t input_ms = 0;
    // Hands the command straight to the view, so the menu bar need not be opened and takes no
    // part.
    void run(MenuCommand c) { view->run_menu_command(ui8::command_id(c), ctx); }
    // The only helper here that also sets ctx.pointer. Tests that call input() directly leave the
    // pointer where the last click put it, and a test that draws something following the pointer
    // has to set it itself.
    ScreenAction click(Point p) {
        ctx.pointer = {p.x, p.y};
        (void)input(GameInput::move(p.x, p.y));
        // The action of the press is what the caller gets; the actions of the move and the release
        // are dropped. A test for something that happens on release must look at the view or the
        // park afterwards.
        const ScreenAction a = input(GameInput::press(p.x, p.y));
        (void)input(GameInput::release(p.x, p.y));
        return a;
    }
    // Each step stands for 25 ms, so five steps make the 125 ms of one simulation tick and 40
    // steps make a second. The action returned by update is dropped.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            ctx.time_ms += 25;
            (void)view->update(ctx);
        }
    }
    void clear_sounds() { ctx.sound_player.played_sounds.clear(); }
    // A reference into the running world, not a snapshot: a count or a sum of money has to be
    // copied out before a click if it is to be compared afterwards.
    const vale_sim::Park& park() const { return ctx.simulation.world().park; }
    PanelLayout panels() const { return view->panels(); }
    Point centre(const Rect& r) const { return {r.x + r.width / 2, r.y + r.height / 2}; }

    // The middle of a free land cell, with `size` free land cells of footprint
    // behind it, and nothing drawn over the point.
    std::optional<Point> free_land(std::uint8_t size = 1) const {
        // Probes a grid of 10 rows by 8 columns in the middle of the frame, from (160, 200) to
        // (440, 389), and returns the first point that passes. The result depends on the view's
        // current origin and on what is open, so a point found before the view pans or a tray
        // opens may no longer do.
        const auto v = view->viewport();
        for (std::int32_t y = 200; y < 400; y += 21) {
            for (std::int32_t x = 160; x < 480; x += 40) {
                const auto cell = vale_render::screen_to_cell(v, x, y);
                bool free = true;
                for (std::int32_t dy = 0; dy < size && free; ++dy) {
                    for (std::int32_t dx = 0; dx < size && free; ++dx) {
                        // The footprint runs towards higher x and lower y from the cell under the
                        // pointer. With size 3 and cell (60, 70) it covers x 60 to 62 and y 68 to
                        // 70.
                        const std::int32_t cx = cell.x + dx, cy = cell.y - dy;
                        // Keeps the footprint off the outermost ring of the 128 by 128 map. The
                        // test must come before the index is worked out, since a negative
                        // coordinate cast to size_t would point far outside the arrays.
                        if (cx < 1 || cy < 1 || cx > 126 || cy > 126) {
                            free = false;
                            break;
                        }
                        // Cells are stored row by row, 128 to a row: cell (60, 70) is at 70 * 128
                        // + 60 = 9020.
                        const auto i = static_cast<std::size_t>(cy) * 128 + static_cast<std::size_t>(cx);
                        free = park().tiles[i].level == vale_sim::TerrainLevel::Land && !park().cells()[i] &&
                               park().creature_counts()[i] == 0;
                    }
                }
                if (!free) continue;
                const auto at = vale_render::cell_position(v, cell.x, cell.y);
                // The point is worked out again from the cell, because the probe itself may lie
                // close to the cell's edge.
                const Point p{static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y - 21)};
                // A point under a panel or other control would have its click taken before it
                // reached the map.
                if (view->blocks_map(p.x, p.y) || view->is_over_ui(p.x, p.y)) continue;
                // An empty cell is not enough: something tall in a neighbouring cell can be drawn
                // over this point, and the bulldozer, net or microphone would then hit that.
                const auto hit = ctx.renderer.hit_test(park(), v, p.x, p.y, 0x7F);
                if (!hit.object && !hit.creature) return p;
            }
        }
        // No probe fitted. Most tests assert on the result before using it; the rows of the input
        // chain dereference it at once.
        return std::nullopt;
    }

    // A point over the creature, found through the hit test.
    std::optional<Point> creature_point(vale_sim::ObjectId id) const {
        // Scans every second pixel from the top down and returns the first hit, so the point lies
        // at the top of the visible animal. Strips of 60 pixels at the left and right are left
        // out, and an animal standing only there is not found.
        const auto v = view->viewport();
        for (std::int32_t y = 0; y < v.height; y += 2) {
            for (std::int32_t x = 60; x < v.width - 60; x += 2) {
                const auto hit = ctx.renderer.hit_test(park(), v, x, y, 0x70);
                // Another creature drawn in front does not count, so a click on the returned point
                // is aimed at the one asked for.
                if (hit.creature == id) return Point{x, y};
            }
        }
        return std::nullopt;
    }

    // A tree of the first card planted on free land, and where.
    std::optional<Point> plant_tree() {
        // Leaves the tray open and the tree tool chosen. Calling choose_category(0) after this
        // would close the tray again, not reopen it.
        choose_category(0);
        // Searched only after the tray has opened, so that the point is checked against the screen
        // as the click will find it.
        const auto at = free_land();
        if (at) (void)click(*at);
        return at;
    }

    // Works as a toggle, as the button does: choosing the category whose tray is already open
    // closes the tray and puts the tool away.
    void choose_category(std::uint8_t category) {
        // The buttons stand in CATEGORY_ORDER, not in the order of the category numbers, so the
        // button's index is the category's position in that list. The category must be in the
        // list, or the index would run past the last button.
        const auto* at = std::find(common::CATEGORY_ORDER.begin(), common::CATEGORY_ORDER.end(), category);
        (void)click(centre(panels().category_buttons[static_cast<std::size_t>(at - common::CATEGORY_ORDER.begin())]));
    }
};

// Animals are kept apart from the other objects, so the sum lets one check cover cards of both
// sorts.
std::size_t object_count(const vale_sim::Park& park) { return park.objects().size() + park.creatures().size(); }

}  // namespace

TEST(ParkTools, EveryKindOfCardPlacesItsSelectedTypeWithItsSound) {
    struct Case {
        std::uint8_t category;
        std::uint32_t sound;
    };
    // The sound goes with the kind of thing placed and not with the single category: 0 to 2 share
    // one, 3 has its own, and 4 to 6 share another.
    const Case cases[] = {{0, 20023}, {1, 20023}, {2, 20023}, {3, 20025}, {4, 20024}, {5, 20024}, {6, 20024}};
    for (const Case& c : cases) {
        // Widened to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.category});
        // A new park for each case, so that objects, money spent and an open tray do not carry
        // over into the next.
        Park p;
        p.choose_category(c.category);
        ASSERT_EQ(p.view->tool, c.category);
        ASSERT_TRUE(p.view->tray);
        // Read before the click, so that the type found in the park afterwards is compared with
        // the card that was chosen.
        const auto type = p.view->selected_card_object(c.category, p.ctx);
        ASSERT_TRUE(type) << int{c.category};
        // The search takes the size of this very type: a footprint of 3 needs nine free cells,
        // while the default of 1 would accept a spot where the building cannot stand.
        const auto at = p.free_land(footprint_size(p.ctx.simulation.catalog(), *type));
        ASSERT_TRUE(at) << int{c.category};
        const std::size_t before = object_count(p.park());
        // Drops what the category button played, so that only the placing can account for the
        // sound checked below.
        p.clear_sounds();
        (void)p.click(*at);
        // Asks for more objects than before and not for exactly one more.
        EXPECT_GT(object_count(p.park()), before) << "category " << int{c.category};
        EXPECT_TRUE(played(p.ctx, c.sound)) << "category " << int{c.category};
        // A tree card plants the young stage of its tree.
        if (c.category != 0) {
            EXPECT_TRUE(p.park().ids_by_type().contains(*type));
        }
    }
}

TEST(ParkTools, BulldozerRemovesWhatTheNetSparesAndTheNetCatchesAnimals) {
    Park p;
    const auto tree_at = p.plant_tree();
    ASSERT_TRUE(tree_at);
    // Taken after planting, as the number the net must leave alone and the bulldozer must lower by
    // one.
    const std::size_t trees = p.park().objects().size();
    ASSERT_GT(trees, 0u);

    // The net looks only at animals: over a tree it sends nothing.
    (void)p.click(p.centre(p.panels().right_buttons[BUTTON_NET]));
    EXPECT_EQ(p.view->tool, TOOL_NET);
    // Choosing the net also closes the tray left open by plant_tree, so the choose_category(4)
    // further down opens a tray and does not toggle one shut.
    EXPECT_FALSE(p.view->tray);
    p.clear_sounds();
    (void)p.click(*tree_at);
    EXPECT_EQ(p.park().objects().size(), trees);
    // Silence is part of the rule: a press of the net that finds no animal does not even play a
    // sound of its own.
    EXPECT_TRUE(p.ctx.sound_player.played_sounds.empty());

    (void)p.click(p.centre(p.panels().right_buttons[BUTTON_BULLDOZER]));
    p.clear_sounds();
    (void)p.click(*tree_at);
    EXPECT_EQ(p.park().objects().size(), trees - 1);
    EXPECT_TRUE(played(p.ctx, 20027));

    // An animal placed and then netted.
    p.choose_category(4);
    const auto animal_at = p.free_land();
    ASSERT_TRUE(animal_at);
    (void)p.click(*animal_at);
    ASSERT_EQ(p.park().creatures().size(), 1u);
    // The park holds exactly one animal, as just asserted, so the first entry is the one placed.
    const vale_sim::ObjectId animal = p.park().creatures().begin()->first;
    // The animal is looked up on the screen because its picture need not cover the point where its
    // cell was clicked.
    const auto over = p.creature_point(animal);
    ASSERT_TRUE(over);
    (void)p.click(p.centre(p.panels().right_buttons[BUTTON_NET]));
    p.clear_sounds();
    (void)p.click(*over);
    EXPECT_TRUE(p.park().creatures().empty());
    EXPECT_TRUE(played(p.ctx, 20026));
}

TEST(ParkTools, BulldozerSparesWhatAHiddenCategoryCovers) {
    Park p;
    const auto tree_at = p.plant_tree();
    ASSERT_TRUE(tree_at);
    const auto cell = vale_render::screen_to_cell(p.view->viewport(), tree_at->x, tree_at->y);
    // A copy of the cell's entry, so the id can still be looked up at the end, when the object is
    // gone from the park.
    const auto covered = p.park().cells()[static_cast<std::size_t>(cell.y) * 128 + static_cast<std::size_t>(cell.x)];
    ASSERT_TRUE(covered);
    // Hides the trees on the map while the tree itself stays in the park.
    toggle_map_category(p.ctx, 0);
    (void)p.click(p.centre(p.panels().right_buttons[BUTTON_BULLDOZER]));
    const std::size_t trees = p.park().objects().size();
    // Noted to show that a spared object costs nothing either.
    const auto money = p.park().money;
    p.clear_sounds();
    (void)p.click(*tree_at);
    EXPECT_EQ(p.park().objects().size(), trees);
    EXPECT_TRUE(p.park().object(covered->id));
    EXPECT_EQ(p.park().money, money);
    EXPECT_FALSE(played(p.ctx, sounds::BULLDOZED));
    // Shown again, the same press removes it.
    toggle_map_category(p.ctx, 0);
    (void)p.click(*tree_at);
    // The bulldozer is still the chosen tool here, so the category's visibility is all that
    // differs from the first press.
    EXPECT_FALSE(p.park().object(covered->id));
}

TEST(ParkTools, MicrophoneReportsOnlyWhatItHits) {
    Park p;
    const auto tree_at = p.plant_tree();
    ASSERT_TRUE(tree_at);
    // Looked for after the planting, so the search passes over the tree's cell and returns a
    // different one.
    const auto empty_at = p.free_land();
    ASSERT_TRUE(empty_at);
    (void)p.click(p.centre(p.panels().right_buttons[BUTTON_MICROPHONE]));
    ASSERT_EQ(p.view->tool, TOOL_MICROPHONE);
    // Choosing the tool may itself have made a sound. The log is not cleared again between the two
    // presses, so the empty land has to come first.
    p.clear_sounds();
    (void)p.click(*empty_at);
    EXPECT_FALSE(played(p.ctx, sounds::CHOOSE));
    (void)p.click(*tree_at);
    EXPECT_TRUE(played(p.ctx, sounds::CHOOSE));
}

TEST(ParkTools, HeldToolsRepeatOverTheMapButNotThroughThePanels) {
    Park p;
    p.choose_category(0);
    const auto at = p.free_land();
    ASSERT_TRUE(at);
    const std::size_t before = p.park().objects().size();
    // The press lands on the date panel, then the drag crosses the left bar's gaps.
    const Rect date = p.panels().date_panel;
    (void)p.input(GameInput::press(date.x + 5, date.y + 5));
    // A press that begins on a panel arms no tool, so dragging on from there over the map places
    // nothing.
    EXPECT_EQ(p.view->drag_tool, NO_TOOL);
    (void)p.input(GameInput::release(date.x + 5, date.y + 5));
    const Rect gap = p.panels().category_buttons[1];
    (void)p.input(GameInput::press(at->x, at->y));
    // For the card categories the tool has the same number as the category, hence the cast.
    EXPECT_EQ(p.view->drag_tool, static_cast<ParkTool>(vale_formats::ObjectCategory::Tree));
    const std::size_t placed = p.park().objects().size();
    EXPECT_EQ(placed, before + 1);
    (void)p.input(GameInput::move(gap.x + 5, gap.y + gap.height + 1));
    // The pointer is one pixel below a button, in the gap before the next. The tool is still held,
    // but the bar's gaps count as part of the panel and nothing is placed beneath them.
    EXPECT_EQ(p.park().objects().size(), placed);
    (void)p.input(GameInput::release(gap.x + 5, gap.y + gap.height + 1));
    EXPECT_EQ(p.view->drag_tool, NO_TOOL);
}

// One row per layer of the input chain: what is open, where the press lands
// and what must follow, so each layer is seen to take the press before those
// below it.
TEST(ParkInput, EachLayerTakesThePressBeforeTheOnesBelow) {
    // setup opens the layer, where gives the point to press, and check receives the action the
    // press returned. The point is a function because many positions, such as a card's slot or
    // free land, are known only once setup has run.
    struct Row {
        const char* layer;
        bool touch;
        std::function<void(Park&)> setup;
        std::function<Point(Park&)> where;
        std::function<void(Park&, ScreenAction)> check;
    };
    // Aims at a button of the right bar. It serves as a probe: if an upper layer lets the press
    // through, the tool changes and the check sees it.
    const auto at_tool = [](std::uint8_t button) {
        return [button](Park& p) { return p.centre(p.panels().right_buttons[button]); };
    };
    const Row rows[] = {
        {"file dialog", false, [](Park& p) { p.run(MenuCommand::Save); }, at_tool(BUTTON_NET),
         [](Park& p, ScreenAction) {
             EXPECT_EQ(p.view->tool, NO_TOOL);
             // The press lands outside the dialog, which swallows it and stays open. The Park
             // Map's row differs: there such a press closes the popup.
             EXPECT_TRUE(p.view->file_dialog);
         }},
        {"message box", false, [](Park& p) { p.view->confirm_exit(p.ctx); }, at_tool(BUTTON_NET),
         [](Park& p, ScreenAction) {
             EXPECT_EQ(p.view->tool, NO_TOOL);
             EXPECT_TRUE(p.view->message_box);
         }},
        {"menu bar", false,
         [](Park& p) {
             (void)p.input(GameInput::move(10, 2));
             (void)p.input(GameInput::press(10, 2));
         },
         [](Park&) {
             return Point{10, 2};
         },
         [](Park& p, ScreenAction) { EXPECT_FALSE(p.view->menu_bar.open); }},
        {"about box", false, [](Park& p) { p.run(MenuCommand::About); }, at_tool(BUTTON_NET),
         [](Park& p, ScreenAction) {
             EXPECT_EQ(p.view->tool, NO_TOOL);
             EXPECT_TRUE(p.view->about);
         }},
        {"about box button", false, [](Park& p) { p.run(MenuCommand::About); },
         [](Park&) {
             return Point{190, 390};
         },
         [](Park& p, ScreenAction) { EXPECT_FALSE(p.view->about); }},
        {"park map", false, [](Park& p) { p.view->select_tool(BUTTON_PARK_MAP, p.ctx); }, at_tool(BUTTON_NET),
         [](Park& p, ScreenAction) {
             // Outside the popup: it closes and the press goes no further.
             EXPECT_EQ(p.view->popup, Popup::None);
             EXPECT_EQ(p.view->tool, NO_TOOL);
         }},
        {"compass centre", false, [](Park&) {},
         [](Park& p) {
             return Point{p.panels().compass_centre_x, p.panels().compass_centre_y};
         },
         [](Park& p, ScreenAction) { EXPECT_TRUE(p.view->panels_hidden); }},
        {"hidden panels", false, [](Park& p) { p.view->toggle_panels(p.ctx); }, at_tool(BUTTON_NET),
         [](Park& p, ScreenAction) { EXPECT_EQ(p.view->tool, NO_TOOL); }},
        {"right bar", false, [](Park&) {}, at_tool(BUTTON_BULLDOZER),
         [](Park& p, ScreenAction) { EXPECT_EQ(p.view->tool, TOOL_BULLDOZER); }},
        {"left bar", false, [](Park&) {}, [](Park& p) { return p.centre(p.panels().category_buttons[6]); },
         [](Park& p, ScreenAction) { EXPECT_EQ(p.view->tool, common::CATEGORY_ORDER[6]); }},
        {"visibility strip", false, [](Park&) {}, [](Park& p) { return p.centre(p.panels().strip_targets[0]); },
         [](Park& p, ScreenAction) { EXPECT_EQ(p.park().map_categories & 1, 0); }},
        {"card tray", false, [](Park& p) { p.choose_category(0); },
         [](Park& p) { return p.centre(tray_slot(p.view->view_rect, 1)); },
         [](Park& p, ScreenAction) {
             EXPECT_EQ(p.view->tray->selected, 1u);
             // The card takes the press, so no tree is planted on the land behind the tray.
             EXPECT_TRUE(p.park().objects().empty());
         }},
        {"map", false, [](Park& p) { p.choose_category(0); }, [](Park& p) { return *p.free_land(); },
         [](Park& p, ScreenAction) { EXPECT_EQ(p.park().objects().size(), 1u); }},
        {"touch: strip's larger target", true, [](Park&) {},
         [](Park& p) {
             return Point{5, p.panels().touch_strip_targets[0].y + 1};
         },
         [](Park& p, ScreenAction) { EXPECT_EQ(p.park().map_categories & 1, 0); }},
        {"touch: tool chosen again is put away", true, [](Park& p) { p.view->select_tool(BUTTON_NET, p.ctx); },
         at_tool(BUTTON_NET), [](Park& p, ScreenAction) { EXPECT_EQ(p.view->tool, NO_TOOL); }},
        {"touch: card chosen on release", true, [](Park& p) { p.choose_category(0); },
         [](Park& p) { return p.centre(tray_slot(p.view->view_rect, 2)); },
         [](Park& p, ScreenAction) { EXPECT_EQ(p.view->tray->selected, 2u); }},
        {"touch: trees act on press", true, [](Park& p) { p.choose_category(0); },
         [](Park& p) { return *p.free_land(); },
         [](Park& p, ScreenAction) { EXPECT_EQ(p.park().objects().size(), 1u); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layer);
        // Each row gets its own park, so a layer left open by one cannot take the press meant for
        // the next.
        Park p(row.touch);
        row.setup(p);
        const Point at = row.where(p);
        // click also sends the release before check runs, which is why rows about acting on
        // release can be tested here too.
        row.check(p, p.click(at));
    }
}

TEST(ParkInput, TouchRulesForPanningAndActingOnRelease) {
    Park p(true);
    // No tool: a drag of 5 pixels pans already.
    const std::int32_t x0 = p.view->origin_x, y0 = p.view->origin_y;
    (void)p.input(GameInput::press(320, 300));
    (void)p.input(GameInput::move(320 + 45, 300 + 25));
    (void)p.input(GameInput::release(320 + 45, 300 + 25));
    EXPECT_NE(std::pair(p.view->origin_x, p.view->origin_y), std::pair(x0, y0));

    // An animal card acts at the press point unless the finger moved 10 pixels.
    p.choose_category(4);
    // The finger moves exactly 10 pixels here and the card does nothing. The second try moves 9
    // and places the animal, which fixes the limit from both sides.
    const auto at = p.free_land();
    ASSERT_TRUE(at);
    (void)p.input(GameInput::press(at->x, at->y));
    (void)p.input(GameInput::move(at->x + 10, at->y));
    (void)p.input(GameInput::release(at->x + 10, at->y));
    EXPECT_TRUE(p.park().creatures().empty());
    // Searched again because the drag before it may have moved the view, leaving the old point
    // over another cell.
    const auto again = p.free_land();
    ASSERT_TRUE(again);
    (void)p.input(GameInput::press(again->x, again->y));
    (void)p.input(GameInput::move(again->x + 9, again->y));
    (void)p.input(GameInput::release(again->x + 9, again->y));
    EXPECT_EQ(p.park().creatures().size(), 1u);

    // People stuff follows the finger and is placed where it is let go; the
    // view does not pan.
    p.choose_category(3);
    // Asks for three by three free cells, enough for a larger footprint than the single cell an
    // animal was given.
    const auto start = p.free_land(3);
    ASSERT_TRUE(start);
    const std::int32_t x1 = p.view->origin_x, y1 = p.view->origin_y;
    const std::size_t before = p.park().objects().size();
    (void)p.input(GameInput::press(start->x, start->y));
    // Nothing is built while the finger is still down; the count may rise only after the release.
    EXPECT_EQ(p.park().objects().size(), before);
    (void)p.input(GameInput::move(start->x, start->y));
    (void)p.input(GameInput::release(start->x, start->y));
    EXPECT_EQ(std::pair(p.view->origin_x, p.view->origin_y), std::pair(x1, y1));
    EXPECT_GT(p.park().objects().size(), before);
}

// The desktop menu bar shows along the top edge and takes the press there; in
// touch mode it never shows, covers nothing, and the press and a swipe down
// from the edge reach the map below it.
TEST(ParkInput, TheMenuBarIsTheDesktopsAloneAndTouchPassesTheTopEdgeThrough) {
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        Park p(touch);
        // Drawn before the pointer has been near the top edge, as the picture without the bar that
        // the later one is compared with.
        vale_render::FrameBuffer before(640, 480);
        p.view->draw(before, p.ctx);
        (void)p.input(GameInput::move(300, 200));
        // Tries several heights and widths, so the rule holds along the edge and not only above a
        // title.
        for (const std::int32_t y : {9, 5, 3, 0}) {
            for (const std::int32_t x : {25, 80, 150, 230, 320, 600}) {
                (void)p.input(GameInput::move(x, y));
                EXPECT_EQ(p.view->menu_bar.bar_visible, !touch) << x << ", " << y;
            }
        }
        (void)p.input(GameInput::move(150, 3));
        vale_render::FrameBuffer shown(640, 480);
        p.view->draw(shown, p.ctx);
        std::size_t changed = 0;
        // Each comparison counts as 0 or 1, so the sum is the number of pixels that differ.
        for (std::size_t i = 0; i < shown.pixels.size(); ++i) changed += shown.pixels[i] != before.pixels[i];
        if (touch) {
            EXPECT_EQ(changed, 0u) << "the bar covers part of the park";
        } else {
            // 640 * 10 is 6400 pixels, as many as ten full rows of the frame.
            EXPECT_GE(changed, 640u * 10) << "the bar is drawn";
        }

        // A press on the "Park" title, then a swipe down from there.
        const std::int32_t x0 = p.view->origin_x, y0 = p.view->origin_y;
        (void)p.input(GameInput::press(25, 5));
        EXPECT_EQ(p.view->menu_bar.open, !touch);
        // The other half of the rule: on the desktop the map must not see the press at all, or
        // dragging down from a title would pan the view behind the menu.
        EXPECT_EQ(p.view->drag_state != DragState::NoPress, touch) << "the map took the press";
        (void)p.input(GameInput::move(25, 5 + 90));
        (void)p.input(GameInput::release(25, 5 + 90));
        EXPECT_EQ(p.view->menu_bar.open || p.view->menu_bar.bar_visible, !touch);
        // The same 90-pixel swipe has to pan in touch mode and leave the origin untouched on the
        // desktop.
        EXPECT_EQ(std::pair(p.view->origin_x, p.view->origin_y) != std::pair(x0, y0), touch) << "the view panned";
    }
}

TEST(ParkInput, CompassScrollsWhileHeldWithItsLoopSound) {
    Park p;
    const auto& l = p.panels();
    const std::int32_t x0 = p.view->origin_x, y0 = p.view->origin_y;
    (void)p.input(GameInput::press(l.compass_centre_x + 30, l.compass_centre_y));
    // Direction 0 is to the right of the centre and, further down, 2 is above it. The direction
    // comes from where the pointer stands relative to the centre.
    EXPECT_EQ(p.view->scroll_dir, 0);
    EXPECT_TRUE(played(p.ctx, 20001));
    p.steps(5);
    // Scrolling right on the screen raises x and lowers y together, because the map is drawn as a
    // diamond. Five steps move the origin by one cell.
    EXPECT_EQ(p.view->origin_x, x0 + 1);
    EXPECT_EQ(p.view->origin_y, y0 - 1);
    (void)p.input(GameInput::move(l.compass_centre_x, l.compass_centre_y - 30));
    // Moving while held turns the scroll without a new press.
    EXPECT_EQ(p.view->scroll_dir, 2);
    (void)p.input(GameInput::release(l.compass_centre_x, l.compass_centre_y - 30));
    EXPECT_EQ(p.view->scroll_dir, NOT_SCROLLING);
    // A step that would leave the limits is refused whole.
    p.view->origin_x = ORIGIN_MIN_X;
    // Direction and origin are set by hand to stand right at the limit. No step ran after the
    // direction last changed, so y is still y0 - 1, and it must stay so: the view does not slide
    // along the edge on the one axis that could still move.
    p.view->scroll_dir = 3;
    p.steps(5);
    EXPECT_EQ(p.view->origin_x, ORIGIN_MIN_X);
    EXPECT_EQ(p.view->origin_y, y0 - 1);
}

TEST(ParkInput, EscapeClosesTheInnermostThingFirst) {
    Park p;
    p.choose_category(1);
    p.view->tray->selected = 2;
    p.view->select_tool(BUTTON_PARK_MAP, p.ctx);
    EXPECT_EQ(p.view->popup, Popup::ParkMap);
    (void)p.input(GameInput::key(KEY_ESCAPE));
    EXPECT_EQ(p.view->popup, Popup::None);
    // Opening the Park Map had closed the tray, so this opens it again. Had it still been open,
    // the same call would have closed it and the next check would have no tray to read.
    p.choose_category(1);
    // The selection set by hand before the map was opened is remembered for the category, though
    // the tray was closed in between.
    EXPECT_EQ(p.view->tray->selected, 2u);
    (void)p.input(GameInput::key(KEY_ESCAPE));
    EXPECT_FALSE(p.view->tray);
    EXPECT_EQ(p.view->tool, NO_TOOL);
    // Ctrl+V shows the version; Escape then answers the box.
    (void)p.input(GameInput::key(KEY_PASTE));
    ASSERT_TRUE(p.view->message_box);
    EXPECT_EQ(p.view->message_box->text, "Verdale port, version 0.2.1");
    (void)p.input(GameInput::key(KEY_ESCAPE));
    EXPECT_FALSE(p.view->message_box);
}

TEST(ParkTray, PagesRememberedSelectionAndHiddenCategories) {
    Park p;
    p.view->view_rect.width = 108;  // one card per page
    p.choose_category(0);
    ASSERT_TRUE(p.view->tray);
    const std::size_t cards = p.view->tray->cards.size();
    // The rest turns to the second page and picks from it, which needs enough cards to go round.
    ASSERT_GT(cards, 2u);
    EXPECT_EQ(p.view->tray->per_page, 1u);
    p.clear_sounds();
    (void)p.click(p.centre(tray_right_arrow(p.view->view_rect)));
    EXPECT_EQ(p.view->tray->page, 1u);
    EXPECT_TRUE(played(p.ctx, sounds::PAGE));
    (void)p.click(p.centre(tray_slot(p.view->view_rect, 0)));
    // The slot counts from the start of the page: page 1 with one card per page makes slot 0 card
    // 1 * 1 + 0 = 1.
    EXPECT_EQ(p.view->tray->selected, 1u);
    // The button again closes the tray and puts the tool away; reopening
    // shows the same page and card.
    p.choose_category(0);
    EXPECT_FALSE(p.view->tray);
    EXPECT_EQ(p.view->tool, NO_TOOL);
    // A hidden category is shown again when its tray opens.
    (void)p.ctx.send_command(vale_sim::cmd::SetMapCategories{0x7E});
    // The mask just sent has bit 0 clear, so category 0 is hidden at this moment. Opening its tray
    // must set that bit again, as the last check confirms.
    p.choose_category(0);
    EXPECT_EQ(p.view->tray->page, 1u);
    EXPECT_EQ(p.view->tray->selected, 1u);
    EXPECT_EQ(p.park().map_categories & 1, 1);
}

TEST(ParkMap, PressMovesTheViewAndTabsChangeOnlyThePopupUntilItCloses) {
    Park p;
    p.view->select_tool(BUTTON_PARK_MAP, p.ctx);
    ASSERT_TRUE(p.view->park_map);
    // A reference into the open popup, so it must not be used once the popup has closed. The last
    // press of the test, the one that closes it, uses plain numbers for that reason.
    const auto& layout = p.view->park_map->layout_;
    // The diamond's centre centres the view's outline on the map's middle.
    (void)p.click({layout.map_x + layout.size / 2, layout.map_y + layout.size / 2});
    const auto outline = map_outline(layout.size, p.view->viewport());
    // The origin moves in whole cells, so the outline's middle can miss the centre by a little;
    // three pixels are allowed.
    EXPECT_NEAR((outline.left + outline.right) / 2, layout.size / 2, 3);
    EXPECT_NEAR((outline.top + outline.bottom) / 2, layout.size / 2, 3);
    EXPECT_TRUE(played(p.ctx, 20001));
    // A drag follows the pointer.
    const std::int32_t x0 = p.view->origin_x;
    (void)p.input(GameInput::press(layout.map_x + layout.size / 2, layout.map_y + layout.size / 2));
    (void)p.input(GameInput::move(layout.map_x + layout.size / 2 + 40, layout.map_y + layout.size / 2));
    (void)p.input(GameInput::release(layout.map_x + layout.size / 2 + 40, layout.map_y + layout.size / 2));
    EXPECT_GT(p.view->origin_x, x0);
    // Near the map's corner the origin stays within the scroll limits.
    (void)p.click({layout.map_x + layout.size / 2, layout.map_y + 3});
    // The press aims close to the top corner, where centring the view exactly would put the origin
    // outside the 128 by 128 map's limits.
    EXPECT_TRUE(origin_in_limits(p.view->origin_x, p.view->origin_y, 128, 128));

    (void)p.click(p.centre(layout.tabs[0]));
    // The tab changes the popup's own copy of the flags, while the park's bit 0 stays set.
    EXPECT_EQ(p.view->park_map->flags & 1, 0);
    EXPECT_EQ(p.park().map_categories & 1, 1);
    EXPECT_EQ(p.view->update_tooltip(layout.tabs[0].x + 1, layout.tabs[0].y + 1, p.ctx)->text, "Trees on/off");
    (void)p.click({5, 5 + 30});
    EXPECT_EQ(p.view->popup, Popup::None);
    // Closing the popup is what hands the changed flags over to the park.
    EXPECT_EQ(p.park().map_categories & 1, 0);
}

TEST(ParkUpdate, TicksEveryFifthStepAndBanksTimeWhileHeld) {
    Park p;
    const std::uint64_t clock0 = p.ctx.simulation.world().clock_ms;
    p.steps(4);
    // Four steps are 100 ms, short of a tick, so the clock has not moved at all; the fifth brings
    // the full 125.
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock0);
    p.steps(1);
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock0 + 125);
    // A message box stops the ticks; its time comes with the next tick.
    p.view->confirm_exit(p.ctx);
    // 40 steps of 25 ms are the 1000 ms found in the bank below. Being a multiple of five, they
    // also leave the count towards the next tick where it was.
    p.steps(40);
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock0 + 125);
    EXPECT_EQ(p.view->banked_ms, 1000u);
    (void)p.input(GameInput::key('n'));
    EXPECT_FALSE(p.view->message_box);
    p.steps(5);
    // 125 from before the box, 1000 from the bank and 125 for the new tick: the clock stands 1250
    // ms after clock0. The banked second arrives whole with the first tick and is not lost.
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock0 + 125 + 1000 + 125);
    // Paused from the menu: no ticks, the time is banked.
    p.run(MenuCommand::PauseSimulation);
    EXPECT_TRUE(p.park().paused);
    const std::uint64_t clock1 = p.ctx.simulation.world().clock_ms;
    p.steps(40);
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock1);
    p.run(MenuCommand::PauseSimulation);
    p.steps(5);
    EXPECT_EQ(p.ctx.simulation.world().clock_ms, clock1 + 1000 + 125);
}

TEST(ParkUpdate, NewMailBlinksFifteenTimesAndWaitsForTheParkMapToClose) {
    Park p;
    p.view->select_tool(BUTTON_PARK_MAP, p.ctx);
    // Put straight into the world through the test access, so the mail does not depend on anything
    // the simulation decides to send.
    vale_sim::world_of(p.ctx.simulation).messages.push_back(vale_sim::Message{1, 0, 0, false, false});
    p.steps(400);
    // After 400 steps, ten seconds, the message is still held back, because the Park Map has been
    // open throughout.
    EXPECT_FALSE(played(p.ctx, sounds::NEW_MAIL));
    (void)p.input(GameInput::key(KEY_ESCAPE));
    // One step is enough once the map is closed: the mail has been waiting, not dropped.
    p.steps(1);
    EXPECT_TRUE(p.view->mail_icon_on);
    EXPECT_TRUE(played(p.ctx, sounds::NEW_MAIL));
    EXPECT_EQ(p.ctx.mail_seen, 1u);
    // Fifteen blinks of 20 steps each, 500 ms apiece, make 300 steps. After them the icon is off
    // and no blink is left over.
    p.steps(20 * 15);
    EXPECT_FALSE(p.view->mail_icon_on);
    EXPECT_EQ(p.view->blinks_left, 0u);
}

TEST(ParkMenu, DisastersPauseAndTheSoundSwitches) {
    Park p;
    p.run(MenuCommand::GarbageDump);
    EXPECT_TRUE(played(p.ctx, 4001));
    EXPECT_TRUE(menu_bar_state_of(p.ctx).garbage_dump);
    p.run(MenuCommand::NoDisasters);
    EXPECT_TRUE(p.ctx.simulation.world().disasters_off);
    p.run(MenuCommand::SoundOff);
    // Each sound switch has to change two things: the player, which takes effect now, and the
    // stored setting. The two run in opposite senses, with effects_on false going together with
    // sound_off true.
    EXPECT_FALSE(p.ctx.sound_player.effects_on);
    EXPECT_TRUE(p.ctx.settings.config.sound_off);
    p.run(MenuCommand::BackgroundSoundsOff);
    EXPECT_FALSE(p.ctx.sound_player.background_on);
    EXPECT_TRUE(p.ctx.settings.config.music_off);
    p.run(MenuCommand::MalloOff);
    EXPECT_FALSE(p.ctx.simulation.world().advisor_on);
    EXPECT_TRUE(p.ctx.settings.config.mallo_off);
    p.run(MenuCommand::Minimize);
    EXPECT_TRUE(p.ctx.minimize_request);
    p.run(MenuCommand::Settings);
    EXPECT_TRUE(p.ctx.settings_open);
    p.run(MenuCommand::New);
    // New only asks first; pressing the box's first button gives the action. The rectangle is
    // worked out with the same view size and fonts, so the click follows the box wherever its text
    // puts it.
    EXPECT_EQ(p.click(p.centre(p.view->message_box->layout(p.view->view_rect, p.ctx.fonts).buttons[0].rect)),
              ScreenAction::ToName);
}

TEST(ParkMenu, ExitAsksToSaveOnlyAfterWeekSeventeen) {
    Park p;
    // Week 17 is the last one that gets the plain question; 18 below is the first that offers to
    // save.
    vale_sim::world_of(p.ctx.simulation).park.calendar.step = 17;
    p.view->confirm_exit(p.ctx);
    EXPECT_EQ(p.view->message_box->text, "Are you sure you want to exit Verdale?");
    EXPECT_EQ(p.input(GameInput::key('y')), ScreenAction::Quit);
    vale_sim::world_of(p.ctx.simulation).park.calendar.step = 18;
    p.view->confirm_exit(p.ctx);
    EXPECT_EQ(p.view->message_box->payload, MessagePurpose::SaveBeforeLeaving);
    // Declining to save still leaves, where declining the plain exit question would stay. The same
    // key thus means different things depending on the box's purpose.
    EXPECT_EQ(p.input(GameInput::key('n')), ScreenAction::Quit);
    p.view->confirm_exit(p.ctx);
    // Agreeing to save does not quit yet. It opens the file dialog in SaveThenQuit mode, and
    // leaving waits until the file has been written.
    EXPECT_EQ(p.input(GameInput::key('y')), ScreenAction::None);
    ASSERT_TRUE(p.view->file_dialog);
    EXPECT_EQ(p.view->dialog_mode, DialogMode::SaveThenQuit);
}

TEST(ParkFiles, SavedParkWrittenAndOpenedAgainThroughTheShell) {
    Park p;
    const auto at = p.plant_tree();
    ASSERT_TRUE(at);
    const auto path = p.dir.path() / "mine.vpk";
    EXPECT_EQ(p.view->finish_file_dialog(DialogMode::Save, path, p.ctx), ScreenAction::None);
    ASSERT_TRUE(p.view->message_box);
    EXPECT_EQ(p.view->message_box->text, "Your park was saved as mine.vpk.");
    EXPECT_TRUE(std::filesystem::exists(path));
    // The same path is written a second time without a question, because finish_file_dialog is
    // called after the point where the dialog would ask about overwriting.
    EXPECT_EQ(p.view->finish_file_dialog(DialogMode::SaveThenQuit, path, p.ctx), ScreenAction::Quit);

    // A folder that is a file cannot be written: the sentence and its reason.
    const auto blocked = p.dir.write("file", "x") / "park.vpk";
    // Clears the message of the earlier save, so the text read below can only come from the failed
    // one.
    p.view->message_box.reset();
    // A failed save must not quit, or the player would lose the park that was to be kept.
    EXPECT_EQ(p.view->finish_file_dialog(DialogMode::SaveThenQuit, blocked, p.ctx), ScreenAction::None);
    ASSERT_TRUE(p.view->message_box);
    // Finding the text at position 0 means the message starts with it. The reason in the brackets
    // is left unchecked, as its wording depends on the system.
    EXPECT_EQ(p.view->message_box->text.rfind(
                  "Your park could not be saved to disk.  It is probably write-protected or full. (", 0),
              0u);

    // Opening it in a fresh run brings the tree back.
    shell::Shell shell(started_context(p.dir.path()));
    shell.apply_action(ScreenAction::EnterPark);
    auto* view = park_of(shell.screen);
    ASSERT_NE(view, nullptr);
    // The view only reads the file and asks for the change of screen; the shell has to apply the
    // action before the park can be looked at.
    EXPECT_EQ(view->finish_file_dialog(DialogMode::Load, path, shell.context), ScreenAction::OpenSavedPark);
    shell.apply_action(ScreenAction::OpenSavedPark);
    // The view is fetched anew and the old pointer is not used again, since applying the action
    // may have replaced the screen.
    ASSERT_NE(park_of(shell.screen), nullptr);
    EXPECT_EQ(shell.context.simulation.world().park.objects().size(), p.park().objects().size());
}

TEST(ParkWords, TypedWordsReachTheSimulation) {
    Park p;
    // Sent key by key, as a player would type, so the view itself has to put the word together.
    for (const char c : std::string("qqquintaro")) (void)p.input(GameInput::key(c));
    // The money equals the constant itself, not the old sum with the constant added.
    EXPECT_EQ(p.park().money, vale_sim::CHEAT_MONEY);
    for (const char c : std::string("DingoDingo")) (void)p.input(GameInput::key(c));
    EXPECT_TRUE(p.ctx.simulation.world().special_unlock);
}

TEST(ParkExport, PrintWritesTheParkViewAtTheFrameSize) {
    Park p;
    // resize reads the size from the context, so it has to be set first.
    p.ctx.logical_size = {1024, 768};
    p.view->resize(p.ctx);
    p.run(MenuCommand::Print);
    // The name is the park's own with the apostrophe left out, followed by what the picture shows.
    const auto file = p.dir.path() / "Ann-Marie ONeil - Park View.png";
    ASSERT_TRUE(p.view->message_box);
    EXPECT_EQ(p.view->message_box->text, "Park view saved to " + file.string() + ".");
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(ParkDraw, CaptionsNameTheControlsAndTheCards) {
    Park p;
    const auto l = p.panels();
    EXPECT_EQ(p.view->update_tooltip(l.right_buttons[4].x + 1, l.right_buttons[4].y + 1, p.ctx)->text, "Computer");
    EXPECT_EQ(p.view->update_tooltip(l.right_buttons[2].x + 1, l.right_buttons[2].y + 1, p.ctx)->id, 102u);
    EXPECT_EQ(p.view->update_tooltip(l.category_buttons[3].x + 1, l.category_buttons[3].y + 1, p.ctx)->text, "Mammals");
    EXPECT_EQ(p.view->update_tooltip(l.strip_targets[0].x + 1, l.strip_targets[0].y + 1, p.ctx)->text, "Hide");
    p.choose_category(0);
    const auto& card = p.view->tray->cards[0];
    // The point (68, 450) lies on the first card of the tray, which is why it is compared with
    // cards[0].
    const auto caption = p.view->update_tooltip(63 + 5, 480 - 30, p.ctx);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, p.ctx.simulation.catalog().object_type(card.object_type)->name + " ($" +
                                 std::to_string(card.price) + ")");
    // Card ids start from 1000 and add the object type, which keeps them apart from small ids such
    // as the button's 102 above.
    EXPECT_EQ(caption->id, 1000u + card.object_type);
    // Hidden panels give no captions.
    p.view->toggle_panels(p.ctx);
    // Uses the layout taken before the panels were hidden, so it points to where the button used
    // to be.
    EXPECT_FALSE(p.view->update_tooltip(l.right_buttons[4].x + 1, l.right_buttons[4].y + 1, p.ctx));
}

TEST(ParkDraw, FootprintFollowsThePointerOverTheMapOnly) {
    Park p;
    p.choose_category(3);
    vale_render::FrameBuffer frame(640, 480);
    // Counts the pixels with palette index 251, which the outline is drawn in. The frame is
    // cleared each time, so pixels left by the call before cannot be counted in places the new
    // picture does not touch.
    const auto outline_pixels = [&](Point at) {
        p.ctx.pointer = {at.x, at.y};
        std::fill(frame.pixels.begin(), frame.pixels.end(), 0);
        p.view->draw(frame, p.ctx);
        return std::count(frame.pixels.begin(), frame.pixels.end(), std::uint8_t{251});
    };
    EXPECT_GT(outline_pixels({320, 240}), 0);
    const auto bar = p.panels().right_buttons[0];
    EXPECT_EQ(outline_pixels({bar.x + 5, bar.y + 5}), 0);
    // The date panel is checked as well as the bar, since it stands apart from the bars but covers
    // the map just the same.
    EXPECT_EQ(outline_pixels({p.panels().date_panel.x + 5, p.panels().date_panel.y + 5}), 0);
}

TEST(ParkDraw, NothingOfTheFrameBeforeShowsUnderObjects) {
    Park p;
    const auto at = p.plant_tree();
    ASSERT_TRUE(at);
    p.view->close_popups(p.ctx);
    // A hidden tree stands as a small marker, and its land cell gets no ground.
    toggle_map_category(p.ctx, 0);
    // The computer is drawn over the park and closed again in the same frame buffer.
    vale_render::FrameBuffer frame(640, 480);
    // The computer fills this frame with pixels that the next picture must cover completely,
    // including the cell that gets no ground.
    p.view->select_tool(BUTTON_COMPUTER, p.ctx);
    p.view->draw(frame, p.ctx);
    (void)p.input(GameInput::key(KEY_ESCAPE));
    ASSERT_FALSE(p.view->pda);
    p.view->draw(frame, p.ctx);
    // A buffer that has never held the computer. A pixel that differs between the two was left
    // standing from the earlier picture.
    vale_render::FrameBuffer fresh(640, 480);
    p.view->draw(fresh, p.ctx);
    std::size_t stale = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) stale += frame.pixels[i] != fresh.pixels[i];
    EXPECT_EQ(stale, 0u);
}

TEST(ParkUpdate, FacilitySoundWaitsUntilSuchAFacilityInUseIsOnScreen) {
    Park p;
    p.choose_category(3);
    const auto at = p.free_land(3);
    ASSERT_TRUE(at);
    (void)p.click(*at);
    ASSERT_FALSE(p.park().objects().empty());
    const auto& [id, object] = *p.park().objects().begin();
    // Changed in a copy and then set through the park, since the object reached through park() is
    // read-only.
    vale_sim::ObjectUse use = object.use;
    use.phase = 1;
    vale_sim::world_of(p.ctx.simulation).park.set_object_use(id, use);
    const vale_sim::ObjectType facility = object.object_type;
    // Scrolled far away the sound is kept.
    p.view->origin_x = -12;
    p.view->origin_y = 129;
    // A waiting sound is a pair: the id to play and the type of facility that must be seen in use
    // before it is heard.
    p.view->facility_sound = std::pair{std::uint32_t{20500}, facility};
    EXPECT_FALSE(p.view->visible_facility_sound(p.park()));
    // Not being on screen returns nothing and must not use up the waiting sound.
    EXPECT_TRUE(p.view->facility_sound);
    // Back in view it is heard once.
    p.view->origin_x = static_cast<std::int32_t>(p.park().entrance.x);
    p.view->origin_y = static_cast<std::int32_t>(p.park().entrance.y);
    // Returning the id also clears it, so asking a second time would not play it again.
    EXPECT_EQ(p.view->visible_facility_sound(p.park()), 20500u);
    EXPECT_FALSE(p.view->facility_sound);
}
