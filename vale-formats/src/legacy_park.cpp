/*
 * Decodes a saved park held in memory: a 12-byte header followed by tagged, length-prefixed
 * chunks. Parsing first splits the whole input into chunk views, then checks their order and
 * presence, and only then decodes bodies, so the readers can rely on the required chunks being
 * there. Each reader checks its body's size before it loads from fixed offsets. The first failure
 * ends the parse with an error that names the container or the chunk concerned.
 */
#include "vale_formats/legacy_park.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vale_formats/text.hpp"

namespace vale_formats {

namespace {

constexpr const char* CONTAINER = "saved park";
constexpr const char* INFO_WHAT = "saved park INFO chunk";
constexpr const char* MAP_WHAT = "saved park MAP chunk";
constexpr const char* STAT_WHAT = "saved park STAT chunk";
constexpr const char* CRET_WHAT = "saved park CRET chunk";
constexpr const char* NSPC_WHAT = "saved park NSPC chunk";
constexpr const char* EML_WHAT = "saved park EML chunk";
constexpr const char* GRAF_WHAT = "saved park GRAF chunk";

constexpr ChunkTag SIGNATURE = ChunkTag::from_text("VIFF");
constexpr ChunkTag FORM_TYPE = ChunkTag::from_text("PARK");
constexpr ChunkTag INFO_INNER_TAG = ChunkTag::from_text("_WIN");

// In the only order the container allows.
struct TagRule {
    ChunkTag tag;
    // May occur any number of times, even none. A tag without this must occur exactly once.
    bool repeatable;
};
// The index in this array is the rank that check_order compares, so moving a row changes which
// files are accepted.
constexpr std::array<TagRule, 8> TAG_ORDER = {{
    {CHUNK_INFO, false},
    {CHUNK_MAP, false},
    {CHUNK_STAT, false},
    {CHUNK_CRET, true},
    {CHUNK_PERS, true},
    {CHUNK_NSPC, true},
    {CHUNK_EML, true},
    {CHUNK_GRAF, false},
}};

// One chunk as found in the file. The body is a view into the input and must not outlive it;
// offset is where the tag starts, not the body, and serves the error messages.
struct RawChunk {
    ChunkTag tag;
    std::size_t offset;
    std::span<const std::uint8_t> body;
};

// Does no bounds check of its own: the caller must already know that offset + sizeof(T) lies
// within body.
template <class T>
T at(std::span<const std::uint8_t> body, std::size_t offset) {
    return vale_base::load_le<T>(body.data() + offset);
}

// Needs four bytes from offset on, since first<4> has them as a precondition.
ChunkTag tag_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return ChunkTag::from_file(bytes.subspan(offset).first<4>());
}

std::optional<std::size_t> tag_index(ChunkTag tag) {
    for (std::size_t i = 0; i < TAG_ORDER.size(); ++i)
        if (TAG_ORDER[i].tag == tag) return i;
    return std::nullopt;
}

FormatError wrong_size(const char* what, std::size_t length, std::size_t expected) {
    return FormatError::invalid(what, fmt::format("{} bytes, expected {}", length, expected));
}

// Starts behind the 12 header bytes, which parse has checked, and takes a tag, a 32-bit length and
// a body until the input ends. Chunks follow each other without padding: a 5-byte body in the
// first chunk puts the next tag at 12 + 8 + 5 = 25. One to seven stray bytes at the end therefore
// fail as a truncated chunk.
Result<std::vector<RawChunk>> walk_chunks(std::span<const std::uint8_t> bytes) {
    std::vector<RawChunk> chunks;
    ByteReader r(bytes, CONTAINER, 12);
    while (r.pos() < bytes.size()) {
        const std::size_t offset = r.pos();
        auto tag = r.bytes(4);
        if (!tag) return std::unexpected(tag.error());
        auto length = r.u32();
        if (!length) return std::unexpected(length.error());
        // Tested before the body is read, so that the message can name the chunk and the
        // subtraction cannot wrap.
        if (*length > r.remaining()) {
            return std::unexpected(FormatError::invalid(
                CONTAINER, fmt::format("chunk {} at offset {}: body runs {} bytes past the end",
                                       tag_at(bytes, offset), offset, *length - r.remaining())));
        }
        // The length test above guarantees that this read fits, which is why its result is used
        // unchecked.
        chunks.push_back({tag_at(bytes, offset), offset, *r.bytes(*length)});
    }
    return chunks;
}

// Walks the chunks with next as the lowest rank still allowed. Ranks jumped over must belong to
// repeatable tags: after INFO (rank 0) next is 1, so a STAT (rank 2) right behind it fails because
// MAP was skipped.
Result<void> check_order(const std::vector<RawChunk>& chunks) {
    auto invalid = [](std::string reason) { return std::unexpected(FormatError::invalid(CONTAINER, std::move(reason))); };
    std::size_t next = 0;
    for (const RawChunk& c : chunks) {
        auto index = tag_index(c.tag);
        if (!index) return invalid(fmt::format("unknown chunk {} at offset {}", c.tag, c.offset));
        if (*index < next) return invalid(fmt::format("chunk {} at offset {} is out of order", c.tag, c.offset));
        for (std::size_t skipped = next; skipped < *index; ++skipped)
            if (!TAG_ORDER[skipped].repeatable)
                return invalid(fmt::format("no {} chunk before {}", TAG_ORDER[skipped].tag, c.tag));
        // A repeatable tag keeps its own rank open for another of its kind. A single one moves
        // past itself, so a second copy is reported as out of order.
        next = TAG_ORDER[*index].repeatable ? *index : *index + 1;
    }
    // Covers tags the file never reached: if it ends after a CRET chunk (rank 3), the ranks behind
    // it are searched and the absent GRAF is reported.
    for (std::size_t left = next; left < TAG_ORDER.size(); ++left)
        if (!TAG_ORDER[left].repeatable) return invalid(fmt::format("no {} chunk", TAG_ORDER[left].tag));
    return {};
}

// For the tags that may not repeat, the first chunk is also the only one once check_order has
// passed.
Result<std::span<const std::uint8_t>> first_body(const std::vector<RawChunk>& chunks, ChunkTag tag) {
    for (const RawChunk& c : chunks)
        if (c.tag == tag) return c.body;
    return std::unexpected(FormatError::invalid(CONTAINER, fmt::format("no {} chunk", tag)));
}

// Keeps the whole body as well as the one value taken from it, so bytes that are not decoded stay
// available.
Result<void> read_info(std::span<const std::uint8_t> body, LegacyPark& park) {
    if (body.size() != LEGACY_INFO_SIZE) return std::unexpected(wrong_size(INFO_WHAT, body.size(), LEGACY_INFO_SIZE));
    const ChunkTag inner = tag_at(body, 0);
    if (inner != INFO_INNER_TAG)
        return std::unexpected(
            FormatError::invalid(INFO_WHAT, fmt::format("tag {}, expected {}", inner, INFO_INNER_TAG)));
    std::copy(body.begin(), body.end(), park.info.begin());
    park.info_value = at<std::uint32_t>(body, 4);
    return {};
}

// Expects a fixed header and then exactly one terrain byte per tile, neither fewer nor more: a 128
// x 128 map needs 16384. The dimensions are checked before they are multiplied, and the terrain
// size before any tile is looked at.
Result<LegacyMap> read_map(std::span<const std::uint8_t> body) {
    auto invalid = [](std::string reason) { return std::unexpected(FormatError::invalid(MAP_WHAT, std::move(reason))); };
    if (body.size() < LEGACY_MAP_HEADER_SIZE)
        return std::unexpected(FormatError::truncated(MAP_WHAT, 0, LEGACY_MAP_HEADER_SIZE - body.size()));
    LegacyMap map;
    map.width = at<std::uint16_t>(body, 0);
    map.height = at<std::uint16_t>(body, 2);
    map.climate = body[4];
    map.vegetation_code = body[5];
    if (map.width < 1 || map.width > 128 || map.height < 1 || map.height > 128)
        return invalid(fmt::format("map size {} x {} outside 1..=128", map.width, map.height));
    if (map.climate > 8) return invalid(fmt::format("climate {} outside 0..=8", map.climate));
    if (auto zero = at<std::uint16_t>(body, 6); zero != 0)
        return invalid(fmt::format("header bytes 6-7 are {:#06x}, expected 0", zero));
    const std::size_t cells = std::size_t{map.width} * map.height;
    const std::size_t terrain_len = body.size() - LEGACY_MAP_HEADER_SIZE;
    if (terrain_len < cells)
        return std::unexpected(FormatError::truncated(MAP_WHAT, LEGACY_MAP_HEADER_SIZE, cells - terrain_len));
    if (terrain_len > cells) return invalid(fmt::format("{} bytes after the terrain", terrain_len - cells));
    auto terrain = body.subspan(LEGACY_MAP_HEADER_SIZE);
    for (std::size_t i = 0; i < cells; ++i) {
        // Only the low three bits are checked, and exactly one of them must be set: 9 (binary
        // 1001) has kind 1 and passes, 3 fails. The upper five bits are stored unexamined.
        const unsigned kind = terrain[i] & 7u;
        if (kind != 1 && kind != 2 && kind != 4)
            return invalid(fmt::format("tile {}: terrain kind {} is not 1, 2 or 4", i, kind));
    }
    std::copy_n(body.begin(), LEGACY_MAP_HEADER_SIZE, map.header.begin());
    map.value_at_64 = at<std::uint32_t>(body, 64);
    map.terrain.assign(terrain.begin(), terrain.end());
    return map;
}

Result<void> read_stat(std::span<const std::uint8_t> body, LegacyPark& park) {
    if (body.size() != LEGACY_STAT_SIZE) return std::unexpected(wrong_size(STAT_WHAT, body.size(), LEGACY_STAT_SIZE));
    // Indexing byte 44 relies on the size check just before it.
    if (body[44] > 2)
        return std::unexpected(FormatError::invalid(STAT_WHAT, fmt::format("difficulty {} outside 0..=2", body[44])));
    std::copy(body.begin(), body.end(), park.stat.begin());
    return {};
}

Result<void> read_graf(std::span<const std::uint8_t> body, LegacyPark& park) {
    if (body.size() != LEGACY_GRAF_SIZE) return std::unexpected(wrong_size(GRAF_WHAT, body.size(), LEGACY_GRAF_SIZE));
    // Each element takes four bytes, so graf must not have more than LEGACY_GRAF_SIZE / 4
    // elements, or the loads would run past the body.
    for (std::size_t i = 0; i < park.graf.size(); ++i) park.graf[i] = at<std::uint32_t>(body, 4 * i);
    return {};
}

Result<LegacyIndividual> read_individual(std::span<const std::uint8_t> body) {
    // Visitors share the record, and the message, of the individuals.
    if (body.size() != LEGACY_INDIVIDUAL_SIZE)
        return std::unexpected(wrong_size(CRET_WHAT, body.size(), LEGACY_INDIVIDUAL_SIZE));
    LegacyIndividual individual;
    std::copy(body.begin(), body.end(), individual.bytes.begin());
    return individual;
}

// Loads from fixed offsets: type id at 0, five floats from 4, five 16-bit counters from 28, flags
// at 40, ring samples from 54, the sample count at 414 and five capacity and position pairs from
// 418. The bytes between these are not interpreted, but the copy of the full body keeps them.
Result<LegacySpecies> read_species(std::span<const std::uint8_t> body) {
    if (body.size() != LEGACY_SPECIES_SIZE)
        return std::unexpected(wrong_size(NSPC_WHAT, body.size(), LEGACY_SPECIES_SIZE));
    LegacySpecies species;
    species.type_id = at<std::uint32_t>(body, 0);
    for (std::size_t i = 0; i < 5; ++i) {
        // The bits are taken over as they are, so a stored NaN or infinity comes through
        // unchanged.
        species.tally_values[i] = std::bit_cast<float>(at<std::uint32_t>(body, 4 + 4 * i));
        species.tally_counters[i] = at<std::uint16_t>(body, 28 + 2 * i);
    }
    species.flags = at<std::uint32_t>(body, 40);
    // Runs on from one ring to the next, because the samples lie back to back. Between 54 and the
    // count at 414 there is room for 180 two-byte samples, which limits the sum of the ring
    // capacities.
    std::size_t sample_at = 54;
    for (std::size_t ring = 0; ring < 5; ++ring) {
        auto& samples = species.rings[ring].samples;
        samples.resize(LEGACY_RING_CAPACITIES[ring]);
        for (auto& s : samples) {
            s = at<std::uint16_t>(body, sample_at);
            sample_at += 2;
        }
    }
    species.sample_count = at<std::uint32_t>(body, 414);
    for (std::size_t ring = 0; ring < 5; ++ring) {
        const std::uint32_t capacity = at<std::uint32_t>(body, 418 + 8 * ring);
        const std::uint32_t position = at<std::uint32_t>(body, 422 + 8 * ring);
        // The samples were already divided up by the built-in capacities, so a file that states
        // another capacity would have been split in the wrong places and is refused.
        if (capacity != LEGACY_RING_CAPACITIES[ring])
            return std::unexpected(FormatError::invalid(
                NSPC_WHAT, fmt::format("ring capacity {}, expected {}", capacity, LEGACY_RING_CAPACITIES[ring])));
        // Keeps position a valid index into the ring's samples: with capacity 10, positions 0 to 9
        // pass.
        if (position >= capacity)
            return std::unexpected(
                FormatError::invalid(NSPC_WHAT, fmt::format("ring position {} >= capacity {}", position, capacity)));
        species.rings[ring].position = position;
    }
    std::copy(body.begin(), body.end(), species.body.begin());
    return species;
}

// The date text takes up the rest of the record from byte 16. It must end in a NUL inside the
// record, and whatever follows that NUL is not part of date_text.
Result<LegacyMail> read_mail(std::span<const std::uint8_t> body) {
    if (body.size() != LEGACY_MAIL_SIZE) return std::unexpected(wrong_size(EML_WHAT, body.size(), LEGACY_MAIL_SIZE));
    auto date = body.subspan(16);
    auto nul = std::find(date.begin(), date.end(), 0);
    if (nul == date.end()) return std::unexpected(FormatError::invalid(EML_WHAT, "date text has no terminating NUL"));
    LegacyMail mail;
    mail.mail_id = at<std::uint32_t>(body, 0);
    mail.read_flag = at<std::uint32_t>(body, 4);
    mail.deleted_flag = at<std::uint32_t>(body, 8);
    mail.answered_flag = at<std::uint32_t>(body, 12);
    mail.date_text = decode_windows1252(std::span<const std::uint8_t>(date.begin(), nul));
    return mail;
}

}  // namespace

// Bytes outside printable ASCII are written as hex escapes, so a tag of A, B, C and a zero byte
// reads ABC\x00 in an error message.
std::string ChunkTag::to_string() const {
    std::string out;
    for (std::uint8_t c : chars()) {
        if (c >= 0x20 && c <= 0x7E)
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("\\x{:02x}", c);
    }
    return out;
}

Result<LegacyPark> LegacyPark::parse(std::span<const std::uint8_t> bytes) {
    // The three size checks step through the header one 4-byte field at a time, so the error gives
    // the field that is cut short: a 6-byte file with the right signature is reported at offset 4
    // with 2 bytes lacking. A file with a wrong signature is turned down as such even if it is
    // shorter than the header.
    if (bytes.size() < 4) return std::unexpected(FormatError::truncated(CONTAINER, 0, 4 - bytes.size()));
    if (const ChunkTag sig = tag_at(bytes, 0); sig != SIGNATURE)
        return std::unexpected(
            FormatError::invalid(CONTAINER, fmt::format("not a saved park: header {}, expected VIFF", sig)));
    if (bytes.size() < 8) return std::unexpected(FormatError::truncated(CONTAINER, 4, 8 - bytes.size()));
    if (bytes.size() < 12) return std::unexpected(FormatError::truncated(CONTAINER, 8, 12 - bytes.size()));
    if (const ChunkTag form = tag_at(bytes, 8); form != FORM_TYPE)
        return std::unexpected(FormatError::invalid(CONTAINER, fmt::format("form type {}, expected PARK", form)));

    auto chunks = walk_chunks(bytes);
    if (!chunks) return std::unexpected(chunks.error());
    if (auto ok = check_order(*chunks); !ok) return std::unexpected(ok.error());

    LegacyPark park;
    // Stored but not compared with the real size; the chunk walk goes by the length of bytes.
    park.declared_length = at<std::uint32_t>(bytes, 4);

    auto info = first_body(*chunks, CHUNK_INFO);
    if (!info) return std::unexpected(info.error());
    if (auto ok = read_info(*info, park); !ok) return std::unexpected(ok.error());

    auto map_body = first_body(*chunks, CHUNK_MAP);
    if (!map_body) return std::unexpected(map_body.error());
    auto map = read_map(*map_body);
    if (!map) return std::unexpected(map.error());
    park.map = std::move(*map);

    auto stat = first_body(*chunks, CHUNK_STAT);
    if (!stat) return std::unexpected(stat.error());
    if (auto ok = read_stat(*stat, park); !ok) return std::unexpected(ok.error());

    auto graf = first_body(*chunks, CHUNK_GRAF);
    if (!graf) return std::unexpected(graf.error());
    if (auto ok = read_graf(*graf, park); !ok) return std::unexpected(ok.error());

    // The order check leaves each repeatable group contiguous and in this order,
    // so one pass over the file keeps the groups' own file order.
    for (const RawChunk& c : *chunks) {
        // Both tags share one record layout and differ only in the list they end up in.
        if (c.tag == CHUNK_CRET || c.tag == CHUNK_PERS) {
            auto individual = read_individual(c.body);
            if (!individual) return std::unexpected(individual.error());
            (c.tag == CHUNK_CRET ? park.individuals : park.visitors).push_back(*individual);
        } else if (c.tag == CHUNK_NSPC) {
            auto species = read_species(c.body);
            if (!species) return std::unexpected(species.error());
            park.species.push_back(std::move(*species));
        } else if (c.tag == CHUNK_EML) {
            auto mail = read_mail(c.body);
            if (!mail) return std::unexpected(mail.error());
            park.mails.push_back(std::move(*mail));
        }
    }

    // The raw body of each chunk is kept beside the decoded forms, in file order.
    park.chunks.reserve(chunks->size());
    for (const RawChunk& c : *chunks) park.chunks.push_back({c.tag, {c.body.begin(), c.body.end()}});
    return park;
}

std::string decode_name_field(const LegacyMap& map) {
    // The field covers header bytes 14 to 31. Unlike the mail date it needs no NUL: if none is
    // found, all 18 bytes are the name.
    auto field = std::span<const std::uint8_t>(map.header).subspan(14, 18);
    auto end = std::find(field.begin(), field.end(), 0);
    return decode_windows1252(std::span<const std::uint8_t>(field.begin(), end));
}

// Maps the 1000 ids from LEGACY_MAIL_ID_BASE on to 0 to 999; an id on either side gives nothing.
// The lower test also keeps the subtraction from wrapping.
std::optional<std::uint32_t> mail_index(std::uint32_t mail_id) {
    if (mail_id < LEGACY_MAIL_ID_BASE || mail_id > LEGACY_MAIL_ID_BASE + 999) return std::nullopt;
    return mail_id - LEGACY_MAIL_ID_BASE;
}

}  // namespace vale_formats
