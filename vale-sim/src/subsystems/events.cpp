/*
 * Runs the mail at report time and carries out the player's answers to letters. A report passes
 * through notify phase by phase, and the Situation takes the figures to the scoring and on to the
 * sending. The clock value in hint_mail_ms spaces the mail out while refusals go on, and it is
 * kept with the session. Answers arrive through command, where a letter's read and answered flags
 * keep its award and its effect from being given twice.
 */
#include "subsystems/events.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "save_reader.hpp"
#include "save_writer.hpp"
#include "vale_base/int.hpp"
#include "vale_sim/simulation.hpp"

namespace vale_sim {

namespace {

constexpr std::string_view MAIL_WORD = "POSTY";

// The player keeps being refused while the advisor watches: mail then comes
// at most once per interval.
bool hint_condition(const World& world) { return world.advisor_on && world.refusal_streak > REPORT_STREAK; }

}  // namespace

std::string Events::fmt() const {
    return hint_mail_ms ? fmt::format("Events {{ hint_mail_ms: Some({}) }}", *hint_mail_ms)
                        : std::string("Events { hint_mail_ms: None }");
}

std::unique_ptr<Subsystem> Events::clone_box() const { return std::make_unique<Events>(*this); }

void Events::notify(SimContext& ctx, NotifyPhase phase, Situation& situation) {
    const World& world = ctx.world;
    switch (phase) {
        case NotifyPhase::Figures: gather_mail_figures(ctx, situation); break;
        case NotifyPhase::Scores: score_mail_topics(ctx, situation); break;
        case NotifyPhase::Mail:
            if (hint_condition(world)) {
                // Mail sent at 50000 holds back further batches until the clock reaches 170000.
                // Returning here leaves the stored time alone, so the wait is not prolonged; the
                // saturating sum cannot wrap round to a small value.
                if (hint_mail_ms && world.clock_ms < vale_base::sat_add(*hint_mail_ms, HINT_MAIL_INTERVAL_MS)) return;
                hint_mail_ms = world.clock_ms;
            } else {
                // Forgetting the time lets the first mail of the next run of refusals go out
                // without a wait.
                hint_mail_ms.reset();
            }
            send_mail(ctx, situation);
            break;
        case NotifyPhase::EveryTick:
            // Also checked between reports, so a streak that ends and starts again before the next
            // report does not inherit the old wait.
            if (!hint_condition(world)) hint_mail_ms.reset();
            break;
        default: break;
    }
}

// Returns false only for commands that are not mail actions; an unknown letter or answer still
// returns true and changes nothing.
bool Events::command(SimContext& ctx, const Command& command) {
    const auto* action = std::get_if<cmd::MailAction>(&command);
    if (action == nullptr) return false;
    // Only the five answers of the mail page exist; anything else is ignored.
    if (action->action > MAX_MAIL_ACTION) return true;
    World& world = ctx.world;
    auto found = std::ranges::find_if(world.messages, [&](const Message& m) { return m.id == action->message; });
    if (found == world.messages.end()) return true;

    // Any valid answer to an unread letter pays its award, deletion included. The read flag set at
    // the end prevents a second payment.
    if (!found->read) {
        if (const auto award = mail_award(found->kind)) {
            Park& park = world.park;
            park.budget.eco_awards = vale_base::sat_add(park.budget.eco_awards, *award);
            const Money before = park.money;
            park.money = vale_base::sat_add(park.money, *award);
            // At the upper limit the saturating sum leaves the money unchanged, and then no event
            // is sent.
            if (park.money != before) ctx.push(ev::MoneyChanged{park.money});
        }
    }

    if (action->action == MailAnswer::Delete) {
        std::erase_if(world.messages, [&](const Message& m) { return m.id == action->message; });
        return true;
    }
    bool carried_out = false;
    // Only an effect that was carried out marks the letter as answered; Yes to a letter without
    // one merely marks it read.
    if (action->action == MailAnswer::Yes && !found->answered) {
        if (const auto effect = mail_action(found->kind)) {
            const MailId id = found->id;
            apply_mail_action(ctx, *effect);
            carried_out = true;
            // The effect does not touch the inbox, but look the letter up again
            // rather than trust an iterator across it.
            found = std::ranges::find_if(world.messages, [&](const Message& m) { return m.id == id; });
            if (found == world.messages.end()) return true;
        }
    }
    found->read = true;
    if (carried_out) found->answered = true;
    return true;
}

// The word must match exactly, including case. The effects come as a list of their own, and the
// letters' read and answered flags are neither consulted nor set here.
bool Events::typed_word(SimContext& ctx, std::string_view word) {
    if (word != MAIL_WORD) return false;
    ctx.push(ev::Cheat{std::string(word)});
    for (const MailEffect& effect : mail_actions(ctx.world.messages)) apply_mail_action(ctx, effect);
    return true;
}

void Events::export_session(std::vector<std::uint8_t>& out) const {
    write_bool(out, hint_mail_ms.has_value());
    const std::uint64_t value = hint_mail_ms.value_or(0);
    // Low half first: 4294967298 is written as 2, then 1. Without a time, zeros are written, so
    // the block keeps its length.
    write_u32(out, static_cast<std::uint32_t>(value));
    write_u32(out, static_cast<std::uint32_t>(value >> 32));
}

LoadResult Events::import_session(ByteCursor& in) {
    const auto present = read_bool(in);
    if (!present) return std::unexpected(present.error());
    const auto low = read_u32(in);
    if (!low) return std::unexpected(low.error());
    const auto high = read_u32(in);
    if (!high) return std::unexpected(high.error());
    // Both halves have been read by now even when the flag is false, which leaves the cursor
    // behind the block; a failed read returns earlier and keeps the old time.
    if (*present) {
        hint_mail_ms = (std::uint64_t{*high} << 32) | *low;
    } else {
        hint_mail_ms.reset();
    }
    return {};
}

}  // namespace vale_sim
