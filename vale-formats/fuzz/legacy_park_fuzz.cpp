// Saved parks of the earlier edition from any bytes: an accepted park has its
// chunks in the one allowed order, a map of checked size and terrain, and
// species rings and mail dates that the import can use as they are.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/legacy_park.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/legacy_park_writer.hpp"

using namespace vale_formats;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    // The small park on a small map, so that mutations reach the chunks after it.
    LegacyParkWriter small = small_legacy_park(3, 7);
    small.width = 9;
    small.height = 5;
    small.terrain.assign(45, 1);
    small.terrain[20] = 0x32;
    small.terrain[21] = 0x04;
    small.terrain[22] = 0x09;
    LegacyParkWriter bare;
    bare.width = 1;
    bare.height = 1;
    bare.ranger_name = "Eighteen bytes lon";
    // A 1 × 1 map makes an odd-length chunk, followed directly by the next one.
    return {small.bytes(), bare.bytes(), vale_fuzz::sample_file(std::string(sample::LEGACY_PARK_FILE))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto park = LegacyPark::parse(vale_fuzz::bytes(data, size));
    if (!park) {
        vale_fuzz::check_error(park.error());
        return 0;
    }
    const LegacyMap& map = park->map;
    require(map.width >= 1 && map.width <= 128 && map.height >= 1 && map.height <= 128 && map.climate <= 8);
    require(map.terrain.size() == std::size_t{map.width} * map.height);
    for (std::uint8_t cell : map.terrain) {
        const unsigned kind = cell & 7u;
        require(kind == 1 || kind == 2 || kind == 4);
    }
    require(park->stat[44] <= 2);
    for (const auto& species : park->species) {
        for (std::size_t ring = 0; ring < 5; ++ring) {
            require(species.rings[ring].samples.size() == LEGACY_RING_CAPACITIES[ring]);
            require(species.rings[ring].position < LEGACY_RING_CAPACITIES[ring]);
        }
    }
    for (const auto& mail : park->mails) {
        require(mail.date_text.find('\0') == std::string::npos);
        if (auto index = mail_index(mail.mail_id)) require(*index < 1000 && *index + LEGACY_MAIL_ID_BASE == mail.mail_id);
    }
    (void)decode_name_field(map);

    // INFO, MAP, STAT first and GRAF last; one record for every repeatable chunk.
    const auto& chunks = park->chunks;
    require(chunks.size() == 4 + park->individuals.size() + park->visitors.size() + park->species.size() + park->mails.size());
    require(chunks[0].tag == CHUNK_INFO && chunks[1].tag == CHUNK_MAP && chunks[2].tag == CHUNK_STAT);
    require(chunks.back().tag == CHUNK_GRAF);
    require(chunks[1].body.size() == LEGACY_MAP_HEADER_SIZE + map.terrain.size());
    return 0;
}
