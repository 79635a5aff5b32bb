#pragma once
// Four list-based pages: the Park Census (the park's plants and animals by
// abundance, marking those eaten too much or starving), the Species Checklist
// (the species seen, identified ones first and ticked), the Field Guide (an
// index per category and one encyclopedia page per species, with its song)
// and Email (the park's letters; Back, Delete, Yes and No reach the
// simulation as mail actions). Census and Checklist are snapshots of the
// moment their page opens.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vale_formats/text_resources.hpp"
#include "vale_game/pda/common.hpp"
#include "vale_game/pda/list.hpp"

namespace vale_game::pda {

// ---- Census.

struct CensusRow {
    std::string text;
    bool marked = false;
    bool overeaten = false;
    bool starving = false;
    friend bool operator==(const CensusRow&, const CensusRow&) = default;
};

// The census order, largest history first, by its own passes: in a pass,
// going up from the first entry, an entry with a smaller history than the
// next moves to the end and its place is examined again; a pass without a
// move ends it. Entries of equal history do not keep their order.
void census_order(std::vector<SpeciesEntry>& entries);
// The plants' and the animals' rows.
std::array<std::vector<CensusRow>, 2> census_rows(std::vector<SpeciesEntry> species);
CensusRow census_row(const SpeciesEntry& entry);

struct CensusPage {
    std::array<ScrollList, 2> lists;
    std::array<std::vector<CensusRow>, 2> rows;

    static CensusPage open(const PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;
};

// ---- Checklist.

struct ChecklistRow {
    std::string name;
    bool identified = false;
    friend bool operator==(const ChecklistRow&, const ChecklistRow&) = default;
};
// The plants' and the animals' rows: identified species first, then by name.
std::array<std::vector<ChecklistRow>, 2> checklist_rows(const std::vector<SpeciesEntry>& species);

struct ChecklistPage {
    std::array<ScrollList, 2> lists;
    std::string title;
    std::array<std::vector<ChecklistRow>, 2> rows;

    static ChecklistPage open(const PdaContext& ctx);
    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;
};

// ---- Field Guide.

inline constexpr std::uint32_t ENCYCLOPEDIA_BASE = 13000;
inline constexpr std::uint32_t GUIDE_PICTURE_BASE = 12000;
inline constexpr std::uint32_t GUIDE_INDEX_BASE = 12500;

struct GuideSpecies {
    std::string name;
    ObjectType object_type = 0;
    friend bool operator==(const GuideSpecies&, const GuideSpecies&) = default;
};

struct FieldGuidePage {
    // The category's index is shown.
    struct IndexView {};
    // A species is chosen but its page is missing.
    struct MissingPage {};
    using Shown = std::variant<IndexView, MissingPage, vale_formats::EncyclopediaPage>;

    std::vector<GuideSpecies> species;
    Shown page = IndexView{};
    std::uint8_t category = 0;
    Rect previous_rect{};
    Rect next_rect{};
    Rect sound_rect{523, 67, 43, 43};
    ObjectType object_type = 0;
    bool has_song = false;

    static FieldGuidePage open(const PdaContext& ctx);
    void set_category(std::uint8_t category, const PdaContext& ctx);
    void select(ObjectType type, const PdaContext& ctx);
    bool index_view() const { return std::holds_alternative<IndexView>(page); }

    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
    std::optional<PdaTooltip> hover(std::int32_t x, std::int32_t y) const;
    // The index row under a point.
    std::optional<std::size_t> index_row_at(const ui8::BitmapFonts& fonts, std::int32_t x, std::int32_t y) const;
};

// ---- Email.

inline constexpr std::uint32_t EMAIL_BASE = 16000;

struct MailRow {
    std::string date;
    std::int32_t id = 0;
    std::uint16_t kind = 0;
    bool read = false;
    bool answered = false;
    friend bool operator==(const MailRow&, const MailRow&) = default;
};

// Whether a letter of that kind asks a yes-or-no question.
bool mail_asks_question(std::uint16_t kind);
// The letter's text, none when it is missing or unreadable.
std::optional<vale_formats::Email> read_email(const PdaContext& ctx, std::uint16_t kind);

struct OpenMail {
    MailRow row;
    std::optional<vale_formats::Email> email;
    // Yes and No are shown.
    bool question = false;
};

struct EmailPage {
    ScrollList list;
    std::vector<MailRow> rows;
    std::optional<OpenMail> open_mail;

    static EmailPage open(const PdaContext& ctx);
    // The inbox as the world holds it now, list view.
    void rebuild(const PdaContext& ctx);
    void open_message(std::uint64_t row, PdaContext& ctx);
    // Closes an open message, telling the simulation; nothing without one.
    void close_message(PdaContext& ctx);
    // Ends the list's press and opens a row pressed without a drag.
    void release(PdaContext& ctx);

    void draw(FrameBuffer& frame, const PdaContext& ctx) const;
    PdaAction press(std::int32_t x, std::int32_t y, PdaContext& ctx);
};

}  // namespace vale_game::pda
