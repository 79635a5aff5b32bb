#pragma once
// Stand-ins for the six simulation subsystems that write every call the core
// makes into one shared log, so tests can check the schedule of a tick, a
// period and a command. Each can be told to claim commands, words and
// arrivals, to carry session bytes, and to act inside `notify`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vale_sim/subsystem.hpp"
#include "vale_sim/world.hpp"

namespace vale_test {

// Calls as "name.operation(arguments)": "plants.visit_type(0, 3)",
// "mallo.notify(4)", "hazards.idle", "events.command(MailAction)".
struct CallLog {
    std::vector<std::string> calls;
    // How many lists the factory has made.
    int lists_made = 0;

    // The calls that start with `prefix` (e.g. "visitors." or "mallo.notify").
    std::vector<std::string> matching(std::string_view prefix) const;
    // The calls that contain `part` anywhere (e.g. ".idle").
    std::vector<std::string> containing(std::string_view part) const;
    void clear() { calls.clear(); }
};

class RecordingSubsystem : public vale_sim::Subsystem {
public:
    RecordingSubsystem(std::string name, std::shared_ptr<CallLog> log) : name_(std::move(name)), log_(std::move(log)) {}

    // Whether tick_type is written to the log (it is called for every type
    // with a population on every tick).
    bool log_tick_type = true;
    // Command variant indexes (`Command::index()`) this subsystem handles.
    std::set<std::size_t> claimed_commands;
    std::set<std::string> claimed_words;
    std::set<vale_sim::ObjectType> claimed_arrivals;
    // What export_session writes.
    std::vector<std::uint8_t> session;
    // What import_session received, and how many bytes it reads of it.
    std::optional<std::vector<std::uint8_t>> imported;
    std::optional<std::size_t> import_reads;
    // An import error text to answer with.
    std::optional<std::string> import_error;
    // Runs inside notify, with the lent record.
    std::function<void(vale_sim::SimContext&, vale_sim::NotifyPhase, vale_sim::Situation&)> on_notify;
    // Runs inside reset.
    std::function<void(vale_sim::SimContext&)> on_reset;

    std::string fmt() const override { return name_; }
    std::string_view name() const override { return name_; }
    void visit_type(vale_sim::SimContext& ctx, vale_sim::VisitPhase phase, vale_sim::ObjectType type) override;
    void period_step(vale_sim::SimContext& ctx, vale_sim::PeriodPhase phase) override;
    bool offer_arrival(vale_sim::SimContext& ctx, vale_sim::ObjectType type) override;
    void tick_type(vale_sim::SimContext& ctx, vale_sim::ObjectType type) override;
    void tick(vale_sim::SimContext& ctx) override;
    void idle(vale_sim::SimContext& ctx) override;
    void notify(vale_sim::SimContext& ctx, vale_sim::NotifyPhase phase, vale_sim::Situation& situation) override;
    bool command(vale_sim::SimContext& ctx, const vale_sim::Command& command) override;
    bool typed_word(vale_sim::SimContext& ctx, std::string_view word) override;
    void reset(vale_sim::SimContext& ctx) override;
    void export_session(std::vector<std::uint8_t>& out) const override;
    vale_sim::LoadResult import_session(vale_sim::ByteCursor& in) override;
    std::unique_ptr<vale_sim::Subsystem> clone_box() const override;

private:
    void record(std::string call);
    std::string name_;
    std::shared_ptr<CallLog> log_;
};

// The names of the six, in their fixed order.
inline constexpr std::string_view SUBSYSTEM_NAMES[] = {"visitors", "plants", "animals", "hazards", "events", "mallo"};

// A factory of six recording subsystems named as the real ones; `setup` runs
// on each new one (may be empty).
vale_sim::SubsystemFactory recording_factory(std::shared_ptr<CallLog> log,
                                             std::function<void(RecordingSubsystem&)> setup = {});

// The recording subsystem of that name in a list made by `recording_factory`.
RecordingSubsystem& recording(vale_sim::SubsystemList& list, std::string_view name);

}  // namespace vale_test
