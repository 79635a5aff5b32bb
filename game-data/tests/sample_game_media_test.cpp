// The sample game's texts, sounds, pictures and saved park: every resource the
// game asks for by id is there and reads with its reader.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game_data/store.hpp"
#include "vale_base/fs.hpp"
#include "vale_formats/bmp.hpp"
#include "vale_formats/dwd.hpp"
#include "vale_formats/game_dir.hpp"
#include "vale_formats/id_tree.hpp"
#include "vale_formats/ini.hpp"
#include "vale_formats/legacy_park.hpp"
#include "vale_formats/text_resources.hpp"
#include "vale_test/sample_game.hpp"
#include "vale_test/sample_game_store.hpp"
#include "vale_test/temp_dir.hpp"

using namespace game_data;
using vale_formats::ObjectCategory;
using vale_formats::ResourceType;
namespace sample = vale_test::sample;

namespace {

using Ids = std::vector<std::uint32_t>;

// Both ends of a span are included: {1400, 1402} gives three ids and {2500, 2500} one. Order and
// repeats are kept as written. A span must end below the largest 32-bit value, because no id could
// then exceed its end.
Ids ranges(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> spans) {
    Ids out;
    for (auto [first, last] : spans)
        for (std::uint32_t id = first; id <= last; ++id) out.push_back(id);
    return out;
}

// The lines the advisor may choose for an appearance.
const Ids ADVICE_LINES = ranges({{1400, 1402}, {1404, 1406}, {2000, 2004}, {2100, 2111}, {2114, 2116}, {2400, 2402},
                                 {2404, 2408}, {2500, 2500}, {2605, 2607}, {2700, 2702}, {2704, 2705}, {5000, 5004},
                                 {7000, 7005}, {8000, 8014}, {8016, 8034}});

// The order matters: a position here is the category number the tests use, both for the
// identification tree at 14000 + c and in calls such as species(3) for mammals and species(4) for
// birds.
constexpr ObjectCategory PDA_CATEGORIES[] = {ObjectCategory::Tree,   ObjectCategory::Shrub, ObjectCategory::Flower,
                                             ObjectCategory::Mammal, ObjectCategory::Bird,  ObjectCategory::Reptile};

// The tests share one sample game, its store and its directory, and only read from them.
class SampleGameMedia : public testing::Test {
protected:
    const GameData& store() const { return *vale_test::shared_sample_game().store; }
    const std::filesystem::path& dir() const { return vale_test::shared_sample_game().dir; }

    // The kinds of a PDA category that can be bought: those with a card.
    std::set<std::uint32_t> species(unsigned pda_category) const {
        // A set, so that a test can compare it directly with the species it has collected
        // elsewhere. The card is looked up without being decoded.
        std::set<std::uint32_t> out;
        for (const auto& r : store().objects.records)
            if (r.category == PDA_CATEGORIES[pda_category] && store().has_sprite(sample::CARD_BASE + r.id))
                out.insert(r.id);
        return out;
    }

    // A file that is absent or cannot be read comes back as no bytes and is not reported here;
    // callers pass the result straight to a reader and check what that returns.
    std::vector<std::uint8_t> file(std::string_view relative) const {
        auto path = vale_formats::resolve_nocase(dir(), relative);
        if (!path) return {};
        auto bytes = vale_base::fs::read_file(*path);
        return bytes ? *bytes : std::vector<std::uint8_t>{};
    }

};


}  // namespace

TEST_F(SampleGameMedia, FilesAreTheSameEveryTime) {
    // Builds the game twice and compares the bytes. As both results must be equal, the paths are
    // then taken from the first alone.
    const auto a = vale_test::build_sample_game(), b = vale_test::build_sample_game();
    EXPECT_EQ(a.archives, b.archives);
    EXPECT_EQ(a.files, b.files);
    std::set<std::string> paths;
    for (const auto& [path, bytes] : a.files) paths.insert(path);
    std::set<std::string> expected{std::string(sample::INI_FILE), std::string(sample::CERTIFICATE_FILE),
                                   std::string(sample::MUSIC_FILE), std::string(sample::LEGACY_PARK_FILE)};
    // The start-up videos and the advisor's clips lie in the video folder.
    for (const char* video : {"INTRO", "BOSS", "WAVESI01", "WAVBOT1", "MALHEAD", "HEDAPS01", "BHEAVE01", "JUMPDIS1",
                              "JIN", "JOUT", "MALBOD", "PICTEE", "CATFLY01"})
        expected.insert(std::string(sample::VIDEO_DIR) + "/" + video + ".SMK");
    // The sets must match exactly, so an extra file fails the test just as a missing one does; a
    // new sample file has to be added to the list above.
    EXPECT_EQ(paths, expected);
}

TEST_F(SampleGameMedia, IdentificationTreesLeadToEverySpeciesOfTheirCategory) {
    // The trees of the six categories are the CallText resources 14000 to 14005, in the order of
    // PDA_CATEGORIES.
    for (unsigned c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const auto bytes = store().resource(ResourceType::CallText, 14000 + c);
        ASSERT_TRUE(bytes.has_value());
        const auto tree = vale_formats::IdentifierTree::parse_bytes(*bytes);
        ASSERT_TRUE(tree.has_value()) << tree.error().message();
        std::set<std::uint32_t> leaves;
        for (const auto& node : tree->nodes) {
            // A mark numbered g leads back to the node of the first g - 1 answers.
            for (const auto& part : node.statement)
                if (const auto* mark = part.get<vale_formats::StatementPart::Mark>()) {
                    // For a node whose path has length 2, mark 1 leads to the root and mark 2 to
                    // the node after the first answer; 3 would be the node itself. The root has an
                    // empty path, so no mark can pass there.
                    EXPECT_GE(mark->number, 1u) << node.path;
                    EXPECT_LE(mark->number, node.path.size()) << node.path;
                }
            if (const auto* leaf = node.body.get<vale_formats::NodeBody::Species>()) {
                // The insertion fails when another leaf of the same tree already leads to this
                // species, so each species has a single way to it.
                EXPECT_TRUE(leaves.insert(leaf->object_type).second) << leaf->name;
                const auto* record = store().objects.get(leaf->object_type);
                ASSERT_NE(record, nullptr) << leaf->object_type;
                EXPECT_EQ(leaf->name, record->name);
            } else {
                // A node that is no species is taken to be a question, and each of its answers
                // needs a picture.
                for (const auto& answer : node.body.get<vale_formats::NodeBody::Question>()->answers)
                    EXPECT_TRUE(store().has_sprite(answer.picture)) << node.path << " " << answer.text;
            }
        }
        // Equality checks both directions: every species with a card can be reached, and no leaf
        // leads to one without a card or from another category.
        EXPECT_EQ(leaves, species(c));
    }
}

TEST_F(SampleGameMedia, FieldGuidePagesSongsAndHints) {
    for (unsigned c = 0; c < 6; ++c)
        for (std::uint32_t t : species(c)) {
            // The type id is added to a base for each kind of resource: pages start at 13000, call
            // hints at 15000 and calls at 21000. The name on the page must equal the one in the
            // object table.
            const auto page_bytes = store().resource(ResourceType::Encyclopedia, 13000 + t);
            ASSERT_TRUE(page_bytes.has_value()) << t;
            const auto page = vale_formats::EncyclopediaPage::parse_bytes(*page_bytes);
            ASSERT_TRUE(page.has_value()) << t << ": " << page.error().message();
            EXPECT_EQ(page->name, store().objects.get(t)->name);
        }
    for (std::uint32_t bird : species(4)) {
        const auto hint_bytes = store().resource(ResourceType::CallText, 15000 + bird);
        ASSERT_TRUE(hint_bytes.has_value()) << bird;
        const auto hint = vale_formats::CallText::parse_bytes(*hint_bytes);
        EXPECT_TRUE(hint.has_value()) << bird << ": " << hint.error().message();
        // Checked both ways: every bird with a card has a call except SILENT_BIRD, which must not
        // have one.
        EXPECT_EQ(store().sound(21000 + bird).has_value(), bird != sample::SILENT_BIRD) << bird;
    }
    for (std::uint32_t mammal : species(3)) EXPECT_TRUE(store().sound(21000 + mammal).has_value()) << mammal;

    // The credits share the CallText kind with the trees and hints, but sit at id 0 and need a
    // reader of their own.
    const auto credits = store().resource(ResourceType::CallText, 0);
    ASSERT_TRUE(credits.has_value());
    const auto parsed = vale_formats::Credits::parse_bytes(*credits);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_GT(parsed->lines.size(), 3u);
}

TEST_F(SampleGameMedia, EveryLetterTheParkCanSendReads) {
    // Sent by the mail topics, paid as awards, or carrying a grant.
    const Ids kinds = ranges({{0, 8}, {16, 33}, {36, 59}, {61, 63}, {65, 102}});
    // The letters that must be marked as questions. The comparison below works both ways, so a
    // letter outside this set fails if it is marked as one. Each number here also has to be in
    // kinds, or it would never be looked at.
    const std::set<std::uint32_t> questions = {0, 1, 2, 3, 4, 5, 6, 7, 8, 36, 38, 39, 41, 42, 44, 63, 72};
    for (std::uint32_t kind : kinds) {
        const auto bytes = store().resource(ResourceType::Email, 16000 + kind);
        ASSERT_TRUE(bytes.has_value()) << kind;
        const auto mail = vale_formats::Email::parse_bytes(*bytes);
        ASSERT_TRUE(mail.has_value()) << kind << ": " << mail.error().message();
        EXPECT_EQ(mail->question, questions.count(kind) == 1) << kind;
    }
}

TEST_F(SampleGameMedia, AdvisorLinesHaveScriptsAndVoices) {
    for (std::uint32_t line : ADVICE_LINES) {
        // A line has its mouth and gesture scripts under the same id in two resource kinds, and
        // each is parsed by the rules of its own kind.
        for (auto [type, kind] : {std::pair{ResourceType::MalloMouth, vale_formats::ScriptKind::Mouth},
                                  std::pair{ResourceType::MalloGesture, vale_formats::ScriptKind::Gesture}}) {
            const auto bytes = store().resource(type, line);
            ASSERT_TRUE(bytes.has_value()) << line;
            std::string text(bytes->begin(), bytes->end());
            // Only the first line of the resource is the script. Without a line break
            // find_first_of gives npos, and substr then keeps the whole text.
            text = text.substr(0, text.find_first_of("\r\n"));
            const auto script = vale_formats::MalloScript::parse(text, kind);
            ASSERT_TRUE(script.has_value()) << line << ": " << script.error().message();
            EXPECT_FALSE(script->steps.empty()) << line;
        }
    }

    // Starts from a copy of the advice lines; the ids added below are checked for a voice only,
    // not for scripts.
    Ids voices = ADVICE_LINES;
    // Peek calls, greetings, exit calls, farewells, the snack and the fillers;
    // the microphone's reports.
    for (std::uint32_t id : ranges({{1000, 1004}, {1100, 1103}, {1800, 1802}, {2200, 2203}, {2703, 2703},
                                    {6000, 6013}, {2900, 2905}, {2909, 2916}, {3000, 3007}, {3009, 3037}}))
        voices.push_back(id);
    // Each species with a card also has a spoken line, at 28000 plus its type id.
    for (unsigned c = 0; c < 6; ++c)
        for (std::uint32_t t : species(c)) voices.push_back(28000 + t);
    for (std::uint32_t id : voices) EXPECT_TRUE(store().voice(id).has_value()) << id;
}

// Some ids here, such as 1000 to 1004, are also voice ids in the test above. They do not clash,
// because the resource kind is part of the index key.
TEST_F(SampleGameMedia, SoundsTheGameAsksFor) {
    // The fire loop, the alarms, the interface and game effects, the offer of
    // rabbits and the visitors' four voices of remarks.
    for (std::uint32_t id : ranges({{2005, 2005}, {4000, 4003}, {20001, 20085}, {21111, 21111}, {1000, 1035},
                                    {1100, 1115}, {1200, 1212}, {1300, 1308}}))
        EXPECT_TRUE(store().sound(id).has_value()) << id;
}

// Walks the index instead of a list of ids, so a sound added to the sample is covered without a
// change here.
TEST_F(SampleGameMedia, EverySoundReadsAndNoTwoAreAlike) {
    std::size_t count = 0;
    for (ResourceType kind : {ResourceType::Sound, ResourceType::MalloVoice}) {
        // Starts empty for each kind, so a sound and a voice may hold the same bytes, but two
        // sounds may not.
        std::set<std::vector<std::uint8_t>> seen;
        for (const auto& [key, entry] : store().index) {
            if (key.first != static_cast<std::uint32_t>(kind)) continue;
            for (std::uint32_t id = key.second; id < key.second + entry.count; ++id) {
                const auto bytes = store().resource(kind, id);
                // Empty slots count in a group's size but have no bytes, so they are passed over
                // and not counted.
                if (!bytes) continue;
                const auto dwd = vale_formats::DwdSound::parse(*bytes);
                ASSERT_TRUE(dwd.has_value()) << id << ": " << dwd.error().message();
                EXPECT_EQ(dwd->channels, 1) << id;
                EXPECT_GT(dwd->rate, 0) << id;
                // Short, so that waiting for a voice in a test costs little.
                const auto ms = std::uint64_t{dwd->frames} * 1000 / dwd->rate;
                // The length is rounded down to whole milliseconds: at a rate of 22050, 1102
                // frames give 49 and fail, while 1103 give 50 and pass.
                EXPECT_GE(ms, 50u) << id;
                EXPECT_LE(ms, 500u) << id;
                EXPECT_TRUE(seen.emplace(bytes->begin(), bytes->end()).second) << id << " sounds like another";
                ++count;
            }
        }
    }
    // Keeps the test from passing when the loops found little or nothing to read.
    EXPECT_GT(count, 400u);
}

TEST_F(SampleGameMedia, FilesBesideTheArchivesRead) {
    auto ini = vale_formats::Ini::load(*vale_formats::resolve_nocase(dir(), "verdale.ini"));
    ASSERT_TRUE(ini.has_value()) << ini.error().message();
    // The picture below is looked up under VIDEO_DIR, so this must be the folder the ini file
    // names.
    ASSERT_EQ(ini->smacker_path(), sample::VIDEO_DIR);
    EXPECT_EQ(ini->get("tutorial", "PATH"), sample::TUTORIAL_PATH);

    // Where the certificate export looks for its picture.
    const auto picture = file(std::string(sample::VIDEO_DIR) + "\\verdale.smk");
    // Despite its ending, the file is read as a bitmap and not as a video.
    const auto bmp = vale_formats::BmpImage::parse(picture);
    ASSERT_TRUE(bmp.has_value()) << bmp.error().message();
    EXPECT_EQ(bmp->width, 480u);
    EXPECT_EQ(bmp->height, 320u);
    EXPECT_GE(bmp->palette_len, 8);

    const auto music_bytes = file("backgnd.dwd");
    const auto music = vale_formats::DwdSound::parse(music_bytes);
    ASSERT_TRUE(music.has_value()) << music.error().message();
    // The music is stereo, unlike the sounds in the archives, which must have one channel.
    EXPECT_EQ(music->channels, 2);
    EXPECT_EQ(music->bits, 16);
    EXPECT_GT(music->frames, 0u);
}

// What the import of the earlier edition's parks will refuse: things off the
// map or on ground their kind cannot stand on, overlapping footprints, kinds the
// sample lacks, letters without a text, graph slots of species not kept.
TEST_F(SampleGameMedia, LegacyParkFitsTheSample) {
    const auto parsed = vale_formats::LegacyPark::parse(file(sample::LEGACY_PARK_FILE));
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    const auto& park = *parsed;
    // Both sizes are asserted, not just expected, because the terrain index and the bounds below
    // are written for 128 by 128.
    ASSERT_EQ(park.map.width, 128);
    ASSERT_EQ(park.map.height, 128);
    EXPECT_LE(park.map.climate, 8);
    EXPECT_GE(park.map.vegetation_code, 1);
    EXPECT_LE(park.map.vegetation_code, 3);
    EXPECT_LE(park.stat[43], 4);  // ranger class

    // Cells are stored row by row, so (3, 2) is entry 2 * 128 + 3 = 259. Only the low three bits
    // are kept, the ones compared with a record's terrain mask.
    auto terrain_bit = [&](unsigned x, unsigned y) { return park.map.terrain.at(y * 128 + x) & 7; };
    std::map<std::pair<unsigned, unsigned>, std::uint32_t> cells;
    std::set<ObjectCategory> kinds_of_things;
    for (const auto& thing : park.individuals) {
        const std::uint32_t type = thing.object_type();
        const auto* record = store().objects.get(type);
        ASSERT_NE(record, nullptr) << type;
        // The position is asserted before the terrain is read, since an x of 128 or more would
        // otherwise pick a cell of a later row.
        ASSERT_LT(thing.x(), 128) << type;
        ASSERT_LT(thing.y(), 128) << type;
        // One shared bit is enough for the thing to stand there.
        EXPECT_NE(record->terrain_mask & terrain_bit(thing.x(), thing.y()), 0)
            << record->name << " at " << thing.x() << "," << thing.y();
        kinds_of_things.insert(record->category);
        // This relies on the order of the enumeration: categories from Mammal on are checked for
        // health and then left, so they claim no cells and may stand on one that is taken.
        if (record->category >= ObjectCategory::Mammal) {
            EXPECT_LE(thing.health(), record->max_health) << record->name;
            continue;
        }
        const auto* people = record->body.get<vale_formats::ObjectBody::People>();
        // The first of the people bytes is the side of a square footprint, with 0 raised to 1;
        // things without a people body cover one cell.
        const unsigned side = people ? std::max<unsigned>(people->people_bytes[0], 1) : 1;
        for (unsigned r = 0; r < side; ++r)
            for (unsigned c = 0; c < side; ++c) {
                // The footprint runs right and towards lower y from the thing's own cell: a side
                // of 2 at (10, 20) covers (10, 20), (11, 20), (10, 19) and (11, 19). This check
                // comes first so that the subtraction below cannot drop under zero.
                ASSERT_GE(thing.y(), r) << record->name;
                const std::pair cell{thing.x() + c, thing.y() - r};
                ASSERT_LT(cell.first, 128u) << record->name;
                // emplace refuses a cell that is already claimed, and the message then shows the
                // type that claimed it first.
                EXPECT_TRUE(cells.emplace(cell, type).second)
                    << record->name << " covers " << cell.first << "," << cell.second << " of " << cells[cell];
            }
    }
    // The sample park must contain things of seven different categories, so that the checks above
    // have something of each to work on.
    EXPECT_EQ(kinds_of_things.size(), 7u);

    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(park.visitors.empty());
    for (const auto& visitor : park.visitors) {
        EXPECT_EQ(visitor.object_type(), 0);
        EXPECT_LT(visitor.colour_set(), 108u);
        // Stricter than the mask test above: the low three bits must be exactly 1.
        EXPECT_EQ(terrain_bit(visitor.x(), visitor.y()), 1);
    }

    // Collected in full before the graph slots are checked against it.
    std::set<std::uint32_t> kept;
    for (const auto& s : park.species) {
        EXPECT_NE(store().objects.get(s.type_id), nullptr) << s.type_id;
        kept.insert(s.type_id);
    }
    for (std::uint32_t slot : park.graf)
        if (slot != 0) {
            // A slot of 0 names no species and is skipped; any other must be among the species the
            // park keeps.
            EXPECT_TRUE(kept.count(slot)) << slot;
        }

    std::size_t deleted = 0;
    for (const auto& mail : park.mails) {
        deleted += mail.deleted_flag != 0;
        EXPECT_TRUE(store().resource(ResourceType::Email, mail.mail_id).has_value()) << mail.mail_id;
    }
    // Exactly one letter is marked as deleted, and it must still have its text like the rest.
    EXPECT_EQ(deleted, 1u);
}
