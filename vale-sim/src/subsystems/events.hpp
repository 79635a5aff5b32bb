#pragma once
// The mail: at every report the park's figures are gathered, the mail topics
// scored and letters sent into the inbox (promotions of the ranger, news after
// a disaster, tips and offers). The player's answers pay awards, deliver the
// offered visitors or animals, grant free items and bring income.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vale_sim/object_types.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

struct Catalog;

// Mail topics with rules of their own.
inline constexpr std::uint8_t TOPIC_PROMOTION = 2;
inline constexpr std::uint8_t TOPIC_TIPS = 4;
inline constexpr std::uint8_t TOPIC_NEWS = 7;
inline constexpr std::uint8_t TOPIC_OFFERS = 8;

// Indexes into the situation's `figures`.
namespace figure {
inline constexpr std::size_t SPECIES = 0;
// Species of category 0, 1, 2, 4, 5 and 6: figures 1 to 6.
inline constexpr std::size_t TREES = 1;
inline constexpr std::size_t SHRUBS = 2;
inline constexpr std::size_t FLOWERS = 3;
inline constexpr std::size_t MAMMALS = 4;
inline constexpr std::size_t BIRDS = 5;
inline constexpr std::size_t REPTILES = 6;
// Species by climate grade: good, fair, poor.
inline constexpr std::size_t CLIMATE_GOOD = 7;
inline constexpr std::size_t CLIMATE_FAIR = 8;
inline constexpr std::size_t CLIMATE_POOR = 9;
// Species whose long-term population has stayed at 2 or more.
inline constexpr std::size_t STEADY = 10;
inline constexpr std::size_t VISITORS = 11;
// Populations of four facility types: DELIVERY_TYPE, FIRE_GUARD_TYPE,
// BIN_TYPE and ROAD_TYPE.
inline constexpr std::size_t DELIVERIES = 12;
inline constexpr std::size_t FIRE_GUARDS = 13;
inline constexpr std::size_t BINS = 14;
inline constexpr std::size_t ROADS = 15;
// Never filled in.
inline constexpr std::size_t UNUSED = 16;
}  // namespace figure


// The score that sends a promotion; other topics send at 800000.
inline constexpr std::int32_t PROMOTION_SCORE = 1000000;
inline constexpr std::int32_t MAIL_SCORE = 800000;

// Between two batches of mail while the player keeps being refused.
inline constexpr std::uint64_t HINT_MAIL_INTERVAL_MS = 120000;
inline constexpr std::size_t INBOX_LIMIT = 20;

// Offered visitors (type 0) or animals: brought to a delivery point and paid for.
struct MailOffer {
    std::uint8_t count = 0;
    std::uint32_t amount = 0;
    std::uint32_t sound = 0;
    ObjectType object_type = 0;
    friend bool operator==(const MailOffer&, const MailOffer&) = default;
};
// Free placements of a type; a count of 0 takes the grant back.
struct MailGrant {
    ObjectType object_type = 0;
    std::uint16_t count = 0;
    friend bool operator==(const MailGrant&, const MailGrant&) = default;
};
struct MailIncome {
    std::uint32_t amount = 0;
    friend bool operator==(const MailIncome&, const MailIncome&) = default;
};
struct MailNothing {
    friend bool operator==(const MailNothing&, const MailNothing&) = default;
};
// What accepting a letter does.
using MailEffect = std::variant<MailOffer, MailGrant, MailIncome, MailNothing>;

// The effect of a letter kind; none for a letter that offers nothing.
std::optional<MailEffect> mail_action(std::uint16_t kind);
// The effects of every letter that has one, in inbox order.
std::vector<MailEffect> mail_actions(std::span<const Message> messages);
// The award paid when a letter of this kind is first opened.
std::optional<Money> mail_award(std::uint16_t kind);

void apply_mail_action(SimContext& ctx, const MailEffect& effect);

enum class DeliveryResult : std::uint8_t {
    Delivered = 0,
    // The park has no delivery point.
    NoDeliveryPoint = 1,
    // A place could not be found or the creature could not be made.
    Stopped = 2,
};
struct Delivery {
    DeliveryResult result = DeliveryResult::Delivered;
    std::uint32_t placed = 0;
    friend bool operator==(const Delivery&, const Delivery&) = default;
};
// Brings `count` creatures of the type to a randomly chosen delivery point,
// each on a free land cell near it.
Delivery deliver_item(SimContext& ctx, ObjectType type, std::uint32_t count);

// Whether a species of the type counts in the figures: present, not a visitor
// facility, and a tree or buyable by this ranger.
bool counts_as_species(const World& world, const Catalog& catalog, ObjectType type);

// Whether the figures earn the ranger the next class; never for an Elk or a
// park without species.
bool promotion_due(std::span<const std::uint32_t, FIGURE_COUNT> figures, RangerClass ranger_class,
                   std::uint32_t identifications);

// Report phase 0: the figures of the park and the species that vanished.
void gather_mail_figures(SimContext& ctx, Situation& situation);
// Report phase 1: the scores of the mail topics, in topic order.
void score_mail_topics(SimContext& ctx, Situation& situation);
// Report phase 3: one letter for each topic that scored.
void send_mail(SimContext& ctx, Situation& situation);
// Puts a letter of the kind at the front of the inbox.
void send_letter(SimContext& ctx, std::uint16_t kind);

class Events : public Subsystem {
public:
    // The clock when mail was last sent while the player kept being refused.
    std::optional<std::uint64_t> hint_mail_ms;

    std::string fmt() const override;
    std::string_view name() const override { return "events"; }
    void notify(SimContext& ctx, NotifyPhase phase, Situation& situation) override;
    bool command(SimContext& ctx, const Command& command) override;
    bool typed_word(SimContext& ctx, std::string_view word) override;
    void export_session(std::vector<std::uint8_t>& out) const override;
    LoadResult import_session(ByteCursor& in) override;
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
