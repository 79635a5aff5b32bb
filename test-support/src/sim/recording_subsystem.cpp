#include "vale_test/sim/recording_subsystem.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

namespace vale_test {

namespace {

// Indexed by the position of the alternative in vale_sim::Command, so the order must follow the
// variant. The assertion below compares the lengths only: two swapped names would still compile
// and log the wrong command.
constexpr std::string_view COMMAND_NAMES[] = {
    "GenerateMap", "StartPark",   "Place",         "Bulldoze",     "Net",          "AdvisorRequest",
    "DropFreeItems", "SetPaused", "SetMapCategories", "TypedWord", "AddClock",     "MarkClock",
    "SetNoPeeks",  "SetViewport", "TriggerDisaster", "SetDisastersOff", "SetAdvisorOn", "AdvisorFlag",
    "AdvisorDone", "MailAction",  "Identify",      "SetClimate",   "SetGraphSlots",
};
static_assert(std::size(COMMAND_NAMES) == std::variant_size_v<vale_sim::Command>);

}  // namespace

// Entries start with the subsystem's name and a dot, so a prefix has to include them; containing()
// finds a call whichever subsystem made it.
std::vector<std::string> CallLog::matching(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const auto& call : calls) {
        if (call.starts_with(prefix)) found.push_back(call);
    }
    return found;
}

std::vector<std::string> CallLog::containing(std::string_view part) const {
    std::vector<std::string> found;
    for (const auto& call : calls) {
        if (call.find(part) != std::string::npos) found.push_back(call);
    }
    return found;
}

void RecordingSubsystem::record(std::string call) { log_->calls.push_back(fmt::format("{}.{}", name_, call)); }

void RecordingSubsystem::visit_type(vale_sim::SimContext&, vale_sim::VisitPhase phase, vale_sim::ObjectType type) {
    record(fmt::format("visit_type({}, {})", std::to_underlying(phase), type));
}

void RecordingSubsystem::period_step(vale_sim::SimContext&, vale_sim::PeriodPhase phase) {
    record(fmt::format("period_step({})", std::to_underlying(phase)));
}

bool RecordingSubsystem::offer_arrival(vale_sim::SimContext&, vale_sim::ObjectType type) {
    // Logged before the answer, so refused offers appear in the log too.
    record(fmt::format("offer_arrival({})", type));
    return claimed_arrivals.contains(type);
}

void RecordingSubsystem::tick_type(vale_sim::SimContext&, vale_sim::ObjectType type) {
    if (log_tick_type) record(fmt::format("tick_type({})", type));
}

void RecordingSubsystem::tick(vale_sim::SimContext&) { record("tick"); }

void RecordingSubsystem::idle(vale_sim::SimContext&) { record("idle"); }

void RecordingSubsystem::notify(vale_sim::SimContext& ctx, vale_sim::NotifyPhase phase,
                                vale_sim::Situation& situation) {
    record(fmt::format("notify({})", std::to_underlying(phase)));
    // The hook runs after the entry is written, so whatever it logs itself comes later. An unset
    // hook is skipped.
    if (on_notify) on_notify(ctx, phase, situation);
}

bool RecordingSubsystem::command(vale_sim::SimContext&, const vale_sim::Command& command) {
    record(fmt::format("command({})", COMMAND_NAMES[command.index()]));
    // Claims go by variant index, not by content: claiming one index claims all commands of that
    // kind.
    return claimed_commands.contains(command.index());
}

bool RecordingSubsystem::typed_word(vale_sim::SimContext&, std::string_view word) {
    record(fmt::format("typed_word({})", word));
    return claimed_words.contains(std::string(word));
}

void RecordingSubsystem::reset(vale_sim::SimContext& ctx) {
    record("reset");
    if (on_reset) on_reset(ctx);
}

void RecordingSubsystem::export_session(std::vector<std::uint8_t>& out) const {
    // Appends, leaving bytes already in out untouched.
    out.insert(out.end(), session.begin(), session.end());
}

vale_sim::LoadResult RecordingSubsystem::import_session(vale_sim::ByteCursor& in) {
    // Keeps all remaining input before anything else, so a test can see it even when the import
    // then fails. On failure the cursor is not moved.
    imported = std::vector<std::uint8_t>(in.begin(), in.end());
    if (import_error) return std::unexpected(*import_error);
    // Takes everything unless import_reads says otherwise, and never more than there is: asking
    // for 10 of 4 bytes reads 4.
    const std::size_t reads = std::min(import_reads.value_or(in.size()), in.size());
    in = in.subspan(reads);
    return {};
}

std::unique_ptr<vale_sim::Subsystem> RecordingSubsystem::clone_box() const {
    // Copies the answers, hooks and session bytes as they are now; the copy goes on writing to the
    // same log.
    return std::make_unique<RecordingSubsystem>(*this);
}

vale_sim::SubsystemFactory recording_factory(std::shared_ptr<CallLog> log,
                                             std::function<void(RecordingSubsystem&)> setup) {
    return [log = std::move(log), setup = std::move(setup)] {
        // Counts calls of the factory, not subsystems.
        log->lists_made += 1;
        vale_sim::SubsystemList list;
        for (const auto name : SUBSYSTEM_NAMES) {
            auto subsystem = std::make_unique<RecordingSubsystem>(std::string(name), log);
            // Called once for each subsystem, before it joins the list; setup can tell them apart
            // by name.
            if (setup) setup(*subsystem);
            list.push_back(std::move(subsystem));
        }
        return list;
    };
}

RecordingSubsystem& recording(vale_sim::SubsystemList& list, std::string_view name) {
    for (auto& subsystem : list) {
        if (subsystem->name() == name) {
            // A subsystem of another type with the same name is passed over and the search goes
            // on.
            if (auto* found = dynamic_cast<RecordingSubsystem*>(subsystem.get())) return *found;
        }
    }
    std::fprintf(stderr, "no recording subsystem named %.*s\n", static_cast<int>(name.size()), name.data());
    std::abort();
}

}  // namespace vale_test
