/*
 * Turns the four archives of a game directory into one shared store. open finds the directory and
 * hands it to load, which opens the archives; build then makes the index first, because the
 * animation definitions are looked up through it, and last the unfilled sprite slots. A failure on
 * the way ends the start with a GameDataError, while unreadable cursors cost only a warning. Later
 * lookups by id go through locate and resource, and each sprite is decoded inside its slot when
 * first asked for.
 */
#include "game_data/store.hpp"

#include <fmt/format.h>

#include "vale_base/log.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/game_dir.hpp"
#include "vale_formats/pe.hpp"

namespace game_data {

namespace {

constexpr std::string_view LOG_TARGET = "game_data::store";

constexpr std::uint32_t kind_value(ResourceType kind) { return static_cast<std::uint32_t>(kind); }

// Entries 0–9 and 246–255 of the standard system palette, in that order.
constexpr std::array<std::array<std::uint8_t, 3>, 20> FIXED_COLOURS = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

void apply_fixed_colours(vale_formats::Palette& palette) {
    for (std::size_t i = 0; i < FIXED_COLOURS.size(); ++i) {
        // The twenty entries go to both ends of the 256 colours: i = 9 stays at 9, i = 10 lands on
        // 246 and i = 19 on 255.
        std::size_t colour = i < 10 ? i : 236 + i;
        for (std::size_t c = 0; c < 3; ++c) palette.rgb[colour * 3 + c] = FIXED_COLOURS[i][c];
    }
}

Result<Archive> open_archive(const Path& dir, std::size_t i) {
    std::string_view name = vale_formats::ARCHIVE_NAMES[i];
    auto path = vale_formats::archive_path(dir, i);
    // This error keeps only a view of the name, so it relies on the characters behind
    // ARCHIVE_NAMES outliving it; Format below makes its own copy.
    if (!path) return std::unexpected(GameDataError::MissingArchive{name});
    auto archive = Archive::open(*path);
    if (!archive) return std::unexpected(GameDataError::Format{std::string(name), std::move(archive.error())});
    return std::move(*archive);
}

// The executable's cursors; play goes on without them.
vale_formats::CursorMap load_exe_cursors(const Path& dir) {
    auto path = vale_formats::resolve_nocase(dir, EXECUTABLE_NAME);
    // An absent executable gives an empty map without a warning; only one that is found but cannot
    // be read is logged.
    if (!path) return {};
    auto cursors = vale_formats::read_exe_cursors(*path);
    if (!cursors) {
        // An I/O error already names the file; a format error does not.
        if (cursors.error().get<FormatError::Io>())
            vale_base::log_warn(LOG_TARGET, "no custom cursors: {}", cursors.error().message());
        else
            vale_base::log_warn(LOG_TARGET, "no custom cursors: {}: {}", vale_base::path_text(*path),
                                cursors.error().message());
        return {};
    }
    return std::move(*cursors);
}

}  // namespace

std::string GameDataError::message() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MissingArchive>) {
                return fmt::format("{} not found in the game directory", v.path);
            } else if constexpr (std::is_same_v<T, Format>) {
                return fmt::format("{}: {}", v.what, v.source.message());
            } else {
                return v.message;
            }
        },
        value_);
}

std::optional<vale_base::Error> GameDataError::cause() const {
    if (const Format* f = get<Format>()) return vale_base::to_error(f->source);
    return std::nullopt;
}

Result<SharedGameData> GameData::open(const std::optional<Path>& game_dir) {
    auto dir = vale_formats::find_game_dir(game_dir);
    if (!dir) return std::unexpected(GameDataError::Missing{dir.error().message()});
    return load(*dir);
}

Result<SharedGameData> GameData::load(const Path& game_dir) {
    // Every archive is tried before any is judged, so the first missing or
    // malformed one in archive order is the one reported.
    std::array<Result<Archive>, ARCHIVE_COUNT> opened = {
        open_archive(game_dir, 0), open_archive(game_dir, 1), open_archive(game_dir, 2), open_archive(game_dir, 3)};
    std::array<Archive, ARCHIVE_COUNT> archives;
    for (std::size_t i = 0; i < ARCHIVE_COUNT; ++i) {
        if (!opened[i]) return std::unexpected(std::move(opened[i].error()));
        archives[i] = std::move(*opened[i]);
    }
    auto store = build(std::move(archives));
    if (!store) return std::unexpected(std::move(store.error()));
    // Cursors and directory must be set before the next step, which moves the store behind a
    // pointer to const.
    store->cursors = load_exe_cursors(game_dir);
    store->game_dir = game_dir;
    return std::make_shared<const GameData>(std::move(*store));
}

Result<SharedGameData> GameData::from_archives(std::array<Archive, ARCHIVE_COUNT> archives) {
    auto store = build(std::move(archives));
    if (!store) return std::unexpected(std::move(store.error()));
    return std::make_shared<const GameData>(std::move(*store));
}

Result<GameData> GameData::build(std::array<Archive, ARCHIVE_COUNT> archives) {
    GameData store;
    store.archives = std::move(archives);

    // A later archive's group replaces an earlier one's with the same key whole.
    for (std::size_t a = 0; a < ARCHIVE_COUNT; ++a) {
        for (const auto& group : store.archives[a].groups) {
            auto count = static_cast<std::uint32_t>(group.entries.size());
            // With the group at 100 holding 50 entries in one archive and 10 in a later one, the
            // index keeps 10, and ids 110 to 149 are no longer found.
            store.index[{kind_value(group.kind), group.first_id}] = IndexEntry{a, count};
        }
    }

    // The palette is taken from the main archive itself, never from a later one.
    auto palette_bytes = store.archives[0].entry(ResourceType::Palette, 0, 0);
    if (!palette_bytes) return std::unexpected(GameDataError::Missing{std::string(MISSING_PALETTE_MESSAGE)});
    auto palette = vale_formats::Palette::parse(*palette_bytes);
    if (!palette) return std::unexpected(GameDataError::Format{"master palette", std::move(palette.error())});
    store.palette = *palette;
    // This has to follow the parse, since it overwrites entries that came from the file.
    apply_fixed_colours(store.palette);

    auto objects = ObjectTable::parse(store.archives[0]);
    if (!objects) return std::unexpected(GameDataError::Format{"object table", std::move(objects.error())});
    store.objects = std::move(*objects);

    // Definitions are parsed now because the simulation's catalogue needs them
    // at once; one bad definition stops the start.
    const std::uint32_t animation_kind = kind_value(ResourceType::Animation);
    // Keys sort by kind and then by first id, so the groups of one kind lie side by side, and
    // (kind, 0) is the lowest key they can have.
    for (auto it = store.index.lower_bound({animation_kind, 0});
         it != store.index.end() && it->first.first == animation_kind; ++it) {
        // The end of the group is computed in 64 bits: a one-entry group at 4294967295 ends at
        // 4294967296, where a 32-bit sum would wrap to 0 and the loop would skip it.
        const std::uint64_t first = it->first.second;
        for (std::uint64_t id = first; id < first + it->second.count; ++id) {
            // Going through resource applies the same nearest-group rule as later lookups. An id
            // covered by two overlapping groups is visited twice but resolves to the same bytes
            // both times.
            auto bytes = store.resource(ResourceType::Animation, static_cast<std::uint32_t>(id));
            if (!bytes) continue;
            auto def = AnimationDef::parse_bytes(*bytes);
            if (!def) {
                return std::unexpected(
                    GameDataError::Format{fmt::format("animation definition {}", id), std::move(def.error())});
            }
            store.animations.insert_or_assign(static_cast<std::uint32_t>(id), std::move(*def));
        }
    }

    // One unfilled slot per sprite id of the index, empty slots included; the
    // sprites themselves are decoded on first request.
    const std::uint32_t sprite_kind = kind_value(ResourceType::Sprite);
    for (auto it = store.index.lower_bound({sprite_kind, 0});
         it != store.index.end() && it->first.first == sprite_kind; ++it) {
        const std::uint64_t first = it->first.second;
        // try_emplace builds the slot in place, which a type that can be neither copied nor moved
        // requires, and leaves an existing slot alone when groups overlap.
        for (std::uint64_t id = first; id < first + it->second.count; ++id)
            store.sprites.try_emplace(static_cast<std::uint32_t>(id));
    }
    return store;
}

std::optional<Location> GameData::locate(ResourceType kind, std::uint32_t id) const {
    // upper_bound gives the first key beyond (kind, id), so the key before it is the nearest at or
    // below. With groups at 100 (60 entries) and 150 (5 entries), id 152 gives index 2 of the
    // second, and id 157 gives nothing because 7 is past its end.
    auto it = index.upper_bound({kind_value(kind), id});
    if (it == index.begin()) return std::nullopt;
    --it;
    const auto& [key, entry] = *it;
    // When no group of this kind starts at or below the id, the step back lands on a lower kind.
    if (key.first != kind_value(kind)) return std::nullopt;
    // This cannot wrap: the kinds are equal here, so the key's first id is at most id.
    const std::uint32_t offset = id - key.second;
    if (offset >= entry.count) return std::nullopt;
    return Location{entry.archive, key.second, offset};
}

std::optional<std::span<const std::uint8_t>> GameData::resource(ResourceType kind, std::uint32_t id) const {
    auto at = locate(kind, id);
    if (!at) return std::nullopt;
    // The archive is asked by group and index, not by id, because it knows nothing of groups that
    // other archives have replaced.
    return archives[at->archive].entry(kind, at->first_id, at->index);
}

std::optional<std::span<const std::uint8_t>> GameData::sound(std::uint32_t id) const {
    return resource(ResourceType::Sound, id);
}

std::optional<std::span<const std::uint8_t>> GameData::voice(std::uint32_t id) const {
    return resource(ResourceType::MalloVoice, id);
}

bool GameData::has_sprite(std::uint32_t id) const { return resource(ResourceType::Sprite, id).has_value(); }

const Sprite* GameData::sprite(std::uint32_t id) const {
    auto slot = sprites.find(id);
    if (slot == sprites.end()) return nullptr;
    // The slot calls the decoder on the first request only. A failed decode fills it too, with
    // nothing, so later requests get null without another attempt.
    return slot->second.get([&] { return decode_sprite_entry(id); });
}

const SpriteSpans* GameData::sprite_spans(std::uint32_t id) const {
    auto slot = sprites.find(id);
    if (slot == sprites.end()) return nullptr;
    // This passes the same decoder as sprite does, because whichever of the two is called first
    // fills the slot for both.
    return slot->second.spans([&] { return decode_sprite_entry(id); });
}

// Runs only as the fill of a slot, which is what limits the warning below to one per sprite. An
// empty slot of the index gives nothing and logs nothing.
std::optional<Sprite> GameData::decode_sprite_entry(std::uint32_t id) const {
    auto bytes = resource(ResourceType::Sprite, id);
    if (!bytes) return std::nullopt;
    auto sprite = Sprite::parse(*bytes);
    if (!sprite) {
        // The sprite stays absent for the rest of the run; say so once.
        vale_base::log_warn(LOG_TARGET, "sprite {}: {}", id, sprite.error().message());
        return std::nullopt;
    }
    return std::move(*sprite);
}

const AnimationDef* GameData::animation_for_kind(std::uint16_t kind) const {
    // Kind 3 is looked up at 30150. The kind is widened first, and even 65535 gives 3306750, well
    // within 32 bits.
    auto it = animations.find(ANIMATION_KIND_BASE + ANIMATION_KIND_STRIDE * std::uint32_t{kind});
    return it == animations.end() ? nullptr : &it->second;
}

const Cursor* GameData::cursor(std::uint16_t id) const {
    auto it = cursors.find(id);
    return it == cursors.end() ? nullptr : it->second.get();
}

}  // namespace game_data
