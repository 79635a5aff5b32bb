/*
 * Builds saved parks in memory, parses them with LegacyPark::parse and compares either the decoded
 * fields or the exact error. A LegacyParkWriter supplies valid chunk bodies. A test then sets
 * writer fields before serialising, or alters the chunk list or the raw bytes afterwards, so that
 * one fault at a time reaches the parser. The expected offsets in the messages are worked out from
 * the same chunk list that was serialised. Together the cases pin down the container framing, the
 * chunk order, the size and value checks of each body, and the text and tag helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "format_error_print.hpp"
#include "vale_base/bytes.hpp"
#include "vale_formats/legacy_park.hpp"
#include "vale_test/legacy_park_writer.hpp"

using namespace vale_formats;
using vale_test::LegacyChunkBytes;
using vale_test::LegacyParkWriter;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Chunks = std::vector<LegacyChunkBytes>;

// A helper that returns a value cannot use a fatal ASSERT, so an unexpected success is recorded as
// a non-fatal failure and a filler error is returned. The caller's comparison then still runs
// without touching error() on a result that holds a park.
FormatError error_of(const Result<LegacyPark>& r) {
    if (r) {
        ADD_FAILURE() << "parsed without an error";
        return FormatError::invalid("", "parsed without an error");
    }
    return r.error();
}

Bytes container(const Chunks& chunks) { return vale_test::legacy_container(chunks); }

// Where the chunk at `index` starts in the container of `chunks`.
std::size_t offset_of(const Chunks& chunks, std::size_t index) {
    // The container header takes 12 bytes: signature, length and form type, four each. Every chunk
    // adds an 8-byte tag and length before its body, with no padding. With a 116-byte INFO and the
    // 72-byte MAP of a 2 x 2 park, index 2 gives 12 + 124 + 80 = 216.
    std::size_t at = 12;
    for (std::size_t i = 0; i < index; ++i) at += 8 + chunks[i].body.size();
    return at;
}

// One valid chunk of each kind, to be listed in any order.
LegacyChunkBytes chunk(const std::string& tag) {
    // The 2 x 2 size keeps the MAP body at 68 header bytes plus 4 tiles, in place of the 16384
    // tiles of a 128 x 128 map. A tag that matches none of the branches gets an empty body.
    LegacyParkWriter w;
    w.width = 2;
    w.height = 2;
    if (tag == "INFO") return {tag, w.info_body()};
    if (tag == "MAP ") return {tag, w.map_body()};
    if (tag == "STAT") return {tag, w.stat_body()};
    if (tag == "GRAF") return {tag, w.graf_body()};
    if (tag == "CRET" || tag == "PERS") return {tag, LegacyParkWriter::individual_body({})};
    if (tag == "NSPC") return {tag, LegacyParkWriter::species_body({})};
    if (tag == "EML ") return {tag, LegacyParkWriter::mail_body({})};
    return {tag, {}};
}

Chunks chunks_of(std::initializer_list<const char*> tags) {
    Chunks out;
    for (const char* t : tags) out.push_back(chunk(t));
    return out;
}

// The body of the first chunk with this tag.
Bytes& body(Chunks& chunks, const std::string& tag) {
    // The reference points into `chunks`, so a patch edits the list that is serialised later;
    // inserting or removing chunks can invalidate it. Throwing on a missing tag makes a mistyped
    // tag fail the test at once, where a silent miss would leave the park unpatched.
    for (auto& c : chunks)
        if (c.tag == tag) return c.body;
    throw std::logic_error("no chunk " + tag);
}

// Writes the low byte first, so 0x0102 is stored as 02 01. The caller has to make sure that `at +
// 1` is inside the body, since the indexing is unchecked.
void set_u16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

TEST(LegacyPark, SmallParkReadsIntoItsChunks) {
    const LegacyParkWriter writer = vale_test::small_legacy_park(5, 9);
    const Bytes bytes = writer.bytes();
    auto park = LegacyPark::parse(bytes);
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful result.
    ASSERT_TRUE(park.has_value()) << park.error().message();

    // The stored length leaves out the signature and the length field itself, hence the 8.
    EXPECT_EQ(park->declared_length, bytes.size() - 8);
    EXPECT_EQ(Bytes(park->info.begin(), park->info.end()), writer.info_body());

    const LegacyMap& map = park->map;
    EXPECT_EQ(map.width, 128);
    EXPECT_EQ(map.height, 128);
    EXPECT_EQ(map.climate, 3);
    EXPECT_EQ(map.vegetation_code, 1);
    // 68 header bytes plus 128 x 128 = 16384 tiles of one byte each.
    EXPECT_EQ(writer.map_body().size(), 16452u);
    EXPECT_EQ(map.terrain, writer.terrain);
    EXPECT_EQ(decode_name_field(map), "Ada");

    EXPECT_EQ(Bytes(park->stat.begin(), park->stat.end()), writer.stat_body());
    EXPECT_EQ(vale_base::load_le<std::uint32_t>(&park->stat[28]), 14250u);
    EXPECT_EQ(park->stat[44], 1);
    EXPECT_EQ(park->graf, (std::array<std::uint32_t, 5>{9, 0, 0, 0, 0}));

    // Fatal on purpose: the lines below index the vector, and a shorter one would be read out of
    // bounds.
    ASSERT_EQ(park->individuals.size(), 4u);
    const LegacyIndividual& plant = park->individuals[0];
    EXPECT_EQ(plant.object_type(), 5);
    EXPECT_EQ(plant.x(), 10);
    EXPECT_EQ(plant.y(), 12);
    EXPECT_EQ(plant.age(), 30);
    EXPECT_EQ(plant.health(), 90);
    EXPECT_FALSE(plant.dead());
    EXPECT_TRUE(park->individuals[1].dead());
    EXPECT_EQ(park->individuals[2].motion(), 0x03);
    EXPECT_EQ(park->individuals[2].progress(), 12);
    // 300 does not fit in one byte, so this value catches a reader that takes only the low byte of
    // the health field.
    EXPECT_EQ(park->individuals[3].health(), 300);

    // PERS chunks land in `visitors` and CRET chunks in `individuals`, although both are written
    // by the same individual_body and read through the same accessors.
    ASSERT_EQ(park->visitors.size(), 2u);
    EXPECT_EQ(park->visitors[0].object_type(), 0);
    EXPECT_EQ(park->visitors[0].colour_set(), 7u);
    EXPECT_EQ(park->visitors[0].motion(), 0x05);
    EXPECT_EQ(park->visitors[1].colour_set(), 107u);
    EXPECT_EQ(park->visitors[1].y(), 121);

    ASSERT_EQ(park->species.size(), 1u);
    const LegacySpecies& s = park->species[0];
    EXPECT_EQ(s.type_id, 9u);
    // These floats are all exact in binary, so comparing with == is reliable here; a value such as
    // 0.1f would need care with how it is written.
    EXPECT_EQ(s.tally_values, (std::array<float, 5>{1.5f, 0.25f, 0.0f, 2.0f, 0.5f}));
    EXPECT_EQ(s.tally_counters, (std::array<std::uint16_t, 5>{3, 1, 0, 4, 2}));
    EXPECT_EQ(s.flags, 1u);
    EXPECT_EQ(s.sample_count, 3u);
    // Each ring has its own capacity, and its sample vector holds the full capacity even though
    // only three samples were taken.
    for (std::size_t ring = 0; ring < 5; ++ring) EXPECT_EQ(s.rings[ring].samples.size(), LEGACY_RING_CAPACITIES[ring]);
    EXPECT_EQ(s.rings[0].samples[0], 2);
    EXPECT_EQ(s.rings[0].samples[2], 1);
    EXPECT_EQ(s.rings[0].samples[3], 0);
    EXPECT_EQ(s.rings[0].position, 2u);
    EXPECT_EQ(s.rings[1].samples[0], 2);
    EXPECT_EQ(Bytes(s.body.begin(), s.body.end()), LegacyParkWriter::species_body(writer.species[0]));

    const std::vector<LegacyMail> mails = {
        {16001, 1, 0, 0, "Jan. '01"},
        {16002, 0, 1, 0, "Mar. '01"},
        {16005, 0, 0, 1, "Jun. '02"},
    };
    EXPECT_EQ(park->mails, mails);

    // The raw chunk list has to keep every chunk in file order with its body unchanged, beside the
    // decoded fields. The size is asserted first because the loop indexes both lists.
    const Chunks written = writer.chunks();
    ASSERT_EQ(park->chunks.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(park->chunks[i].tag, ChunkTag::from_text(written[i].tag)) << i;
        EXPECT_EQ(park->chunks[i].body, written[i].body) << i;
    }
}

TEST(LegacyPark, TheFourSingleChunksAloneMakeAParkAndBodiesNeedNoPadding) {
    LegacyParkWriter w;
    w.width = 3;
    w.height = 3;
    // The high bits vary while the low three bits stay at 1, 2 or 4, for example 0x09 gives 1 and
    // 0xF4 gives 4. All nine tiles must be accepted and come back as whole bytes, not reduced to
    // their kind.
    w.terrain = {1, 2, 4, 0x09, 0x12, 0xF4, 1, 1, 1};
    const Bytes bytes = w.bytes();
    ASSERT_EQ(w.map_body().size(), 77u);  // odd: STAT follows right after it
    auto park = LegacyPark::parse(bytes);
    ASSERT_TRUE(park.has_value()) << park.error().message();
    EXPECT_EQ(park->map.terrain, w.terrain);
    EXPECT_TRUE(park->individuals.empty());
    EXPECT_TRUE(park->visitors.empty());
    EXPECT_TRUE(park->species.empty());
    EXPECT_TRUE(park->mails.empty());
    ASSERT_EQ(park->chunks.size(), 4u);
    EXPECT_EQ(park->chunks[2].tag, CHUNK_STAT);
    EXPECT_EQ(park->chunks[2].body, w.stat_body());
}

TEST(LegacyPark, ContainerErrors) {
    const Bytes good = container(chunks_of({"INFO", "MAP ", "STAT", "GRAF"}));
    // Cuts the valid park to its first `n` bytes. The truncated errors expect the start of the
    // field being read and the number of bytes still missing: 7 bytes end inside the length at
    // offset 4, which lacks 1.
    auto prefix = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes riff = good;
    // The signature is stored backwards, so changing the first two bytes alters the end of the
    // text in the message: the bytes R, I, I, V read as VIIR.
    riff[0] = 'R';
    riff[1] = 'I';
    Bytes form = good;
    form[8] = 0x01;
    Bytes tag_cut = good;
    // The extra bytes are added after the container was built, so its length field is not updated
    // for them. The expected errors show that the reader goes on through the actual data and takes
    // these bytes as the start of another chunk.
    tag_cut.insert(tag_cut.end(), {'L', 'M'});
    Bytes length_cut = good;
    length_cut.insert(length_cut.end(), {' ', 'L', 'M', 'E', 1});
    Bytes body_cut = good;
    body_cut.pop_back();

    struct Case {
        const char* name;
        Bytes bytes;
        FormatError error;
    };
    // GRAF is the last chunk and takes 8 + 20 = 28 bytes, so it starts at `end - 28`. Dropping one
    // byte makes its stated length overrun by 1, which is an invalid error and not a truncated
    // one.
    const std::size_t end = good.size();
    const Case cases[] = {
        {"empty", {}, FormatError::truncated("saved park", 0, 4)},
        {"three bytes", prefix(3), FormatError::truncated("saved park", 0, 1)},
        {"signature only", prefix(4), FormatError::truncated("saved park", 4, 4)},
        {"inside the length", prefix(7), FormatError::truncated("saved park", 4, 1)},
        {"inside the form type", prefix(10), FormatError::truncated("saved park", 8, 2)},
        {"another signature", riff, FormatError::invalid("saved park", "not a saved park: header VIIR, expected VIFF")},
        {"another form type", form, FormatError::invalid("saved park", "form type PAR\\x01, expected PARK")},
        {"inside a chunk tag", tag_cut, FormatError::truncated("saved park", end, 2)},
        {"inside a chunk length", length_cut, FormatError::truncated("saved park", end + 4, 3)},
        {"body past the end", body_cut,
         FormatError::invalid("saved park",
                              fmt::format("chunk GRAF at offset {}: body runs 1 bytes past the end", end - 28))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(LegacyPark::parse(c.bytes)), c.error);
    }
}

TEST(LegacyPark, ChunkOrderAndCount) {
    struct Case {
        Chunks chunks;
        std::optional<std::string> reason;  // none: accepted
    };
    const Chunks two_maps = chunks_of({"INFO", "MAP ", "MAP ", "STAT", "GRAF"});
    const Chunks cret_after_pers = chunks_of({"INFO", "MAP ", "STAT", "PERS", "CRET", "GRAF"});
    const Chunks nspc_after_eml = chunks_of({"INFO", "MAP ", "STAT", "EML ", "EML ", "NSPC", "GRAF"});
    const Chunks after_graf = chunks_of({"INFO", "MAP ", "STAT", "GRAF", "EML "});
    const Chunks graf_twice = chunks_of({"INFO", "MAP ", "STAT", "GRAF", "GRAF"});
    Chunks unknown = chunks_of({"INFO", "MAP ", "STAT", "GRAF"});
    // Goes in before GRAF, at index 3, so that the unknown tag is met before the park is complete.
    // Its two unprintable bytes must appear escaped in the message.
    unknown.insert(unknown.begin() + 3, {std::string("AB\x01\xff", 4), {1, 2, 3}});
    // The accepted order is INFO, MAP, STAT, then CRET, PERS, NSPC and EML, then GRAF last. The
    // middle four may be absent or repeated; the others occur once. Jumping over a required chunk
    // reports it as missing before the chunk found, while going backwards or repeating a single
    // chunk is out of order. The double space after MAP and EML in the messages comes from the
    // blank that ends those tags.
    const Case cases[] = {
        {chunks_of({"INFO", "MAP ", "STAT", "CRET", "CRET", "PERS", "NSPC", "NSPC", "EML ", "EML ", "GRAF"}), {}},
        {chunks_of({"INFO", "MAP ", "STAT", "EML ", "GRAF"}), {}},
        {{}, "no INFO chunk"},
        {chunks_of({"MAP ", "STAT", "GRAF"}), "no INFO chunk before MAP "},
        {chunks_of({"INFO", "MAP ", "CRET", "GRAF"}), "no STAT chunk before CRET"},
        {chunks_of({"INFO", "MAP ", "STAT"}), "no GRAF chunk"},
        {chunks_of({"INFO", "MAP ", "STAT", "CRET", "PERS"}), "no GRAF chunk"},
        {two_maps, fmt::format("chunk MAP  at offset {} is out of order", offset_of(two_maps, 2))},
        {cret_after_pers, fmt::format("chunk CRET at offset {} is out of order", offset_of(cret_after_pers, 4))},
        {nspc_after_eml, fmt::format("chunk NSPC at offset {} is out of order", offset_of(nspc_after_eml, 5))},
        {after_graf, fmt::format("chunk EML  at offset {} is out of order", offset_of(after_graf, 4))},
        {graf_twice, fmt::format("chunk GRAF at offset {} is out of order", offset_of(graf_twice, 4))},
        {unknown, fmt::format("unknown chunk AB\\x01\\xff at offset {}", offset_of(unknown, 3))},
    };
    for (const Case& c : cases) {
        std::string tags;
        // The brackets make the trailing blank of tags such as "MAP " visible in the trace.
        for (const auto& ch : c.chunks) tags += "[" + ch.tag + "]";
        SCOPED_TRACE(tags);
        auto park = LegacyPark::parse(container(c.chunks));
        if (!c.reason) {
            EXPECT_TRUE(park.has_value()) << park.error().message();
            continue;
        }
        EXPECT_EQ(error_of(park), FormatError::invalid("saved park", *c.reason));
    }
}

TEST(LegacyPark, ChunkBodyErrors) {
    // One chunk of each optional kind is present, so every patch below finds its target. The park
    // must parse before any change, otherwise an expected error could come from the base and not
    // from the case.
    LegacyParkWriter base;
    base.individuals.push_back({.object_type = 3, .x = 1, .y = 2});
    base.visitors.push_back({.x = 3, .y = 4});
    base.species.push_back({.object_type = 3});
    base.mails.push_back({});
    ASSERT_TRUE(LegacyPark::parse(base.bytes()).has_value());

    struct Case {
        const char* name;
        std::function<void(LegacyParkWriter&)> change;
        std::function<void(Chunks&)> patch;
        FormatError error;
    };
    // Returns a patch that cuts the body or extends it with zeros. Tag and size are captured by
    // value because the patch runs long after this call has returned.
    auto resize = [](const char* tag, std::size_t n) {
        return [tag, n](Chunks& c) { body(c, tag).resize(n, 0); };
    };
    const char* info = "saved park INFO chunk";
    const char* map = "saved park MAP chunk";
    const char* stat = "saved park STAT chunk";
    const char* cret = "saved park CRET chunk";
    const char* nspc = "saved park NSPC chunk";
    const char* eml = "saved park EML chunk";
    const char* graf = "saved park GRAF chunk";
    // Sizes are exact for all bodies but MAP, whose length depends on its width and height:
    // cutting it to 68 bytes leaves the whole 128 x 128 terrain, 16384 bytes, missing. A bad PERS
    // chunk is reported under the CRET name. The INFO body starts with a reversed tag of its own,
    // so changing byte 0 alters its last letter, giving _WIX. Ring positions must stay below the
    // capacity, and a date may use at most 31 of its 32 bytes.
    const Case cases[] = {
        {"INFO size", {}, resize("INFO", 115), FormatError::invalid(info, "115 bytes, expected 116")},
        {"INFO tag", {}, [](Chunks& c) { body(c, "INFO")[0] = 'X'; },
         FormatError::invalid(info, "tag _WIX, expected _WIN")},
        {"MAP header short", {}, resize("MAP ", 10), FormatError::truncated(map, 0, 58)},
        {"MAP width 0", [](LegacyParkWriter& w) { w.width = 0; }, {},
         FormatError::invalid(map, "map size 0 x 128 outside 1..=128")},
        {"MAP height 129", [](LegacyParkWriter& w) { w.height = 129; }, {},
         FormatError::invalid(map, "map size 128 x 129 outside 1..=128")},
        {"MAP climate", [](LegacyParkWriter& w) { w.climate = 9; }, {},
         FormatError::invalid(map, "climate 9 outside 0..=8")},
        {"MAP bytes 6-7", {}, [](Chunks& c) { set_u16(body(c, "MAP "), 6, 0x0102); },
         FormatError::invalid(map, "header bytes 6-7 are 0x0102, expected 0")},
        {"MAP terrain short", {}, [](Chunks& c) { body(c, "MAP ").pop_back(); },
         FormatError::truncated(map, 68, 1)},
        {"MAP terrain far too short", {}, resize("MAP ", 68), FormatError::truncated(map, 68, 16384)},
        {"MAP terrain long", {}, [](Chunks& c) { body(c, "MAP ").push_back(1); },
         FormatError::invalid(map, "1 bytes after the terrain")},
        {"MAP terrain kind 3", {}, [](Chunks& c) { body(c, "MAP ")[68 + 5] = 0x13; },
         FormatError::invalid(map, "tile 5: terrain kind 3 is not 1, 2 or 4")},
        {"MAP terrain kind 0 in the last cell", {}, [](Chunks& c) { body(c, "MAP ").back() = 0xF8; },
         FormatError::invalid(map, "tile 16383: terrain kind 0 is not 1, 2 or 4")},
        {"STAT size", {}, resize("STAT", 53), FormatError::invalid(stat, "53 bytes, expected 52")},
        {"STAT difficulty", [](LegacyParkWriter& w) { w.stat.difficulty = 3; }, {},
         FormatError::invalid(stat, "difficulty 3 outside 0..=2")},
        {"GRAF size", {}, resize("GRAF", 19), FormatError::invalid(graf, "19 bytes, expected 20")},
        {"CRET size", {}, resize("CRET", 21), FormatError::invalid(cret, "21 bytes, expected 20")},
        {"PERS size", {}, resize("PERS", 19), FormatError::invalid(cret, "19 bytes, expected 20")},
        {"NSPC size", {}, resize("NSPC", 515), FormatError::invalid(nspc, "515 bytes, expected 516")},
        {"NSPC ring capacity", [](LegacyParkWriter& w) { w.species[0].capacities[2] = 26; }, {},
         FormatError::invalid(nspc, "ring capacity 26, expected 25")},
        {"NSPC ring position", [](LegacyParkWriter& w) { w.species[0].positions[3] = 40; }, {},
         FormatError::invalid(nspc, "ring position 40 >= capacity 40")},
        {"EML size", {}, resize("EML ", 47), FormatError::invalid(eml, "47 bytes, expected 48")},
        {"EML date without NUL", [](LegacyParkWriter& w) { w.mails[0].date_text = std::string(32, 'x'); }, {},
         FormatError::invalid(eml, "date text has no terminating NUL")},
        // The first problem in reading order wins: INFO before MAP, GRAF before
        // the repeated chunks.
        {"INFO and MAP both bad", [](LegacyParkWriter& w) { w.climate = 9; }, resize("INFO", 1),
         FormatError::invalid(info, "1 bytes, expected 116")},
        {"GRAF and CRET both bad", {}, [](Chunks& c) {
             body(c, "CRET").clear();
             body(c, "GRAF").clear();
         },
         FormatError::invalid(graf, "0 bytes, expected 20")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegacyParkWriter w = base;
        // Writer fields are changed before serialising and bodies are patched after it, because
        // chunks() builds the bodies from the fields. An empty std::function tests false, so a
        // case may give either step or both.
        if (c.change) c.change(w);
        Chunks chunks = w.chunks();
        if (c.patch) c.patch(chunks);
        EXPECT_EQ(error_of(LegacyPark::parse(container(chunks))), c.error);
    }
}

TEST(LegacyPark, MailDateTexts) {
    struct Case {
        std::string stored;
        std::string text;
    };
    // The text ends at the first NUL and whatever follows is ignored. The explicit length 13 keeps
    // the embedded NUL and the junk in the stored string: 8 characters, the NUL and 4 more. The
    // single byte 0xFB must come out as the two UTF-8 bytes C3 BB.
    const Case cases[] = {
        {"Mar. '05", "Mar. '05"},
        {std::string(31, 'y'), std::string(31, 'y')},  // the NUL in the last byte
        {std::string("Ao\xfbt '07\0junk", 13), "Ao\xc3\xbbt '07"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LegacyParkWriter w;
        w.mails.push_back({.mail_id = 16042, .date_text = c.stored});
        auto park = LegacyPark::parse(w.bytes());
        ASSERT_TRUE(park.has_value()) << park.error().message();
        ASSERT_EQ(park->mails.size(), 1u);
        EXPECT_EQ(park->mails[0].date_text, c.text);
    }
}

TEST(LegacyPark, RangerNameAndMailNumber) {
    struct NameCase {
        std::string stored;
        std::string name;
    };
    // Unlike a mail date, a name may fill its field without a terminating NUL. When there is one,
    // the name stops there, so the three bytes A, NUL, B give "A".
    const NameCase names[] = {
        {"Ada", "Ada"},
        {"", ""},
        {std::string(18, 'n'), std::string(18, 'n')},  // no NUL: all 18 bytes
        {"Jos\xe9", "Jos\xc3\xa9"},
        {std::string("A\0B", 3), "A"},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        LegacyParkWriter w;
        w.width = w.height = 1;
        w.ranger_name = c.stored;
        auto park = LegacyPark::parse(w.bytes());
        ASSERT_TRUE(park.has_value()) << park.error().message();
        EXPECT_EQ(decode_name_field(park->map), c.name);
    }

    struct MailCase {
        std::uint32_t id;
        std::optional<std::uint32_t> index;
    };
    // Ids 16000 to 16999 map to id - 16000, so 16103 gives 103. Both neighbours of the range and
    // the largest 32-bit value must give nothing, which catches a subtraction that wraps below
    // 16000.
    for (MailCase c : {MailCase{0, {}}, MailCase{15999, {}}, MailCase{16000, 0}, MailCase{16103, 103},
                       MailCase{16999, 999}, MailCase{17000, {}}, MailCase{0xFFFFFFFF, {}}}) {
        EXPECT_EQ(mail_index(c.id), c.index) << c.id;
    }
}

TEST(LegacyPark, ChunkTagsReadInReverse) {
    const std::uint8_t file_bytes[4] = {'O', 'F', 'N', 'I'};
    EXPECT_EQ(ChunkTag::from_file(std::span<const std::uint8_t, 4>(file_bytes)), CHUNK_INFO);
    EXPECT_EQ(CHUNK_INFO.chars(), (std::array<std::uint8_t, 4>{'I', 'N', 'F', 'O'}));
    EXPECT_EQ(fmt::format("[{}]", CHUNK_MAP), "[MAP ]");
    // The literal is split because a hex escape takes every hex digit that follows: joined up,
    // "\x00a" would be one character. The explicit length 4 keeps the leading NUL.
    EXPECT_EQ(ChunkTag::from_text(std::string_view("\x00" "a\x7f\x1f", 4)).to_string(), "\\x00a\\x7f\\x1f");
    // Tilde and space are the two ends of the printable ASCII range and stay as they are, while
    // 0x80 is escaped.
    EXPECT_EQ(ChunkTag::from_text("~ !\x80").to_string(), "~ !\\x80");
}
