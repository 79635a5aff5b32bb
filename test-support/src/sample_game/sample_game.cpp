/*
 * Assembles a complete small game installation in memory and can write it out as a directory. The
 * object records are made first, and most of the other content is derived from them, so sprites,
 * animations, texts and sounds agree on the same ids. Each kind of resource is a map from id to
 * item, which is cut into groups of nearby ids and packed into one of four archives. Writing to
 * disk builds everything first, then stops at the first failure.
 */
#include "vale_test/sample_game.hpp"

#include "media.hpp"
#include "parts.hpp"
#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/game_dir.hpp"
#include "vale_test/animation_writer.hpp"
#include "vale_test/archive_writer.hpp"
#include "vale_test/object_table_writer.hpp"
#include "vale_test/sprite_writer.hpp"

namespace vale_test {

namespace {

using vale_formats::ResourceType;
using namespace sample_game;

// Runs of nearby ids share a group; short gaps inside a run become empty slots.
constexpr std::uint32_t LARGEST_GAP = 8;

// Needs a map that iterates in ascending id order. `first` is the id of the group's first slot and
// `next` the id the following slot would get. If 3035 is followed by 3040, `next` is 3036 and the
// gap 4, so four empty entries keep 3040 at its right position; a jump from 3001 to 3020 leaves a
// gap of 18 and starts a new group.
template <class Map, class Encode>
void add_groups(ArchiveWriter& archive, ResourceType kind, const Map& items, Encode encode) {
    std::vector<Bytes> entries;
    std::uint32_t first = 0, next = 0;
    for (const auto& [id, item] : items) {
        // The subtraction is unsigned, so an id below `next` would wrap to a huge gap. A gap of
        // exactly LARGEST_GAP still stays in the group.
        if (!entries.empty() && id - next > LARGEST_GAP) {
            archive.group(kind, first, std::move(entries));
            // A moved-from vector has no guaranteed contents; clearing it makes the emptiness test
            // below start the new group.
            entries.clear();
        }
        if (entries.empty()) first = next = id;
        for (; next < id; ++next) entries.emplace_back();
        entries.push_back(encode(item));
        next = id + 1;
    }
    // The last run has no following gap to close it. An empty map adds no group.
    if (!entries.empty()) archive.group(kind, first, std::move(entries));
}

}  // namespace

SampleGame build_sample_game() {
    const Records records = object_records();
    const auto defs = animation_defs(records);
    SpriteMap sprites;
    add_terrain_sprites(sprites);
    add_object_sprites(records, sprites);
    add_alien_layouts(sprites);
    add_front_sprites(sprites);
    add_park_sprites(sprites);
    add_pda_sprites(records, sprites);
    add_animation_frames(records, defs, sprites);

    ArchiveWriter main;
    main.group(ResourceType::Palette, 0, {write_palette(palette_rgb())});
    main.group(ResourceType::ObjectTable, vale_formats::OBJECT_TABLE_FIRST_ID, write_object_table_entries(records));
    add_groups(main, ResourceType::Sprite, sprites, [](const vale_formats::Sprite& s) { return encode_sprite(s); });
    add_groups(main, ResourceType::Animation, defs,
               [](const vale_formats::AnimationDef& d) { return write_animation_def(d); });

    // The credits stay with the game's own data; the computer's texts, the
    // sounds and the advisor's scripts and voice each have their archive.
    const auto copy = [](const Bytes& b) { return b; };
    ResourceMap texts = call_texts(records);
    ResourceMap credits;
    // Extracting moves entry 0 out of `texts`, so the computer's archive filled below does not
    // hold it a second time.
    credits.insert(texts.extract(0));
    add_groups(main, ResourceType::CallText, credits, copy);
    ArchiveWriter sound_archive, computer, mallo;
    add_groups(sound_archive, ResourceType::Sound, sounds(records), copy);
    add_groups(computer, ResourceType::CallText, texts, copy);
    add_groups(computer, ResourceType::Encyclopedia, encyclopedia_pages(records), copy);
    add_groups(computer, ResourceType::Email, emails(records), copy);
    add_groups(mallo, ResourceType::MalloMouth, mouth_scripts(), copy);
    add_groups(mallo, ResourceType::MalloGesture, gesture_scripts(), copy);
    add_groups(mallo, ResourceType::MalloVoice, voices(records), copy);

    SampleGame game;
    // The order matters: write_sample_game pairs these with ARCHIVE_NAMES by index.
    game.archives = {main.bytes(), sound_archive.bytes(), computer.bytes(), mallo.bytes()};
    game.executable = executable();
    game.files = {
        {std::string(sample::INI_FILE), game_ini()},
        {std::string(sample::CERTIFICATE_FILE), certificate_picture()},
        {std::string(sample::MUSIC_FILE), background_music()},
        {std::string(sample::LEGACY_PARK_FILE), legacy_park()},
    };
    return game;
}

// Files written before a failure stay on disk, and the error returned names the path that failed.
std::expected<void, vale_base::Error> write_sample_game(const std::filesystem::path& dir) {
    const SampleGame game = build_sample_game();
    auto write = [](const std::filesystem::path& path, const Bytes& bytes) -> std::expected<void, vale_base::Error> {
        if (auto made = vale_base::fs::create_dirs(path.parent_path()); !made)
            return std::unexpected(vale_base::Error(vale_base::path_text(path.parent_path()), vale_base::Error(made.error().message())));
        if (auto written = vale_base::fs::write_file(path, bytes); !written)
            return std::unexpected(vale_base::Error(vale_base::path_text(path), vale_base::Error(written.error().message())));
        return {};
    };
    for (std::size_t i = 0; i < game.archives.size(); ++i) {
        if (auto r = write(dir / vale_formats::ARCHIVE_NAMES[i], game.archives[i]); !r) return r;
    }
    if (!game.executable.empty()) {
        if (auto r = write(dir / "VERDALE.EXE", game.executable); !r) return r;
    }
    for (const auto& [path, bytes] : game.files) {
        if (auto r = write(dir / path, bytes); !r) return r;
    }
    return {};
}

}  // namespace vale_test
