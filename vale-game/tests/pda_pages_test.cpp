// Every page of the computer on the sample game, with a seeded interface
// generator and a park whose species have histories, tallies, letters and
// identifications set up by hand: what each press does, the commands and
// sounds it causes, and a few pixels of what the page draws. Pictures of every
// page are written into the test output folder for people to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "vale_test/sim/park_access.hpp"
#include "vale_test/sim/sim_access.hpp"
#include "common/frame_probe.hpp"
#include "common/synthetic_font.hpp"
#include "vale_game/pda/pda.hpp"
#include "vale_platform/picture.hpp"
#include "vale_sim/calendar.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace vale_game;
using namespace vale_game::pda;
using vale_test_ui::count_colour;
using vale_test_ui::pixel;
namespace s = vale_test::sample;

namespace {

const game_data::SharedGameData& store() { return vale_test::shared_sample_game().store; }

Settings seeded(std::uint32_t seed) {
    Settings settings;
    settings.seed = seed;
    return settings;
}

// A started park on the sample game: most species have a history (a type
// divisible by 4 has none), a few are identified, one mammal is overeaten and
// the inbox holds five letters.
struct PdaWorld {
    common::GameContext game;
    sound::SoundPlayer sound;
    PdaContext ctx;

    explicit PdaWorld(std::uint32_t seed = 7)
        : game(store(), seeded(seed)), sound(store(), std::nullopt), ctx{game, vale_test_ui::real_fonts(), sound} {
        game.ranger_name = "Robin";
        (void)game.send_command(vale_sim::cmd::GenerateMap{});
        (void)game.send_command(vale_sim::cmd::StartPark{"Robin", 0, 5});
        auto& w = world();
        for (std::size_t i = 0; i < catalog().records.size(); ++i) {
            const auto t = static_cast<ObjectType>(i + 1);
            if (catalog().records[i].category == vale_formats::ObjectCategory::People || t % 4 == 0) continue;
            vale_sim::History h;
            for (auto& ring : h.rings)
                for (std::size_t j = 0; j < ring.size(); ++j)
                    ring[j] = 3 + (t * 7u) % 40 + static_cast<std::uint32_t>(j * (t % 5)) % 11;
            w.histories[t] = h;
        }
        w.identified = {s::FIRST_BIRD + 1, s::FIRST_MAMMAL + 2, s::FIRST_SHRUB + 1};
        vale_sim::Tally overeaten;
        overeaten.smoothed = {0, 0, 0, 60, 0, 100};
        w.tallies[s::FIRST_MAMMAL] = overeaten;
        vale_sim::ParkTestAccess::set_population(w.park, s::FIRST_MAMMAL, 2);
        w.messages = {
            {5, 130, 3, false, false},   // a group would like to visit: a question
            {4, 120, 26, false, false},  // an award, with its spoken letter
            {3, 110, 42, true, false},   // the newsletter: a question, read
            {2, 100, 37, false, false},  // a ranger tip
            {1, 90, 53, true, true},
        };
        sound.played_sounds.clear();
    }
    PdaWorld(const PdaWorld&) = delete;
    PdaWorld& operator=(const PdaWorld&) = delete;

    vale_sim::World& world() { return vale_sim::world_of(game.simulation); }
    const vale_sim::Catalog& catalog() const { return game.simulation.catalog(); }
    std::vector<std::uint32_t> take_sounds() { return std::exchange(sound.played_sounds, {}); }
    std::string name(ObjectType t) const { return catalog().object_type(t)->name; }

    vale_render::FrameBuffer draw(const Pda& pda) {
        vale_render::FrameBuffer frame(640, 480);
        pda.draw(frame, ctx);
        return frame;
    }
};

using Sounds = std::vector<std::uint32_t>;

// The sample's palette around a frame, into the test output folder.
void write_shot(const vale_render::FrameBuffer& frame, const std::string& name) {
    vale_render::Palette palette;
    std::copy(store()->palette.rgb.begin(), store()->palette.rgb.end(), palette.begin());
    const auto path = vale_test::test_output_dir() / name;
    ASSERT_TRUE(vale_platform::write_png(path, frame.width, frame.height, vale_platform::frame_to_rgba(frame, palette))
                    .has_value())
        << path;
}

// Whether any pixel of the colour lies in the rectangle.
bool ink_in(const vale_render::FrameBuffer& frame, Rect r, std::uint8_t colour) {
    for (std::int32_t y = r.y; y < r.y + r.height; ++y)
        for (std::int32_t x = r.x; x < r.x + r.width; ++x)
            if (pixel(frame, x, y) == colour) return true;
    return false;
}

// A press in the middle of a button.
PdaPress press_on(Pda& pda, Rect button, PdaContext& ctx) {
    return pda.press(button.x + button.width / 2, button.y + button.height / 2, ctx);
}

Pda open_on(PdaWorld& w, std::uint8_t kind) {
    w.game.pda_page = kind;
    Pda pda = Pda::open(w.ctx);
    w.take_sounds();
    return pda;
}

template <class Page>
Page& page_of(Pda& pda) {
    auto* p = std::get_if<Page>(&pda.page.state);
    if (!p) throw std::runtime_error("another page is shown");
    return *p;
}

// The page state of a freshly opened page.
template <class Page>
Page opened(PdaWorld& w, std::uint8_t kind) {
    Pda pda = open_on(w, kind);
    return page_of<Page>(pda);
}

// The path of the leaf of a type in a tree.
std::string leaf_path(const vale_formats::IdentifierTree& tree, ObjectType type) {
    for (const auto& node : tree.nodes)
        if (const auto* leaf = node.body.get<vale_formats::NodeBody::Species>(); leaf && leaf->object_type == type)
            return node.path;
    return "?";
}

}  // namespace

// ---- Frame and navigation.

TEST(PdaFrame, PressesOutsideTheFrameClose) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::MENU);
    EXPECT_EQ(pda.selected, 0);
    for (auto [x, y] : {std::pair{31, 200}, {608, 200}, {100, 1}, {100, 477}}) {
        EXPECT_EQ(pda.press(x, y, w.ctx).code, PdaPressCode::Closed) << x << "," << y;
        EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::OPEN_CLOSE});
    }
    for (auto [x, y] : {std::pair{32, 2}, {607, 476}}) {
        EXPECT_EQ(pda.press(x, y, w.ctx).code, PdaPressCode::Handled);
        EXPECT_TRUE(w.take_sounds().empty());
    }
    // In a 1024 × 768 frame the page lies at (192, 144).
    w.game.logical_size = {1024, 768};
    EXPECT_EQ(pda.press(224, 146, w.ctx).code, PdaPressCode::Handled);
    EXPECT_EQ(pda.press(223, 146, w.ctx).code, PdaPressCode::Closed);
}

TEST(PdaFrame, TabsOpenTheirPagesOnce) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::MENU);
    const std::uint8_t expected[] = {1, 2, 3, 4, 5, 6, 10};
    for (std::int32_t i = 6; i >= 0; --i) {
        w.game.hide_tooltip = false;
        pda.press(69 + 71 * i + 35, 40, w.ctx);
        EXPECT_EQ(pda.page.kind(), expected[i]);
        EXPECT_EQ(pda.selected, expected[i]);
        EXPECT_EQ(w.game.pda_page, expected[i]);
        EXPECT_TRUE(w.game.hide_tooltip);
        EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::TAB});
    }
    // The tab of the page shown: no sound, nothing rebuilt.
    page_of<IdentifyPage>(pda).path = "01";
    pda.press(69 + 10, 40, w.ctx);
    EXPECT_TRUE(w.take_sounds().empty());
    EXPECT_EQ(page_of<IdentifyPage>(pda).path, "01");
    // The computer reopens on the page last opened.
    EXPECT_EQ(Pda::open(w.ctx).page.kind(), page_kind::IDENTIFY);
}

TEST(PdaFrame, PagesReachedFromParkInformationKeepItsTab) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::PARK_INFO);
    press_on(pda, PARK_INFO_BUTTONS[1].rect, w.ctx);  // "Park Census"
    EXPECT_EQ(pda.page.kind(), page_kind::CENSUS);
    EXPECT_EQ(pda.selected, page_kind::CENSUS);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::PARK_INFO_BUTTON});
    pda.press(69 + 71 * 5 + 10, 40, w.ctx);
    EXPECT_EQ(pda.page.kind(), page_kind::PARK_INFO);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::TAB});
    press_on(pda, PARK_INFO_BUTTONS[0].rect, w.ctx);  // "Population Graphs"
    EXPECT_EQ(pda.page.kind(), page_kind::GRAPHS);
    EXPECT_EQ(w.take_sounds(), (Sounds{pda_sound::PARK_INFO_BUTTON, pda_sound::GRAPH_SPAN}));
    press_on(pda, BACK_TO_PARK_INFO, w.ctx);
    EXPECT_EQ(pda.page.kind(), page_kind::PARK_INFO);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::BACK_TO_PARK_INFO});
    press_on(pda, PARK_INFO_BUTTONS[2].rect, w.ctx);  // "Change Park Location"
    EXPECT_EQ(pda.page.kind(), page_kind::CHANGE_LOCATION);
    pda.press(300, 70, w.ctx);  // the title strip leads back
    EXPECT_EQ(pda.page.kind(), page_kind::PARK_INFO);
    // Left of the buttons nothing happens.
    w.take_sounds();
    pda.press(PARK_INFO_BUTTONS[0].rect.x - 1, 320, w.ctx);
    EXPECT_EQ(pda.page.kind(), page_kind::PARK_INFO);
    EXPECT_TRUE(w.take_sounds().empty());
}

TEST(PdaFrame, TooltipsAreHandedBackInFrameCoordinates) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::CENSUS);
    w.game.logical_size = {800, 600};
    const auto tab = pda.hover_tooltip(80 + 69 + 71 * 2 + 5, 60 + 35, w.ctx);
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->text, "Field Guide");
    EXPECT_EQ(tab->anchor, (Rect{80 + 211, 60 + 30, 71, 27}));
    EXPECT_EQ(pda.page_tooltip(69 + 71 * 2 + 5, 35)->id, 702u);
    EXPECT_EQ(pda.page_tooltip(520, 90), (PdaTooltip{"Print Park Census", {506, 76, 46, 37}, 721, false}));
    EXPECT_EQ(pda.page_tooltip(100, 370)->text, "Back to Park Info");
    EXPECT_FALSE(pda.page_tooltip(300, 200).has_value());
    // The Menu, Email and Budget pages have none.
    for (std::uint8_t kind : {page_kind::MENU, page_kind::EMAIL, page_kind::BUDGET}) {
        Pda other = open_on(w, kind);
        EXPECT_FALSE(other.page_tooltip(300, 200).has_value());
    }
}

TEST(PdaFrame, DrawsTheMenuInsideItsPage) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::MENU);
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {69, 59, 502, 399}, 255));
    EXPECT_FALSE(ink_in(frame, {0, 0, 32, 480}, 255));
    // Through the page adapter in a larger frame the page moves to the centre.
    w.game.logical_size = {800, 600};
    vale_render::FrameBuffer big(800, 600);
    draw_pda_page(big, pda, w.ctx);
    EXPECT_EQ(vale_test_ui::ink_box(big, 255).x, vale_test_ui::ink_box(frame, 255).x + 80);
    EXPECT_EQ(vale_test_ui::ink_box(big, 255).y, vale_test_ui::ink_box(frame, 255).y + 60);
}

// ---- Species identification.

TEST(PdaIdentify, WalkingTheTreeToARightGuess) {
    PdaWorld w;
    w.game.identify_category = 4;
    Pda pda = open_on(w, page_kind::IDENTIFY);
    auto& page = page_of<IdentifyPage>(pda);
    ASSERT_TRUE(page.has_target);
    ASSERT_TRUE(page.tree.has_value());
    EXPECT_EQ(w.catalog().object_type(page.target)->category, vale_formats::ObjectCategory::Bird);
    EXPECT_FALSE(w.world().is_identified(page.target));
    EXPECT_NE(w.world().history_value(w.catalog(), page.target), 0u);
    EXPECT_EQ(w.game.identify_path, std::optional<std::string>(""));
    const std::string path = leaf_path(*page.tree, page.target);
    const std::size_t all = page.possible.size();
    // A press on an answer box and a release outside it adds nothing.
    pda.press(150, 300, w.ctx);
    EXPECT_TRUE(page.answer_pressed);
    pda.release(300, 300, w.ctx);
    EXPECT_EQ(page.path, "");
    // Nor does a press the shell cancels.
    pda.press(150, 300, w.ctx);
    pda.cancel_drag();
    EXPECT_FALSE(page.answer_pressed);
    pda.release(150, 300, w.ctx);
    EXPECT_EQ(page.path, "");
    for (char digit : path) {
        const std::int32_t x = digit == '0' ? 150 : 480;
        pda.press(x, 300, w.ctx);
        pda.release(x + 1, 301, w.ctx);
        EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::ANSWER});
    }
    EXPECT_EQ(page.path, path);
    EXPECT_EQ(w.game.identify_path, std::optional<std::string>(path));
    ASSERT_EQ(page.possible.size(), 1u);
    EXPECT_LT(page.possible.size(), all);
    // The one species left is drawn in colour 150.
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {397, 81, 150, 14}, 150));
    pda.press(420, 85, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::RIGHT});
    EXPECT_EQ(page.result, IdentifyResult::Correct);
    EXPECT_TRUE(w.world().is_identified(page.target));
    EXPECT_FALSE(w.game.identify_path.has_value());
    // The field guide button shows the species on its page.
    const ObjectType target = page.target;
    pda.press(450, 310, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::NEXT_SPECIES});
    auto& guide = page_of<FieldGuidePage>(pda);
    EXPECT_EQ(pda.selected, page_kind::FIELD_GUIDE);
    EXPECT_EQ(w.game.pda_page, page_kind::FIELD_GUIDE);
    EXPECT_EQ(guide.category, 4);
    EXPECT_EQ(guide.object_type, target);
    EXPECT_TRUE(std::holds_alternative<vale_formats::EncyclopediaPage>(guide.page));
}

TEST(PdaIdentify, AWrongGuessAndTryingAgain) {
    PdaWorld w;
    w.game.identify_category = 3;
    Pda pda = open_on(w, page_kind::IDENTIFY);
    auto& page = page_of<IdentifyPage>(pda);
    ASSERT_TRUE(page.has_target);
    const auto wrong = std::find_if(page.possible.begin(), page.possible.end(),
                                    [&](const PossibleSpecies& p) { return p.object_type != page.target; });
    ASSERT_NE(wrong, page.possible.end());
    const std::size_t row = static_cast<std::size_t>(wrong - page.possible.begin());
    page.list.first = std::min<std::uint64_t>(row, page.list.max_first());
    const std::int32_t y = 81 + static_cast<std::int32_t>(row - page.list.first) * page.list.rh() + 2;
    pda.press(420, y, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::WRONG});
    EXPECT_EQ(page.result, IdentifyResult::Sorry);
    EXPECT_EQ(page.guess_y, y);
    // The result box swallows other presses; around it they make a sound of their own.
    pda.press(300, 200, w.ctx);
    EXPECT_TRUE(w.take_sounds().empty());
    pda.press(100, 200, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{20067});
    EXPECT_EQ(page.result, IdentifyResult::Sorry);
    pda.press(450, 310, w.ctx);  // Try Again
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::TRY_AGAIN});
    EXPECT_EQ(page.result, IdentifyResult::Guessing);
    EXPECT_EQ(page.path, "");
    EXPECT_FALSE(w.world().is_identified(page.target));
}

TEST(PdaIdentify, ReopeningResumesTheGame) {
    PdaWorld w;
    w.game.identify_category = 1;
    Pda pda = open_on(w, page_kind::IDENTIFY);
    const ObjectType target = page_of<IdentifyPage>(pda).target;
    pda.press(150, 300, w.ctx);
    pda.release(150, 300, w.ctx);
    const std::string path = page_of<IdentifyPage>(pda).path;
    EXPECT_EQ(path, "0");
    Pda again = open_on(w, page_kind::IDENTIFY);
    EXPECT_EQ(page_of<IdentifyPage>(again).target, target);
    EXPECT_EQ(page_of<IdentifyPage>(again).path, path);
    // A kept path that is no node of the tree resumes at the root.
    w.game.identify_path = "0101010101";
    EXPECT_EQ(opened<IdentifyPage>(w, page_kind::IDENTIFY).path, "");
    // A target identified meanwhile gives way to a new one of the category.
    w.world().identified.insert(target);
    Pda fresh = open_on(w, page_kind::IDENTIFY);
    EXPECT_NE(page_of<IdentifyPage>(fresh).target, target);
    EXPECT_EQ(page_of<IdentifyPage>(fresh).category, 1);
}

TEST(PdaIdentify, TheSameSeedPicksTheSameSpecies) {
    PdaWorld a, b;
    a.game.identify_category = b.game.identify_category = 2;
    const auto first = opened<IdentifyPage>(a, page_kind::IDENTIFY);
    EXPECT_EQ(opened<IdentifyPage>(b, page_kind::IDENTIFY).target, first.target);
    EXPECT_EQ(a.game.ui_rng, b.game.ui_rng);
    // Every opening moves the generator on, a resumed game too.
    const std::uint32_t before = b.game.ui_rng;
    EXPECT_EQ(opened<IdentifyPage>(b, page_kind::IDENTIFY).target, first.target);
    EXPECT_NE(b.game.ui_rng, before);
}

TEST(PdaIdentify, ACategoryWithNothingLeft) {
    PdaWorld w;
    for (ObjectType t = s::FIRST_BIRD; t < s::FIRST_REPTILE; ++t) w.world().identified.insert(t);
    w.game.identify_category = 4;
    Pda pda = open_on(w, page_kind::IDENTIFY);
    auto& page = page_of<IdentifyPage>(pda);
    EXPECT_FALSE(page.has_target);
    EXPECT_TRUE(page.none_left[4]);
    EXPECT_TRUE(page.list.rows_hidden);
    EXPECT_TRUE(page.possible.empty());
    EXPECT_FALSE(w.game.identify_path.has_value());
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {77, 78, 310, 200}, 255));
    // A category tab restarts in that category with its sound.
    pda.press(164 + 53 * 3 + 10, 430, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::CATEGORY});
    EXPECT_EQ(page.category, 3);
    EXPECT_TRUE(page.has_target);
    EXPECT_EQ(w.game.identify_category, 3);
}

TEST(PdaIdentify, ALinkLeadsBackUpTheTree) {
    PdaWorld w;
    w.game.identify_category = 0;
    Pda pda = open_on(w, page_kind::IDENTIFY);
    auto& page = page_of<IdentifyPage>(pda);
    for (int i = 0; i < 2; ++i) {
        pda.press(150, 300, w.ctx);
        pda.release(150, 300, w.ctx);
    }
    ASSERT_EQ(page.path, "00");
    w.take_sounds();
    // "Start over" is a link of level 1.
    const auto words = page.node_words(w.ctx.fonts);
    const auto link = std::find_if(words.begin(), words.end(), [](const ui8::PlacedWord& p) { return p.link == 1; });
    ASSERT_NE(link, words.end());
    w.game.pointer = {link->x + 1, link->y + 1};
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {link->x, link->y, link->width, link->height}, 249));
    pda.press(link->x + 1, link->y + 1, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::LINK});
    EXPECT_EQ(page.path, "");
}

// ---- Name That Song.

TEST(PdaSong, OnePlayerEasyTurn) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::NAME_THAT_SONG);
    auto& game = page_of<NameThatSong>(pda);
    EXPECT_EQ(game.phase, SongPhase::Setup);
    pda.press(300, 350, w.ctx);  // Play
    EXPECT_EQ(w.take_sounds(), Sounds{20059});
    ASSERT_EQ(game.phase, SongPhase::Turn);
    ASSERT_EQ(game.candidates.size(), 3u);
    for (const auto& c : game.candidates) {
        EXPECT_TRUE(c.valid);
        EXPECT_EQ(w.catalog().object_type(c.object_type)->category, vale_formats::ObjectCategory::Bird);
        EXPECT_NE(c.object_type, s::SILENT_BIRD);
    }
    pda.press(300, 150, w.ctx);  // Play Song
    EXPECT_EQ(w.take_sounds(), Sounds{SONG_SOUND_BASE + game.candidates[game.answer].object_type});
    EXPECT_TRUE(game.song_played);
    const std::size_t wrong_card = (game.answer + 1) % 3;
    const auto cards = card_layouts(0);
    // Hint on card 0 twice, and a wrong pick: 6 → 4.
    pda.press(cards[0].hint.x + 2, cards[0].hint.y + 2, w.ctx);
    pda.press(cards[0].hint.x + 2, cards[0].hint.y + 2, w.ctx);
    EXPECT_EQ(game.phase, SongPhase::Hint);
    pda.press(cards[wrong_card].picture_x + 5, cards[wrong_card].picture_y + 5, w.ctx);
    EXPECT_EQ(w.take_sounds(), (Sounds{20060, 20060, pda_sound::WRONG}));
    EXPECT_EQ(game.max_score, game.answer == 0 || wrong_card == 0 ? 4u : 4u);
    // The hint text of the card is drawn.
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {169, 364, 28, 18}, 214));
    EXPECT_TRUE(ink_in(frame, {199, 362, 251, 48}, 212));
    const ObjectType answer = game.candidates[game.answer].object_type;
    pda.press(cards[game.answer].picture_x + 5, cards[game.answer].picture_y + 5, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::RIGHT});
    EXPECT_EQ(game.scores[0], 4u);
    EXPECT_EQ(game.round, 2u);
    EXPECT_EQ(game.max_score, 6u);
    EXPECT_EQ(game.used_birds, std::vector<ObjectType>{answer});
}

TEST(PdaSong, TwoPlayersHardFiveRounds) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::NAME_THAT_SONG);
    auto& game = page_of<NameThatSong>(pda);
    pda.press(200, 290, w.ctx);  // Two Players
    pda.press(400, 290, w.ctx);  // Hard
    EXPECT_EQ(w.take_sounds(), (Sounds{20075, 20076}));
    EXPECT_EQ(pda.page_tooltip(200, 290)->text, "Two Players");
    pda.press(300, 350, w.ctx);
    w.take_sounds();
    std::vector<ObjectType> answers;
    for (int turn = 0; turn < 10; ++turn) {
        ASSERT_EQ(game.phase, SongPhase::Turn) << turn;
        EXPECT_EQ(game.round, static_cast<std::uint32_t>(turn / 2 + 1));
        EXPECT_EQ(game.player, turn % 2);
        for (const auto& c : game.candidates)
            EXPECT_EQ(std::count(answers.begin(), answers.end(), c.object_type), 0) << "an answer came back";
        answers.push_back(game.candidates[game.answer].object_type);
        const auto& card = card_layouts(1)[game.answer];
        pda.press(card.picture_x + 1, card.picture_y + 1, w.ctx);
        EXPECT_EQ(w.take_sounds(), turn == 9 ? (Sounds{pda_sound::RIGHT, 20063}) : Sounds{pda_sound::RIGHT});
    }
    EXPECT_EQ(game.phase, SongPhase::GameOver);
    EXPECT_EQ(game.scores, (std::array<std::uint32_t, 2>{50, 50}));
    EXPECT_EQ(game.winner_text(), "You tied!");
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {69, 144, 462, 35}, 143));
    pda.press(250, 340, w.ctx);  // Play Again
    EXPECT_EQ(w.take_sounds(), Sounds{20064});
    EXPECT_EQ(game.phase, SongPhase::Setup);
    EXPECT_EQ(game.players, 1);
    EXPECT_EQ(game.difficulty, 0);
}

// ---- Budget, Park Information, Change Location.

TEST(PdaBudget, LabelsOfTheYear) {
    PdaWorld w;
    auto& park = w.world().park;
    park.calendar.step = 150;
    park.budget = {1000, 2147483000, 1000, 0, 5, 6, -7};
    park.money = 12345;
    Pda pda = open_on(w, page_kind::BUDGET);
    const auto& labels = page_of<BudgetPage>(pda).labels;
    ASSERT_EQ(labels.size(), 23u);
    EXPECT_EQ(labels[0].text, "Budget For Year 3");
    EXPECT_EQ(labels[2].text, "$1,000");
    EXPECT_EQ(labels[5].text, "Plants");
    EXPECT_EQ(labels[10].text, "$-7");
    EXPECT_EQ(labels[12].text, "$2,147,483,000");
    EXPECT_EQ(labels[18].text, "$4");
    // The earnings hold at the top of the range instead of wrapping.
    EXPECT_EQ(labels[20].text, "$2,147,483,647");
    EXPECT_EQ(labels[22].text, "$12,345");
    EXPECT_EQ(label_style_font(labels[0].style), 3);
    EXPECT_EQ(label_style_font(200), 1);
    EXPECT_EQ(saturating_sum({INT32_MIN, -1}), INT32_MIN);
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {84, 75, 487, 28}, 255));
    EXPECT_TRUE(ink_in(frame, {89, 366, 462, 26}, 0));
    // No press handler: a press does nothing.
    pda.press(300, 300, w.ctx);
    EXPECT_TRUE(w.take_sounds().empty());
}

TEST(PdaParkInfo, ShowsRangerClassAndClimate) {
    PdaWorld w;
    w.world().park.ranger_class = vale_sim::RangerClass::Owl;
    w.world().park.climate = 7;
    Pda pda = open_on(w, page_kind::PARK_INFO);
    const auto& info = page_of<ParkInfoPage>(pda);
    EXPECT_EQ(info.ranger_name, "Robin");
    EXPECT_EQ(info.level, "Owl Class");
    EXPECT_EQ(info.climate, "Mountain");
    EXPECT_EQ(info.temperature, "-30");
    EXPECT_EQ(info.rainfall, "20");
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {69, 155, 242, 24}, 136));
    EXPECT_TRUE(ink_in(frame, {101, 298, 138, 66}, 30));
}

TEST(PdaChangeLocation, ConfirmingSendsTheClimate) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::CHANGE_LOCATION);
    auto& page = page_of<ChangeLocationPage>(pda);
    EXPECT_EQ(page.climate, 5);
    EXPECT_EQ(pda.page_tooltip(500, 360)->text, "Change Park Location");
    page.climate = 6;  // "Arid", as if picked on the map
    pda.press(500, 370, w.ctx);
    EXPECT_TRUE(page.confirming);
    EXPECT_FALSE(pda.page_tooltip(500, 360).has_value());
    pda.press(100, 100, w.ctx);  // outside the dialog
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::REFUSED});
    pda.press(350, 320, w.ctx);  // Don't Change It
    EXPECT_FALSE(page.confirming);
    EXPECT_EQ(w.world().park.climate, 5);
    pda.press(500, 370, w.ctx);
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {185, 166, 270, 24}, 255));
    pda.press(230, 320, w.ctx);  // OK, Change
    EXPECT_EQ(w.world().park.climate, 6);
    EXPECT_EQ(pda.page.kind(), page_kind::PARK_INFO);
    EXPECT_EQ(page_of<ParkInfoPage>(pda).climate, "Arid");
}

// ---- Census and Checklist.

TEST(PdaCensus, ListsByAbundanceWithMarkers) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::CENSUS);
    auto& page = page_of<CensusPage>(pda);
    ASSERT_FALSE(page.rows[0].empty());
    ASSERT_FALSE(page.rows[1].empty());
    const auto marked = std::find_if(page.rows[1].begin(), page.rows[1].end(), [](const CensusRow& r) { return r.marked; });
    ASSERT_NE(marked, page.rows[1].end());
    EXPECT_TRUE(marked->overeaten);
    EXPECT_FALSE(marked->starving);
    EXPECT_EQ(marked->text.rfind(w.name(s::FIRST_MAMMAL), 0), 0u);
    EXPECT_EQ(page.lists[0].rows, page.rows[0].size());
    const auto frame = w.draw(pda);
    EXPECT_EQ(pixel(frame, 131, 142), 150);  // the first row's fill
    EXPECT_EQ(pda.press(520, 90, w.ctx), (PdaPress{PdaPressCode::Print, "Park Census"}));
    // The wheel scrolls the list under the pointer only.
    pda.scroll(400, 200, 2, w.ctx);
    EXPECT_EQ(page.lists[0].first, 0u);
    EXPECT_EQ(page.lists[1].first, std::min<std::uint64_t>(2, page.lists[1].max_first()));
}

namespace {

// The ink of a row's text, 1 on its lines wherever across the frame the page
// drawn with the text differs from it drawn without.
vale_render::FrameBuffer text_ink(PdaWorld& w, const Pda& pda, Rect row, const std::function<void(bool)>& show_text) {
    show_text(true);
    const auto with_text = w.draw(pda);
    show_text(false);
    const auto without = w.draw(pda);
    vale_render::FrameBuffer ink(with_text.width, with_text.height);
    for (std::int32_t y = row.y; y < row.y + row.height; ++y)
        for (std::int32_t x = 0; x < static_cast<std::int32_t>(ink.width); ++x)
            if (pixel(with_text, x, y) != pixel(without, x, y)) ink.pixels[y * ink.width + x] = 1;
    return ink;
}

// The rightmost column of the ink: where the text ends.
std::int32_t ink_end(const vale_render::FrameBuffer& ink) {
    const Rect box = vale_test_ui::ink_box(ink, 1);
    return box.x + box.width - 1;
}

// Whether `part`, drawn in font 0 on the row's top, shows whole somewhere in
// the ink, with no other ink between its first and last column.
bool shows_whole(const vale_render::FrameBuffer& ink, Rect row, const ui8::BitmapFonts& fonts, std::string_view part) {
    vale_render::FrameBuffer alone(ink.width, ink.height);
    ui8::draw_text(alone, fonts, 0, 8, row.y, part, 1);
    const Rect box = vale_test_ui::ink_box(alone, 1);
    if (box.width == 0) return false;
    for (std::int32_t dx = -box.x; dx + box.x + box.width <= static_cast<std::int32_t>(ink.width); ++dx) {
        bool same = true;
        for (std::int32_t y = row.y; same && y < row.y + row.height; ++y)
            for (std::int32_t x = box.x; same && x < box.x + box.width; ++x)
                same = pixel(alone, x, y) == pixel(ink, x + dx, y);
        if (same) return true;
    }
    return false;
}

Rect first_row(const ScrollList& list) { return {list.x, list.y, list.width, list.rh()}; }

}  // namespace

// A long name in the first row of each list that shows names stops at the
// row's right edge, and a census name short of its first marker; a census
// row keeps its count whole and cuts the name instead.
TEST(PdaLists, ALongNameStopsAtItsRowsEnd) {
    const std::string long_name = "WOODLAND MEADOW WILDFLOWERS OF THE NORTHERN MOUNTAINS (123)";
    struct Case {
        const char* list;
        std::uint8_t page;
        // Puts the name (or an empty text) into the first row; answers where the row lies.
        std::function<Rect(Pda&, PdaContext&, const std::string&)> fill;
        // Where the text must end, from the row's left edge.
        std::int32_t end;
        // The end of the text that must show whole; none where a name is only cut.
        const char* kept = nullptr;
    };
    const auto census = [](bool overeaten, bool starving) {
        return [=](Pda& pda, PdaContext&, const std::string& text) {
            auto& page = page_of<CensusPage>(pda);
            page.rows[0] = {{text, overeaten || starving, overeaten, starving}};
            page.lists[0].reset(1);
            return first_row(page.lists[0]);
        };
    };
    const Case cases[] = {
        {"census, no marker", page_kind::CENSUS, census(false, false), 178 - 19, "(123)"},
        {"census, overeaten", page_kind::CENSUS, census(true, false), 138, "(123)"},
        {"census, starving", page_kind::CENSUS, census(false, true), 138, "(123)"},
        {"census, both markers", page_kind::CENSUS, census(true, true), 123, "(123)"},
        {"checklist", page_kind::CHECKLIST,
         [](Pda& pda, PdaContext&, const std::string& text) {
             auto& page = page_of<ChecklistPage>(pda);
             page.rows[0] = {{text, false}};
             page.lists[0].reset(1);
             return first_row(page.lists[0]);
         },
         201 - 19},
        {"possible species", page_kind::IDENTIFY,
         [](Pda& pda, PdaContext&, const std::string& text) {
             auto& page = page_of<IdentifyPage>(pda);
             page.possible = {{text, s::FIRST_SHRUB}};
             page.list.reset(1);
             return first_row(page.list);
         },
         168 - 19},
        {"graph species", page_kind::GRAPHS,
         [](Pda& pda, PdaContext& ctx, const std::string& text) {
             auto& page = page_of<GraphsPage>(pda);
             if (!page.chooser) page.open_chooser(0, ctx);
             page.chooser->rows = {{text, s::FIRST_SHRUB}};
             page.chooser->list.reset(1);
             return first_row(page.chooser->list);
         },
         160 - 19},
        // The index shows twenty characters, which can be wider than their row.
        {"field guide index", page_kind::FIELD_GUIDE,
         [](Pda& pda, PdaContext& ctx, const std::string& text) {
             page_of<FieldGuidePage>(pda).species = {{text, s::TREE_GROWN}};
             const std::int32_t h = ctx.fonts.line_height(0);
             return Rect{189, 129 + h, 131, h + 1};
         },
         131},
    };
    PdaWorld w;
    ASSERT_GT(ui8::text_width(w.ctx.fonts, 0, first_characters(long_name, 20)), 131);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Pda pda = open_on(w, c.page);
        const Rect row = c.fill(pda, w.ctx, long_name);
        const auto ink =
            text_ink(w, pda, row, [&](bool shown) { c.fill(pda, w.ctx, shown ? long_name : std::string()); });
        const std::int32_t end = ink_end(ink);
        EXPECT_GT(end, row.x + c.end - 20);
        EXPECT_LT(end, row.x + c.end);
        if (c.kept) {
            EXPECT_TRUE(shows_whole(ink, row, w.ctx.fonts, c.kept));
        }
    }
}

TEST(PdaChecklist, IdentifiedSpeciesLead) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::CHECKLIST);
    auto& page = page_of<ChecklistPage>(pda);
    EXPECT_EQ(page.title, "Robin's Species Checklist");
    ASSERT_FALSE(page.rows[1].empty());
    EXPECT_TRUE(page.rows[1][0].identified);
    EXPECT_TRUE(page.rows[1][1].identified);
    EXPECT_FALSE(page.rows[1][2].identified);
    EXPECT_TRUE(page.rows[0][0].identified);
    EXPECT_EQ(pda.press(540, 80, w.ctx), (PdaPress{PdaPressCode::Print, "Species Checklist"}));
    // A press on the rows and a drag scroll the list; the release ends it.
    pda.press(200, 300, w.ctx);
    pda.drag(300 - 3 * page.lists[0].rh() - 1, w.ctx);
    EXPECT_EQ(page.lists[0].first, std::min<std::uint64_t>(3, page.lists[0].max_first()));
    pda.release(200, 200, w.ctx);
    EXPECT_EQ(page.lists[0].press, PRESS_NONE);
    const auto frame = w.draw(pda);
    EXPECT_TRUE(ink_in(frame, {119, 65, 402, 27}, 51));
    // Parity 1: the first row shown takes the odd fill; slots past the rows go by slot.
    const std::int32_t rh = page.lists[0].rh();
    EXPECT_EQ(pixel(frame, 110, 119), (1 + page.lists[0].first) % 2 == 1 ? 199 : 198);
    EXPECT_EQ(pixel(frame, 110, 119 + rh), (2 + page.lists[0].first) % 2 == 1 ? 199 : 198);
    EXPECT_EQ(pixel(frame, 109 + 201 - 10, 200), 198);  // the scroll column takes the fill
}

// ---- Field Guide.

TEST(PdaFieldGuide, IndexPagesAndSteps) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::FIELD_GUIDE);
    auto& guide = page_of<FieldGuidePage>(pda);
    EXPECT_EQ(guide.category, 0);
    EXPECT_TRUE(guide.index_view());
    ASSERT_GE(guide.species.size(), 2u);
    EXPECT_TRUE(std::is_sorted(guide.species.begin(), guide.species.end(),
                               [](auto& a, auto& b) { return a.name < b.name; }));
    // The birds: the last species steps on to the first.
    pda.press(164 + 53 * 4 + 5, 420, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::CATEGORY});
    EXPECT_EQ(guide.category, 4);
    const std::int32_t h = w.ctx.fonts.line_height(0);
    const std::size_t n = guide.species.size();
    const std::size_t last_row = n - n / 2 - 1;  // the last of the first column
    w.game.pointer = {200, 129 + h * static_cast<std::int32_t>(last_row + 1) + 1};
    const auto index = w.draw(pda);
    EXPECT_TRUE(ink_in(index, {189, w.game.pointer[1] - 1, 131, h + 1}, 50));
    pda.press(200, 129 + h * static_cast<std::int32_t>(n + 1 - n / 2) - 2, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::GUIDE_ROW});
    EXPECT_FALSE(guide.index_view());
    EXPECT_EQ(guide.object_type, guide.species[last_row].object_type);
    guide.select(guide.species.back().object_type, w.ctx);
    pda.press(guide.next_rect.x + 2, guide.next_rect.y + 2, w.ctx);
    EXPECT_EQ(guide.object_type, guide.species.front().object_type);
    pda.press(guide.previous_rect.x + 2, guide.previous_rect.y + 2, w.ctx);
    EXPECT_EQ(guide.object_type, guide.species.back().object_type);
    EXPECT_EQ(w.take_sounds(), (Sounds{pda_sound::GUIDE_STEP, pda_sound::GUIDE_STEP}));
    ASSERT_TRUE(guide.has_song);
    pda.press(guide.sound_rect.x + 2, guide.sound_rect.y + 2, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{SONG_SOUND_BASE + guide.object_type});
    EXPECT_EQ(pda.page_tooltip(guide.sound_rect.x + 2, guide.sound_rect.y + 2)->id, 722u);
    const auto page = w.draw(pda);
    EXPECT_TRUE(ink_in(page, {69, 79, 502, 40}, 242));
    // The silent bird has no song to play.
    guide.select(s::SILENT_BIRD, w.ctx);
    EXPECT_FALSE(guide.has_song);
    pda.press(guide.sound_rect.x + 2, guide.sound_rect.y + 2, w.ctx);
    EXPECT_TRUE(w.take_sounds().empty());
    // The tab of the category shown goes back to its index.
    pda.press(164 + 53 * 4 + 5, 420, w.ctx);
    EXPECT_TRUE(guide.index_view());
    pda.press(164 + 53 * 4 + 5, 420, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::CATEGORY});
}

// ---- Email.

TEST(PdaEmail, AnsweringAQuestionLetter) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::EMAIL);
    auto& mail = page_of<EmailPage>(pda);
    ASSERT_EQ(mail.rows.size(), 5u);
    EXPECT_EQ(mail.rows[0].date, vale_sim::calendar_text(130));
    const auto list = w.draw(pda);
    EXPECT_EQ(pixel(list, 84, 91), 197);
    EXPECT_EQ(pixel(list, 84, 91 + mail.list.rh()), 198);
    // The row under the pointer lights up, its text in the list's fill.
    w.game.pointer = {300, 92 + mail.list.rh()};
    const auto hovered = w.draw(pda);
    EXPECT_EQ(pixel(hovered, 84, 91 + mail.list.rh()), 243);
    EXPECT_TRUE(ink_in(hovered, {91, 90 + mail.list.rh(), 150, mail.list.rh()}, 197));
    pda.press(300, 92, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::MAIL_OPEN});
    ASSERT_TRUE(mail.open_mail.has_value());
    EXPECT_TRUE(mail.open_mail->question);
    ASSERT_TRUE(mail.open_mail->email.has_value());
    EXPECT_EQ(mail.open_mail->email->sender, "Visitor Bookings");
    const auto open = w.draw(pda);
    EXPECT_TRUE(ink_in(open, {99, 169, 442, 163}, 243));
    EXPECT_TRUE(ink_in(open, {246, 331, 46, 22}, 151));
    pda.press(260, 340, w.ctx);  // Yes
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::MAIL_YES});
    EXPECT_FALSE(mail.open_mail->question);
    EXPECT_TRUE(w.world().messages[0].answered);
    EXPECT_TRUE(w.world().messages[0].read);
    pda.press(230, 380, w.ctx);  // Back
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::MAIL_BACK});
    EXPECT_FALSE(mail.open_mail.has_value());
    EXPECT_TRUE(mail.rows[0].answered);
}

TEST(PdaEmail, EachColumnStopsWhereTheNextBegins) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::EMAIL);
    const auto& mail = page_of<EmailPage>(pda);
    // A promotion letter, from a sender wider than its column.
    ASSERT_EQ(mail.rows[1].kind, 26);
    const auto letter = read_email(w.ctx, 26);
    ASSERT_TRUE(letter.has_value());
    ASSERT_GT(ui8::text_width(w.ctx.fonts, 0, letter->sender), 158 - 8);
    const auto frame = w.draw(pda);
    const ScrollList& list = mail.list;
    const std::int32_t top = list.y + list.rh();
    // The subject's column holds its own text on the row's fill and nothing more.
    vale_render::FrameBuffer alone(640, 480);
    alone.fill_rect(list.x, top, 475, static_cast<std::uint32_t>(list.rh()), 198);
    ui8::draw_text(alone, w.ctx.fonts, 0, list.x + 158, top, letter->subject, 243);
    for (std::int32_t y = top; y < top + list.rh(); ++y) {
        for (std::int32_t x = list.x + 130; x < list.x + 158; ++x) ASSERT_EQ(pixel(frame, x, y), 198) << x << "," << y;
        for (std::int32_t x = list.x + 158; x < list.x + 318; ++x)
            ASSERT_EQ(pixel(frame, x, y), pixel(alone, x, y)) << x << "," << y;
    }
}

TEST(PdaEmail, SpokenLettersDeleteAndLeaving) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::EMAIL);
    auto& mail = page_of<EmailPage>(pda);
    const std::int32_t rh = mail.list.rh();
    pda.press(300, 90 + rh + 2, w.ctx);  // the award, unread, with its voice
    EXPECT_EQ(w.take_sounds(), (Sounds{pda_sound::MAIL_OPEN, pda_sound::SPOKEN_MAIL_BASE + 26}));
    EXPECT_FALSE(mail.open_mail->question);
    pda.press(380, 380, w.ctx);  // Delete
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::MAIL_DELETE});
    EXPECT_EQ(w.world().messages.size(), 4u);
    EXPECT_EQ(mail.rows.size(), 4u);
    // Kind 37 never asks.
    pda.press(300, 90 + 2 * rh + 2, w.ctx);
    EXPECT_EQ(mail.open_mail->row.kind, 37);
    EXPECT_FALSE(mail.open_mail->question);
    EXPECT_FALSE(w.world().messages[2].read);
    // Closing the computer with a letter open tells the simulation once.
    EXPECT_EQ(pda.press(10, 10, w.ctx).code, PdaPressCode::Closed);
    EXPECT_TRUE(w.world().messages[2].read);
    EXPECT_FALSE(mail.open_mail.has_value());
    const auto before = w.world().messages;
    pda.leave_page(w.ctx);
    EXPECT_EQ(w.world().messages, before);
}

TEST(PdaEmail, FingersChooseOnReleaseAndArrowsRepeat) {
    PdaWorld w;
    for (std::uint32_t id = 6; id < 36; ++id) w.world().messages.push_back({id, id, 53, true, true});
    Pda pda = open_on(w, page_kind::EMAIL);
    auto& mail = page_of<EmailPage>(pda);
    ASSERT_GT(mail.list.max_first(), 0u);
    const std::int32_t rh = mail.list.rh();
    w.game.touch = true;
    // A press selects nothing until the release; a drag of 8 pixels or more chooses nothing.
    pda.press(300, 90 + 2 * rh + 2, w.ctx);
    EXPECT_FALSE(mail.open_mail.has_value());
    pda.drag(90 + 2 * rh + 2 - 10, w.ctx);
    pda.release(300, 90 + 2 * rh + 2 - 10, w.ctx);
    EXPECT_FALSE(mail.open_mail.has_value());
    EXPECT_TRUE(w.take_sounds().empty());
    pda.press(300, 90 + 2 * rh + 2, w.ctx);
    pda.drag(90 + 2 * rh + 2 - 7, w.ctx);
    pda.release(300, 90 + 2 * rh + 2 - 7, w.ctx);
    ASSERT_TRUE(mail.open_mail.has_value());
    EXPECT_EQ(mail.open_mail->row, mail.rows[2 + mail.list.first]);
    pda.press(230, 380, w.ctx);  // Back
    // The held down arrow repeats through the computer's update.
    w.game.touch = false;
    mail.list.first = 0;
    w.game.time_ms = 1000;
    pda.press(83 + 475 - 5, 90 + 282 - 5, w.ctx);
    EXPECT_EQ(mail.list.first, 1u);
    for (w.game.time_ms = 1025; w.game.time_ms <= 1875; w.game.time_ms += 25) pda.update(w.ctx);
    EXPECT_EQ(mail.list.first, 3u);
    pda.cancel_drag();
    w.game.time_ms = 3000;
    pda.update(w.ctx);
    EXPECT_EQ(mail.list.first, 3u);
    // The wheel scrolls the inbox wherever the pointer is inside the frame, and nowhere else.
    pda.scroll(100, 450, 2, w.ctx);
    EXPECT_EQ(mail.list.first, 5u);
    pda.scroll(10, 450, 2, w.ctx);
    EXPECT_EQ(mail.list.first, 5u);
}

// ---- Population graphs.

TEST(PdaGraphs, ChoosingSlotsAndSpans) {
    PdaWorld w;
    Pda pda = open_on(w, page_kind::GRAPHS);
    auto& graphs = page_of<GraphsPage>(pda);
    EXPECT_EQ(graphs.names[2], "Species 3");
    EXPECT_EQ(graphs.scale(), (GraphScale{10, 2}));
    const auto empty = w.draw(pda);
    EXPECT_EQ(pixel(empty, 300, 300), 0);
    EXPECT_EQ(pixel(empty, 320, 200), 222);
    EXPECT_EQ(count_colour(empty, 146), 0u);
    pda.press(150, 230, w.ctx);  // slot 2
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::TAB});
    ASSERT_TRUE(graphs.chooser.has_value());
    const auto& rows = graphs.chooser->rows;
    EXPECT_EQ(rows[0], (ChooserRow{"(NONE)", std::nullopt}));
    for (const auto& r : rows)
        if (r.slot_value) {
            const auto series = w.world().graph_series(w.catalog(), *r.slot_value, 0);
            EXPECT_TRUE(std::any_of(series.begin(), series.end(), [](std::uint32_t v) { return v != 0; }))
                << "a species without history is offered: " << r.name;
        }
    const ChooserRow chosen = rows[1];
    pda.press(250, 133 + graphs.chooser->list.rh() + 2, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::GRAPH_CHOSEN});
    EXPECT_FALSE(graphs.chooser.has_value());
    EXPECT_EQ(w.world().graph_slots[2], chosen.slot_value);
    EXPECT_EQ(graphs.names[2], chosen.name);
    EXPECT_TRUE(graphs.series[2].present);
    const auto drawn = w.draw(pda);
    EXPECT_TRUE(ink_in(drawn, {270, 133, 254, 195}, 150));
    // Fifty years: the span is kept in the context.
    pda.press(450, 375, w.ctx);
    EXPECT_EQ(w.take_sounds(), Sounds{pda_sound::GRAPH_SPAN});
    EXPECT_EQ(graphs.span, 3);
    EXPECT_EQ(w.game.graph_span, 3);
    EXPECT_EQ(opened<GraphsPage>(w, page_kind::GRAPHS).span, 3);
    // "(NONE)" empties the slot again.
    pda.press(150, 230, w.ctx);
    pda.press(250, 135, w.ctx);
    EXPECT_EQ(w.world().graph_slots[2], std::nullopt);
    EXPECT_EQ(graphs.names[2], "Species 3");
    // A new month while the page is open redraws the series.
    pda.press(150, 140, w.ctx);
    pda.press(250, 133 + graphs.chooser->list.rh() + 2, w.ctx);
    w.world().histories[*w.world().graph_slots[0]].rings[3][0] = 4000;
    pda.update(w.ctx);
    EXPECT_NE(graphs.scale().top, 5000u);
    w.world().park.calendar.step += 1;
    pda.update(w.ctx);
    EXPECT_EQ(graphs.scale().top, 5000u);
    EXPECT_EQ(pda.press(520, 90, w.ctx), (PdaPress{PdaPressCode::Print, "Population Graphs"}));
}

// ---- Pictures.

TEST(PdaPictures, EveryPage) {
    PdaWorld w;
    w.world().graph_slots = {s::FIRST_MAMMAL + 1, s::FIRST_BIRD + 2, s::FIRST_SHRUB + 2, std::nullopt, s::FIRST_REPTILE + 1};
    w.world().park.budget = {9000, 1200, 3400, 500, 2100, 1600, 900};
    const std::pair<std::uint8_t, const char*> pages[] = {
        {page_kind::MENU, "menu"},           {page_kind::IDENTIFY, "identify"},
        {page_kind::CHECKLIST, "checklist"}, {page_kind::FIELD_GUIDE, "field-guide"},
        {page_kind::EMAIL, "email"},         {page_kind::BUDGET, "budget"},
        {page_kind::PARK_INFO, "park-info"}, {page_kind::CHANGE_LOCATION, "change-location"},
        {page_kind::CENSUS, "census"},       {page_kind::GRAPHS, "graphs"},
        {page_kind::NAME_THAT_SONG, "name-that-song"},
    };
    for (const auto& [kind, name] : pages) write_shot(w.draw(open_on(w, kind)), fmt::format("pda-{}.png", name));

    Pda pda = open_on(w, page_kind::FIELD_GUIDE);
    page_of<FieldGuidePage>(pda).set_category(4, w.ctx);
    page_of<FieldGuidePage>(pda).select(s::FIRST_BIRD + 3, w.ctx);
    write_shot(w.draw(pda), "pda-field-guide-bird.png");
    pda = open_on(w, page_kind::EMAIL);
    pda.press(300, 92, w.ctx);
    write_shot(w.draw(pda), "pda-email-open.png");
    pda = open_on(w, page_kind::NAME_THAT_SONG);
    pda.press(300, 350, w.ctx);
    pda.press(300, 150, w.ctx);
    pda.press(card_layouts(0)[1].hint.x + 2, card_layouts(0)[1].hint.y + 2, w.ctx);
    write_shot(w.draw(pda), "pda-name-that-song-turn.png");
    pda = open_on(w, page_kind::GRAPHS);
    pda.press(150, 190, w.ctx);
    w.game.pointer = {260, 160};
    write_shot(w.draw(pda), "pda-graphs-chooser.png");
    w.game.identify_category = 4;
    pda = open_on(w, page_kind::IDENTIFY);
    pda.press(150, 300, w.ctx);
    pda.release(150, 300, w.ctx);
    write_shot(w.draw(pda), "pda-identify-birds.png");
    pda.press(420, 85, w.ctx);
    write_shot(w.draw(pda), "pda-identify-result.png");
    pda = open_on(w, page_kind::CHANGE_LOCATION);
    pda.press(500, 370, w.ctx);
    write_shot(w.draw(pda), "pda-change-location-confirm.png");
    w.game.logical_size = {800, 600};
    vale_render::FrameBuffer big(800, 600);
    big.fill_rect(0, 0, 800, 600, 23);
    draw_pda_page(big, open_on(w, page_kind::MENU), w.ctx);
    write_shot(big, "pda-menu-800x600.png");
}

// The census of a crowded park whose widest names lead both lists with
// four-figure counts: once without markers, once with both markers on the
// widest of each list, the next starving and the third overeaten.
TEST(PdaPictures, TheCensusOfTheWidestNames) {
    for (const bool marked : {false, true}) {
        PdaWorld w;
        std::array<std::vector<std::pair<std::int32_t, ObjectType>>, 2> widest;
        for (const auto& e : collect_species_entries(w.ctx)) {
            if (!e.available || e.category == CATEGORY_PEOPLE || e.category > 6) continue;
            widest[e.category <= 2 ? 0 : 1].emplace_back(ui8::text_width(w.ctx.fonts, 0, e.name), e.object_type);
        }
        const auto mark = [&](ObjectType t, bool overeaten, bool starving) {
            vale_sim::Tally tally;
            tally.smoothed = {0, 0, 0, overeaten ? 500.0f : 0.0f, starving ? 500.0f : 0.0f, 1000};
            w.world().tallies[t] = tally;
            vale_sim::ParkTestAccess::set_population(w.world().park, t, 1);
        };
        for (auto& side : widest) {
            std::ranges::sort(side, std::greater{});
            ASSERT_GE(side.size(), 6u);
            for (std::uint32_t k = 0; k < 6; ++k) w.world().histories[side[k].second].rings[0][0] = 4870 - 650 * k;
            if (!marked) continue;
            mark(side[0].second, true, true);
            mark(side[1].second, false, true);
            mark(side[2].second, true, false);
        }
        Pda pda = open_on(w, page_kind::CENSUS);
        const auto& rows = page_of<CensusPage>(pda).rows;
        ASSERT_EQ(rows[1][0].text.rfind(w.name(widest[1][0].second), 0), 0u);
        EXPECT_EQ(rows[0][0].starving, marked);
        write_shot(w.draw(pda), marked ? "pda-census-widest-names-marked.png" : "pda-census-widest-names.png");
    }
}
