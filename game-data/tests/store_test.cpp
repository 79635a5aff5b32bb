/*
 * Exercises GameData, the store that joins four archives into one index of resources. Writers fill
 * archives in memory, archives() parses them into an array where a later position takes
 * precedence, and build() passes that to from_archives, which reads the palette, object table and
 * animations at once and leaves sprites until they are requested. The StoreDir tests mostly write
 * such archives under DATA/ in a temporary directory and go through load and open, which add file
 * lookup, directory errors and the executable's cursors. Tests normally start from main_archive(),
 * since a store cannot be built without its palette and object table.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game_data/store.hpp"
#include "vale_base/error.hpp"
#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_test/animation_writer.hpp"
#include "vale_test/archive_writer.hpp"
#include "vale_test/object_table_writer.hpp"
#include "vale_test/pe_writer.hpp"
#include "vale_test/sprite_writer.hpp"
#include "vale_test/temp_dir.hpp"

using namespace game_data;
using vale_formats::ObjectCategory;
using vale_test::ArchiveWriter;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A palette whose colours all differ from the fixed ones.
Bytes file_palette() {
    std::array<std::uint8_t, vale_formats::PALETTE_BYTES> rgb{};
    // Values run from 7 to 206 and then start over: byte 199 is 206 and byte 200 is 7 again. No
    // byte is 0 or 255.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(7 + i % 200);
    return vale_test::write_palette(rgb);
}

// The smallest table the tests need, a single tree with id 1. It comes as a list of entries
// because the table fills a whole archive group.
std::vector<Bytes> one_object() {
    return vale_test::write_object_table_entries({vale_test::object_record(1, ObjectCategory::Tree, "Oak")});
}

// A definition with nothing set but its base id, which then serves as a mark: a test reads it back
// to tell which definition a lookup found.
Bytes animation(std::uint32_t base_id) {
    vale_formats::AnimationDef def;
    def.base_id = base_id;
    return vale_test::write_animation_def(def);
}

// Encodes the picture that sample_sprite returns for the same size, so a test can compare the
// decoded sprite with that picture directly.
Bytes sprite_bytes(std::uint16_t w, std::uint16_t h) { return vale_test::encode_sprite(vale_test::sample_sprite(w, h)); }

// A sprite entry that has bytes, and so counts as present, but fails to parse. This differs from
// an empty entry, which is absent from the start.
Bytes corrupt_sprite() {
    Bytes b = sprite_bytes(4, 4);
    b[0] ^= 1;  // size field no longer matches
    return b;
}

// The main archive with its palette and object table, ready for more groups.
ArchiveWriter main_archive() {
    ArchiveWriter w;
    // Both places are fixed: the palette is looked up at id 0 of archive 0 and the object table as
    // group 1. BuildErrorsNameWhatFailed shows that a palette at id 1 or in archive 1 is not
    // accepted.
    w.group(ResourceType::Palette, 0, {file_palette()});
    w.group(ResourceType::ObjectTable, 1, one_object());
    return w;
}

Archive parse(const ArchiveWriter& w) { return Archive::parse(w.bytes()).value(); }

// Archives left out become empty ones that still parse, because the store takes the full set of
// four. The position in the array is the archive number that locate reports.
std::array<Archive, ARCHIVE_COUNT> archives(const ArchiveWriter& a0, const ArchiveWriter& a1 = {},
                                            const ArchiveWriter& a2 = {}, const ArchiveWriter& a3 = {}) {
    return {parse(a0), parse(a1), parse(a2), parse(a3)};
}

// Returns null after recording a failure, since a gtest ASSERT cannot be used in a function that
// returns a value. Callers must therefore check the result with ASSERT_TRUE before using it.
SharedGameData build(const ArchiveWriter& a0, const ArchiveWriter& a1 = {}, const ArchiveWriter& a2 = {},
                     const ArchiveWriter& a3 = {}) {
    auto store = GameData::from_archives(archives(a0, a1, a2, a3));
    EXPECT_TRUE(store.has_value()) << store.error().message();
    return store ? *store : nullptr;
}

// Gives absence a visible text of its own, so a missing resource and one with no bytes do not look
// alike in a comparison.
std::string text(std::optional<std::span<const std::uint8_t>> bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

Bytes b(std::string_view s) { return Bytes(s.begin(), s.end()); }

}  // namespace

// A lookup takes the group of that kind with the highest first id not above the wanted one, and
// then either finds the id inside that group or gives up. It does not fall back to an earlier
// group, even one long enough to reach the id.
TEST(Store, LocateTakesOnlyTheNearestGroupBelow) {
    ArchiveWriter a0 = main_archive();
    a0.group(ResourceType::Sprite, 100, std::vector<Bytes>(50, b("x")));
    ArchiveWriter a2;
    // This group covers 120 to 129 and lies inside the first one, which covers 100 to 149.
    a2.group(ResourceType::Sprite, 120, std::vector<Bytes>(10, b("y")));
    a2.group(ResourceType::Sound, 0, {b("s")});
    auto store = build(a0, {}, a2);
    ASSERT_TRUE(store);

    struct Case {
        ResourceType kind;
        std::uint32_t id;
        std::optional<Location> at;
    };
    // A location is the archive, the group's first id and the entry within the group. Id 125 is
    // entry 125 − 120 = 5 of archive 2. Id 135 would be entry 15 of a group of 10, so it is not
    // found, though the group at 100 has an entry 35.
    const Case cases[] = {
        {ResourceType::Sprite, 125, Location{2, 120, 5}},
        {ResourceType::Sprite, 135, std::nullopt},  // past the nearest group, though inside the longer one
        {ResourceType::Sprite, 110, Location{0, 100, 10}},
        {ResourceType::Sprite, 100, Location{0, 100, 0}},
        {ResourceType::Sprite, 99, std::nullopt},
        {ResourceType::Sprite, 129, Location{2, 120, 9}},
        {ResourceType::Sound, 0, Location{2, 0, 0}},
        {ResourceType::Sound, 1, std::nullopt},
        {ResourceType::Animation, 100, std::nullopt},  // the nearest key below is of another kind
        {ResourceType::MalloVoice, 0xFFFFFFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->locate(c.kind, c.id), c.at) << vale_formats::to_string(c.kind) << " " << c.id;
    }
    // The key is the kind as a number, 0 for sprites, with the group's first id. The value is the
    // archive and the number of entries.
    EXPECT_EQ(store->index.at({0, 120}), (IndexEntry{2, 10}));
}

// Groups with the same kind and first id are not merged entry by entry. The last archive that has
// the group supplies all of it, including its empty slots and its shorter length.
TEST(Store, LaterArchiveReplacesAGroupWhole) {
    ArchiveWriter a0 = main_archive();
    a0.group(ResourceType::Sound, 10, {b("old10"), b("old11"), b("old12")});
    a0.group(ResourceType::MalloVoice, 5, {b("voice5")});
    ArchiveWriter a1;
    a1.group(ResourceType::Sound, 10, {b("mid10")});
    ArchiveWriter a2;
    // Wins over archives 0 and 1 with an empty first slot and two entries instead of three, so any
    // fallback to older entries would show at ids 10 and 12.
    a2.group(ResourceType::Sound, 10, {Bytes{}, b("new11")});
    ArchiveWriter a3;
    a3.group(ResourceType::Email, 16000, {b("mail")});
    auto store = build(a0, a1, a2, a3);
    ASSERT_TRUE(store);

    EXPECT_EQ(text(store->sound(10)), "<none>");  // archive 2's empty slot, not archive 0's entry
    EXPECT_EQ(text(store->sound(11)), "new11");
    EXPECT_EQ(text(store->sound(12)), "<none>");  // archive 2's group is shorter
    EXPECT_EQ(text(store->voice(5)), "voice5");
    // Id 5 exists as a voice, which must not answer a request for a sound.
    EXPECT_EQ(text(store->sound(5)), "<none>");
    EXPECT_EQ(text(store->resource(ResourceType::Email, 16000)), "mail");
    EXPECT_EQ(text(store->resource(ResourceType::MalloVoice, 16000)), "<none>");
    // Resources are views into the archive, not copies.
    auto mail = store->resource(ResourceType::Email, 16000);
    const auto& data = store->archives[3].data;
    // The view has to start within the archive's own bytes. It is therefore valid only as long as
    // the store that holds the archive.
    EXPECT_TRUE(mail->data() >= data.data() && mail->data() < data.data() + data.size());
}

// Entries 10 to 245 come from the file. The ten at each end are fixed colours that replace
// whatever the file has there.
TEST(Store, PaletteKeepsTheMiddleAndFixesTheEnds) {
    auto store = build(main_archive());
    ASSERT_TRUE(store);
    // Widened to int so that a failed comparison prints numbers rather than characters.
    auto colour = [&](std::size_t i) {
        return std::array<int, 3>{store->palette.rgb[3 * i], store->palette.rgb[3 * i + 1],
                                  store->palette.rgb[3 * i + 2]};
    };
    // Red-green-blue byte 3i+k of the written palette is 7 + (3i+k) % 200.
    auto file_colour = [](std::size_t i) {
        // Entry 10 starts at byte 30 and gives 37, 38, 39. Entry 245 starts at byte 735, and 735 %
        // 200 = 135, so it gives 142, 143, 144.
        auto v = [&](std::size_t k) { return static_cast<int>(7 + (3 * i + k) % 200); };
        return std::array<int, 3>{v(0), v(1), v(2)};
    };
    EXPECT_EQ(colour(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(colour(1), (std::array<int, 3>{128, 0, 0}));
    EXPECT_EQ(colour(7), (std::array<int, 3>{192, 192, 192}));
    EXPECT_EQ(colour(9), (std::array<int, 3>{166, 202, 240}));
    // Entries 10 and 245 are the first and last kept from the file. Together with the fixed 9 and
    // 246 beside them they pin both borders.
    EXPECT_EQ(colour(10), file_colour(10));
    EXPECT_EQ(colour(245), file_colour(245));
    EXPECT_EQ(colour(246), (std::array<int, 3>{255, 251, 240}));
    EXPECT_EQ(colour(248), (std::array<int, 3>{128, 128, 128}));
    EXPECT_EQ(colour(253), (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ(colour(255), (std::array<int, 3>{255, 255, 255}));
}

TEST(Store, BuildErrorsNameWhatFailed) {
    // Builds an archive from the listed groups alone, so a case can leave out or spoil one part.
    // Each kind gets a fixed first id; animations start at 30150, which makes the second one 30151
    // in the expected message.
    auto with = [](std::vector<std::pair<ResourceType, std::vector<Bytes>>> groups) {
        ArchiveWriter w;
        for (auto& [kind, entries] : groups)
            w.group(kind, kind == ResourceType::ObjectTable ? 1 : (kind == ResourceType::Animation ? 30150 : 0),
                    entries);
        return w;
    };
    const auto palette = std::pair{ResourceType::Palette, std::vector<Bytes>{file_palette()}};
    const auto table = std::pair{ResourceType::ObjectTable, one_object()};
    ArchiveWriter palette_elsewhere;
    palette_elsewhere.group(ResourceType::Palette, 0, {file_palette()});
    ArchiveWriter shifted_palette = with({table});
    shifted_palette.group(ResourceType::Palette, 1, {file_palette()});

    struct Case {
        const char* name;
        ArchiveWriter a0;
        ArchiveWriter a1;
        std::string message;
        std::vector<std::string> causes;
    };
    const std::string no_palette = "master palette (VERDALE.VDT type 4 ID 0)";
    // The message already includes the text of the error beneath it, and causes lists that error
    // again as a separate link. A palette that is simply not there has no cause, because nothing
    // was parsed. In the last case the first animation is good, which shows that the message names
    // the failing entry and not the group.
    Case cases[] = {
        {"no palette", with({table}), {}, no_palette, {}},
        {"palette only in archive 1", with({table}), palette_elsewhere, no_palette, {}},
        {"palette under another id", shifted_palette, {}, no_palette, {}},
        {"palette slot empty", with({{ResourceType::Palette, {Bytes{}}}, table}), {}, no_palette, {}},
        {"palette size",
         with({{ResourceType::Palette, {Bytes(769, 0)}}, table}),
         {},
         "master palette: palette: 769 bytes, expected 768",
         {"palette: 769 bytes, expected 768"}},
        {"no object table",
         with({palette}),
         {},
         "object table: object table: no type 3 group 1 in the archive",
         {"object table: no type 3 group 1 in the archive"}},
        {"bad animation",
         with({palette, table, {ResourceType::Animation, {animation(1), b("; nothing\r\n")}}}),
         {},
         "animation definition 30151: animation definition: no content",
         {"animation definition: no content"}},
    };
    for (auto& c : cases) {
        auto store = GameData::from_archives(archives(c.a0, c.a1));
        ASSERT_FALSE(store.has_value()) << c.name;
        EXPECT_EQ(store.error().message(), c.message) << c.name;
        // The conversion to the general error type must keep the message and turn the nested error
        // into its chain of causes.
        vale_base::Error e = vale_base::to_error(store.error());
        EXPECT_EQ(e.message(), c.message) << c.name;
        EXPECT_EQ(e.cause_messages(), c.causes) << c.name;
    }
}

// The animation of a kind has id 30000 + 50 × kind, so kind 2 is looked up at 30100 and kind 3 at
// 30150. Definitions are parsed while the store is built, whether or not their id belongs to a
// kind.
TEST(Store, AnimationsAreParsedAtStartAndFoundByKind) {
    ArchiveWriter a0 = main_archive();
    // 30001 is no kind's id but is parsed all the same; 30100 is an empty slot.
    a0.group(ResourceType::Animation, 30000, {animation(10000), animation(10001)});
    a0.group(ResourceType::Animation, 30100, {Bytes{}});
    ArchiveWriter a3;
    a3.group(ResourceType::Animation, 30150, {animation(10003)});
    auto store = build(a0, {}, {}, a3);
    ASSERT_TRUE(store);

    // Two from archive 0 and one from archive 3. The empty slot at 30100 is neither an error nor
    // an entry.
    EXPECT_EQ(store->animations.size(), 3u);
    EXPECT_EQ(store->animations.at(30001).base_id, 10001u);
    ASSERT_NE(store->animation_for_kind(0), nullptr);
    EXPECT_EQ(store->animation_for_kind(0)->base_id, 10000u);
    ASSERT_NE(store->animation_for_kind(3), nullptr);
    EXPECT_EQ(store->animation_for_kind(3)->base_id, 10003u);
    EXPECT_EQ(store->animation_for_kind(2), nullptr);
    // Kind 1 would be 30050. The nearest group below starts at 30000 but has two entries, so the
    // id lies past its end.
    EXPECT_EQ(store->animation_for_kind(1), nullptr);
    // 30000 + 50 × 65535 still fits in 32 bits and simply is not there.
    EXPECT_EQ(store->animation_for_kind(65535), nullptr);
}

TEST(Store, SpritesAreDecodedLazilyAndOnce) {
    ArchiveWriter a0 = main_archive();
    // Ids 5000, 5001 and 5002 are in turn a good sprite, an empty slot and one that cannot be
    // decoded.
    a0.group(ResourceType::Sprite, 5000, {sprite_bytes(6, 5), Bytes{}, corrupt_sprite()});
    ArchiveWriter a1;
    a1.group(ResourceType::Sprite, 8001, {sprite_bytes(3, 3)});
    auto store = build(a0, a1);
    ASSERT_TRUE(store);

    // One slot per id of every sprite group, empty ones included, none filled.
    ASSERT_EQ(store->sprites.size(), 4u);
    for (const auto& [id, slot] : store->sprites) EXPECT_FALSE(slot.filled()) << id;

    EXPECT_TRUE(store->has_sprite(5000));
    EXPECT_FALSE(store->has_sprite(5001));
    // Existence is judged without decoding, so a damaged sprite still counts as present. The loop
    // below confirms that none of these questions filled a slot.
    EXPECT_TRUE(store->has_sprite(5002));  // exists, though it will not decode
    EXPECT_FALSE(store->has_sprite(4999));
    for (const auto& [id, slot] : store->sprites) EXPECT_FALSE(slot.filled()) << id;

    const Sprite* first = store->sprite(5000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, vale_test::sample_sprite(6, 5));
    // The same address, not just an equal picture: the second request returns the stored sprite.
    EXPECT_EQ(store->sprite(5000), first);
    EXPECT_TRUE(store->sprites.at(5000).filled());
    EXPECT_FALSE(store->sprites.at(8001).filled());

    EXPECT_EQ(store->sprite(5001), nullptr);
    // Filled means that the request has been answered, even when the answer is that there is no
    // sprite.
    EXPECT_TRUE(store->sprites.at(5001).filled());
    ASSERT_NE(store->sprite(8001), nullptr);
    EXPECT_EQ(store->sprite(8001)->width, 3);

    // An id without a slot is no sprite resource: nothing, and no slot appears.
    EXPECT_EQ(store->sprite(7), nullptr);
    // The map keeps the ids it was built with. A lookup that inserted one would change the map
    // while other threads may be reading it.
    EXPECT_EQ(store->sprites.count(7), 0u);
}

// The runs are worked out from the decoded sprite and kept beside it, so they follow the same
// rules: found on the first request, then returned from the same address.
TEST(Store, SpriteRunsAreFoundOnceAndOnlyForASprite) {
    ArchiveWriter a0 = main_archive();
    a0.group(ResourceType::Sprite, 5000, {sprite_bytes(6, 5), Bytes{}, corrupt_sprite()});
    auto store = build(a0);
    ASSERT_TRUE(store);

    // Asking for the runs first decodes the sprite itself, once.
    const vale_formats::SpriteSpans* runs = store->sprite_spans(5000);
    ASSERT_NE(runs, nullptr);
    EXPECT_TRUE(store->sprites.at(5000).filled());
    const Sprite* sprite = store->sprite(5000);
    ASSERT_NE(sprite, nullptr);
    // Computed separately from the decoded sprite, so the stored runs are compared with a fresh
    // result and not with themselves.
    const vale_formats::SpriteSpans expected = vale_formats::build_spans(*sprite);
    EXPECT_EQ(runs->spans, expected.spans);
    EXPECT_EQ(runs->row_starts, expected.row_starts);
    EXPECT_EQ(store->sprite_spans(5000), runs);

    // Null exactly where the sprite is: empty slot, undecodable, no slot.
    for (const std::uint32_t id : {5001u, 5002u, 7u}) {
        // The runs are requested before the sprite, so the null must come from their own lookup
        // and not from an earlier failed sprite request.
        EXPECT_EQ(store->sprite_spans(id), nullptr) << id;
        EXPECT_EQ(store->sprite(id), nullptr) << id;
    }
}

TEST(Store, CorruptSpriteWarnsOnceAndStaysAbsent) {
    // The filter has to let warnings through, or the expected line would never reach standard
    // error.
    vale_base::install_logger(vale_base::LogFilter{vale_base::Level::Warn, true});
    ArchiveWriter a0 = main_archive();
    a0.group(ResourceType::Sprite, 5002, {corrupt_sprite()});
    auto store = build(a0);
    ASSERT_TRUE(store);

    // Capture starts after the build and before the first request, because the warning is written
    // during decoding.
    testing::internal::CaptureStderr();
    const Sprite* first = store->sprite(5002);
    const Sprite* again = store->sprite(5002);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(again, nullptr);
    // One line for the one decoding; the second request does not decode again.
    const std::string reason = Sprite::parse(corrupt_sprite()).error().message();
    // The whole output is compared, so a second warning would fail the test. The reason comes from
    // the parser itself, which leaves its wording free to change.
    EXPECT_EQ(log, "[WARN game_data::store] sprite 5002: " + reason + "\n");
}

TEST(Store, ConcurrentFirstRequestsShareOneDecode) {
    ArchiveWriter a0 = main_archive();
    std::vector<Bytes> entries;
    // Widths run from 40 to 47, so the width alone tells which id a sprite came from.
    for (int i = 0; i < 8; ++i) entries.push_back(sprite_bytes(static_cast<std::uint16_t>(40 + i), 30));
    a0.group(ResourceType::Sprite, 5000, entries);
    auto store = build(a0);
    ASSERT_TRUE(store);

    constexpr int THREADS = 6;
    // Each thread writes to its own row, so the results need no lock. They are read after all the
    // threads have been joined.
    std::array<std::array<const Sprite*, 8>, THREADS> seen{};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // Each thread holds its own reference, as the store's users do.
        threads.emplace_back([t, shared = store, &seen] {
            for (int k = 0; k < 8; ++k) {
                // Each thread starts one id further on and wraps round: thread 2 asks for 5002 to
                // 5007 and then 5000 and 5001. All the threads ask for all eight ids, in a shifted
                // order.
                std::uint32_t id = 5000 + static_cast<std::uint32_t>((k + t) % 8);
                seen[t][id - 5000] = shared->sprite(id);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int k = 0; k < 8; ++k) {
        ASSERT_NE(seen[0][k], nullptr);
        EXPECT_EQ(seen[0][k]->width, 40 + k);
        // Equal addresses show that the threads were given one shared sprite and not a copy each.
        // Since row 0 was checked for null, this rules out null in the other rows too.
        for (int t = 1; t < THREADS; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << t << " " << k;
    }
}

// Gives each test a fresh temporary directory to lay out as a game directory. Nothing is written
// until the test asks for it, so a test controls exactly which files exist.
class StoreDir : public testing::Test {
protected:
    vale_test::TempDir dir;

    void write_archive(std::string_view name, const ArchiveWriter& w) const {
        Bytes bytes = w.bytes();
        dir.write(name, bytes);
    }
    // Writes a directory that loads, from which a test then removes or spoils one part. Archives 1
    // to 3 are empty but must be there, since a missing file is an error. There is no executable.
    void write_all() const {
        ArchiveWriter a0 = main_archive();
        a0.group(ResourceType::Sprite, 5001, {sprite_bytes(2, 2)});
        write_archive("DATA/VERDALE.VDT", a0);
        write_archive("DATA/SOUNDZ.VDT", {});
        write_archive("DATA/COMPUTER.VDT", {});
        write_archive("DATA/MALLO.VDT", {});
    }
};

TEST_F(StoreDir, LoadResolvesNamesInAnyCase) {
    ArchiveWriter a0 = main_archive();
    a0.group(ResourceType::Sprite, 5001, {sprite_bytes(2, 2)});
    // The names differ in case from the ones that error messages use, and from each other, so the
    // match cannot depend on one spelling.
    write_archive("data/verdale.vdt", a0);
    write_archive("data/Soundz.vdt", {});
    write_archive("data/computer.VDT", {});
    write_archive("data/MALLO.VDT", {});

    auto store = GameData::load(dir.path());
    ASSERT_TRUE(store.has_value()) << store.error().message();
    EXPECT_EQ((*store)->game_dir, dir.path());
    EXPECT_TRUE((*store)->has_sprite(5001));
    EXPECT_EQ((*store)->objects.size(), 1u);

    // On a good directory open gives the same as load; the two part ways when the directory cannot
    // be used.
    auto opened = GameData::open(dir.path());
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    EXPECT_EQ((*opened)->game_dir, dir.path());
}

// Cursors come from the executable beside the archives, so a store made from archives in memory
// has none, just as it has no directory to name.
TEST_F(StoreDir, FromArchivesHasNoGameDirectoryAndNoCursors) {
    auto store = build(main_archive());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->game_dir.has_value());
    EXPECT_TRUE(store->cursors.empty());
}

// Archives 1 and 3 are both missing here. The one reported is the first in archive order.
TEST_F(StoreDir, FirstMissingArchiveInOrderIsReported) {
    write_archive("DATA/VERDALE.VDT", main_archive());
    write_archive("DATA/COMPUTER.VDT", {});
    auto store = GameData::load(dir.path());
    ASSERT_FALSE(store.has_value());
    ASSERT_NE(store.error().get<GameDataError::MissingArchive>(), nullptr);
    EXPECT_EQ(store.error().message(), "DATA/SOUNDZ.VDT not found in the game directory");
    // There is no cause because the file was simply not found; no lower layer reported an error.
    EXPECT_FALSE(store.error().cause().has_value());
}

TEST_F(StoreDir, MalformedArchiveKeepsTheReadersChain) {
    write_all();
    // Archive 2 is malformed and archive 3 missing: the earlier one is reported.
    dir.write("DATA/COMPUTER.VDT", std::string_view("\x0c\0\0\0", 4));
    std::filesystem::remove(dir.path() / "DATA/MALLO.VDT");
    auto store = GameData::load(dir.path());
    ASSERT_FALSE(store.has_value());
    EXPECT_EQ(store.error().message(), "DATA/COMPUTER.VDT: VDT index: unknown group type 12 at offset 0");
    EXPECT_EQ(vale_base::to_error(store.error()).cause_messages(),
              std::vector<std::string>{"VDT index: unknown group type 12 at offset 0"});
}

TEST_F(StoreDir, UnreadableArchiveCarriesTheSystemError) {
    write_all();
    std::filesystem::remove(dir.path() / "DATA/SOUNDZ.VDT");
    dir.mkdir("DATA/SOUNDZ.VDT");  // exists, but cannot be read as a file
    auto store = GameData::load(dir.path());
    ASSERT_FALSE(store.has_value());
    // A file that exists but fails to read is a Format error naming the file, not a
    // MissingArchive. The system's own error is kept inside it.
    const auto* format = store.error().get<GameDataError::Format>();
    ASSERT_NE(format, nullptr) << store.error().message();
    EXPECT_EQ(format->what, "DATA/SOUNDZ.VDT");
    ASSERT_NE(format->source.get<vale_formats::FormatError::Io>(), nullptr);
    auto causes = vale_base::to_error(store.error()).cause_messages();
    // Two links below the top message: the reader's error, then the system error that it wraps.
    ASSERT_EQ(causes.size(), 2u);
    EXPECT_EQ(causes[0], format->source.message());
    EXPECT_EQ(causes[1], format->source.get<vale_formats::FormatError::Io>()->source.message());
}

// The directory is empty. Where load would name a missing archive, open reports that the directory
// as a whole is not a game directory, and gives no cause.
TEST_F(StoreDir, OpenTurnsADirectoryFailureIntoMissing) {
    auto store = GameData::open(dir.path());
    ASSERT_FALSE(store.has_value());
    ASSERT_NE(store.error().get<GameDataError::Missing>(), nullptr);
    EXPECT_EQ(store.error().message(), dir.path().string() + " is not a Verdale directory (no DATA/VERDALE.VDT)");
    EXPECT_FALSE(store.error().cause().has_value());
}

TEST_F(StoreDir, CursorsComeFromTheExecutableInAnyCase) {
    write_all();
    const auto arrow = vale_test::test_cursor(3, 32, 32, 1, 2);
    const auto hand = vale_test::test_cursor(9, 16, 24);
    // Each entry gives the group id, the image id and the picture. The store files a cursor under
    // its group id, here 30 and 56.
    Bytes exe = vale_test::write_cursor_exe({{30, 130, arrow}, {56, 156, hand}});
    dir.write("verdale.exe", exe);

    auto store = GameData::load(dir.path());
    ASSERT_TRUE(store.has_value()) << store.error().message();
    ASSERT_NE((*store)->cursor(30), nullptr);
    EXPECT_EQ(*(*store)->cursor(30), arrow);
    ASSERT_NE((*store)->cursor(56), nullptr);
    EXPECT_EQ(*(*store)->cursor(56), hand);
    EXPECT_EQ((*store)->cursor(130), nullptr);  // an image id, not a group id
    EXPECT_EQ((*store)->cursors.size(), 2u);
}

// The executable is optional. Without it the store loads with no cursors and no message; one that
// is there but unusable adds a warning, and loading still succeeds.
TEST_F(StoreDir, AMissingOrDamagedExecutableOnlyCostsTheCursors) {
    vale_base::install_logger(vale_base::LogFilter{vale_base::Level::Warn, true});
    write_all();
    struct Case {
        const char* name;
        std::optional<Bytes> exe;
        std::string warning;  // the start of the logged line; empty for none
    };
    Bytes damaged = vale_test::write_cursor_exe({{30, 130, vale_test::test_cursor(1)}});
    // Swaps the two signature letters and leaves the rest intact, so the reader stops at its first
    // check.
    damaged[0] = 'Z';
    damaged[1] = 'M';
    const std::string exe_path = vale_base::path_text(dir.path() / "VERDALE.EXE");
    const Case cases[] = {
        {"missing", std::nullopt, ""},
        {"damaged", damaged, "[WARN game_data::store] no custom cursors: " + exe_path + ": PE cursor: missing MZ signature\n"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left behind. Removing a file that is not there is not an
        // error, so the first pass is fine too.
        std::filesystem::remove(dir.path() / "VERDALE.EXE");
        if (c.exe) dir.write("VERDALE.EXE", *c.exe);
        testing::internal::CaptureStderr();
        auto store = GameData::load(dir.path());
        std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(store.has_value()) << c.name << ": " << store.error().message();
        EXPECT_TRUE((*store)->cursors.empty()) << c.name;
        EXPECT_EQ((*store)->cursor(30), nullptr) << c.name;
        EXPECT_EQ(log, c.warning) << c.name;
    }

    // A file that exists but cannot be read is named by its I/O error.
    std::filesystem::remove(dir.path() / "VERDALE.EXE");
    dir.mkdir("VERDALE.EXE");
    testing::internal::CaptureStderr();
    auto store = GameData::load(dir.path());
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store.has_value());
    EXPECT_TRUE((*store)->cursors.empty());
    // Compares just the start of the line, because the text after the path comes from the
    // operating system and varies between platforms.
    EXPECT_TRUE(log.starts_with("[WARN game_data::store] no custom cursors: " + exe_path + ": ")) << log;
}
