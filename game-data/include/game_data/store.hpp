#pragma once
// The resource store: the four archives of the game directory and what every
// part of the game needs from them, built once at start-up and shared by
// reference count. After it is built nothing in it changes except that each
// sprite is decoded at most once, on its first request.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "vale_base/error.hpp"
#include "vale_formats/animation.hpp"
#include "vale_formats/archive.hpp"
#include "vale_formats/cursor.hpp"
#include "vale_formats/pe.hpp"
#include "vale_formats/format_error.hpp"
#include "vale_formats/object_table.hpp"
#include "vale_formats/palette.hpp"
#include "vale_formats/sprite.hpp"
#include "vale_formats/sprite_spans.hpp"

namespace game_data {

using Path = std::filesystem::path;
using vale_formats::AnimationDef;
using vale_formats::Archive;
using vale_formats::Cursor;
using vale_formats::FormatError;
using vale_formats::ObjectTable;
using vale_formats::ResourceType;
using vale_formats::Sprite;
using vale_formats::SpriteSpans;

inline constexpr std::size_t ARCHIVE_COUNT = 4;
// Animation definitions of object kinds live at this id plus 50 per kind; the
// visitor (kind 0) is the base id itself.
inline constexpr std::uint32_t ANIMATION_KIND_BASE = 30000;
inline constexpr std::uint32_t ANIMATION_KIND_STRIDE = 50;
inline constexpr std::string_view EXECUTABLE_NAME = "VERDALE.EXE";
inline constexpr std::string_view MISSING_PALETTE_MESSAGE = "master palette (VERDALE.VDT type 4 ID 0)";

// Why opening the store failed.
class GameDataError {
public:
    // An archive file is absent; holds its path relative to the game directory.
    struct MissingArchive {
        std::string_view path;
    };
    // A file or resource is malformed; `what` names what was being read.
    struct Format {
        std::string what;
        FormatError source;
    };
    // Something the game cannot start without is not there at all.
    struct Missing {
        std::string message;
    };
    using Variant = std::variant<MissingArchive, Format, Missing>;

    GameDataError(MissingArchive v) : value_(v) {}
    GameDataError(Format v) : value_(std::move(v)) {}
    GameDataError(Missing v) : value_(std::move(v)) {}

    const Variant& value() const { return value_; }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    std::string message() const;
    // The reader's error (with its own causes) for `Format`; nothing otherwise.
    std::optional<vale_base::Error> cause() const;

private:
    Variant value_;
};

template <class T>
using Result = std::expected<T, GameDataError>;

class GameData;
using SharedGameData = std::shared_ptr<const GameData>;

// Where a resource id lives: the archive, the first id of its group and its
// index in that group.
struct Location {
    std::size_t archive = 0;
    std::uint32_t first_id = 0;
    std::size_t index = 0;
    friend bool operator==(const Location&, const Location&) = default;
};

// The group of the resource index that serves a (kind, first id) key.
struct IndexEntry {
    std::size_t archive = 0;
    std::uint32_t count = 0;
    friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// (kind as its 32-bit value, first id) in that order.
using IndexKey = std::pair<std::uint32_t, std::uint32_t>;

// One sprite of the cache: filled once, on first request, with the decoded
// sprite or with nothing, and never changed afterwards. Concurrent first
// requests decode once; the others wait for the result. The sprite's runs of
// opaque pixels are found the same way, on their own first request: most
// sprites are only ever drawn through a cache of runs of the park's own.
class SpriteSlot {
public:
    SpriteSlot() = default;
    SpriteSlot(const SpriteSlot&) = delete;
    SpriteSlot& operator=(const SpriteSlot&) = delete;

    template <class Fill>
    const Sprite* get(Fill&& fill) const {
        std::call_once(once_, [&] {
            value_ = fill();
            filled_.store(true, std::memory_order_release);
        });
        return value_ ? &*value_ : nullptr;
    }
    // The runs of the sprite that `fill` gives (see `get`), or null when there
    // is no sprite.
    template <class Fill>
    const SpriteSpans* spans(Fill&& fill) const {
        const Sprite* sprite = get(std::forward<Fill>(fill));
        if (!sprite) return nullptr;
        std::call_once(spans_once_, [&] { spans_ = vale_formats::build_spans(*sprite); });
        return &spans_;
    }
    // Whether the slot has been filled (with a sprite or with nothing).
    bool filled() const { return filled_.load(std::memory_order_acquire); }

private:
    mutable std::once_flag once_;
    mutable std::optional<Sprite> value_;
    mutable std::atomic<bool> filled_{false};
    mutable std::once_flag spans_once_;
    mutable SpriteSpans spans_;
};

class GameData {
public:
    // Finds the game directory (the given one must hold the main archive) and loads it.
    static Result<SharedGameData> open(const std::optional<Path>& game_dir);
    // Opens the four archives of the directory, builds the store and reads the
    // executable's cursors (a failure there is only a warning).
    static Result<SharedGameData> load(const Path& game_dir);
    // Builds the store from four archives, by archive index; no game directory
    // and no cursors.
    static Result<SharedGameData> from_archives(std::array<Archive, ARCHIVE_COUNT> archives);

    // Where (kind, id) lives: only the nearest group at or below the id is
    // considered, so an id past its end is not found even when an earlier,
    // longer group of the same kind would cover it.
    std::optional<Location> locate(ResourceType kind, std::uint32_t id) const;
    // The resource's bytes, a view into its archive; nothing for an unknown id
    // or an empty slot.
    std::optional<std::span<const std::uint8_t>> resource(ResourceType kind, std::uint32_t id) const;
    // A sound file (DWD) by id.
    std::optional<std::span<const std::uint8_t>> sound(std::uint32_t id) const;
    // One of the advisor's spoken lines by id.
    std::optional<std::span<const std::uint8_t>> voice(std::uint32_t id) const;
    // Whether the sprite exists and is not an empty slot, without decoding it.
    bool has_sprite(std::uint32_t id) const;
    // The decoded sprite, or null when there is none or it cannot be decoded.
    // The first request decodes it; the answer stays the same for the store's
    // lifetime.
    const Sprite* sprite(std::uint32_t id) const;
    // The runs of opaque pixels of that sprite, found on the first request and
    // kept for the store's lifetime; null exactly when `sprite` is.
    const SpriteSpans* sprite_spans(std::uint32_t id) const;
    // The animation definition of object kind n (id 30000 + 50 n), or null.
    const AnimationDef* animation_for_kind(std::uint16_t kind) const;
    // The executable's cursor with that resource id, or null.
    const Cursor* cursor(std::uint16_t id) const;

    // The four archives, in the order of the archive names.
    std::array<Archive, ARCHIVE_COUNT> archives;
    ObjectTable objects;
    // Set when the store was loaded from a directory.
    std::optional<Path> game_dir;
    std::map<IndexKey, IndexEntry> index;
    // Red, green, blue per colour; the first and last ten are the fixed
    // system colours whatever the file says.
    vale_formats::Palette palette;
    std::map<std::uint32_t, AnimationDef> animations;
    std::map<std::uint32_t, SpriteSlot> sprites;
    // Read from the executable in the game directory; empty when it is missing
    // or cannot be read, which costs only the custom cursors.
    vale_formats::CursorMap cursors;

    GameData() = default;
    GameData(GameData&&) = default;
    GameData& operator=(GameData&&) = default;

private:
    static Result<GameData> build(std::array<Archive, ARCHIVE_COUNT> archives);
    std::optional<Sprite> decode_sprite_entry(std::uint32_t id) const;
};

}  // namespace game_data
