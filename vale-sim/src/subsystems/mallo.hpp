#pragma once
// The advisor's logic. It draws and plays nothing: it decides when the advisor
// peeks into the park view, when it comes on screen and what it says, and
// hands those decisions to the park screen as game events. It remembers which
// advice lines it has spoken in usage records saved with the park.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "subsystems/mallo_advice.hpp"
#include "subsystems/mallo_state.hpp"
#include "vale_sim/events.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/world.hpp"

namespace vale_sim {

// An appearance holds this many lines, now and then one more.
inline constexpr std::size_t APPEARANCE_LINES = 3;

// Report phase 0: adds the species that lapsed and the species with losses
// to the advisor's running totals.
void gather_advice_figures(SimContext& ctx, Situation& situation);
// Report phase 1: the advice scores, in topic order; returns whether more than
// two placements in a row were refused (the terrain mode).
bool score_advice_topics(SimContext& ctx, const Usage& usage, Situation& situation);
// Sorts the topics by score and collects the lines of the best ones, with the
// greeting, farewell, exit sound, snack and fillers; none when no topic gives
// a line.
std::optional<Appearance> build_appearance(SimContext& ctx, Usage& usage, Situation& situation, bool terrain_mode,
                                           Side side);

class Mallo : public Subsystem {
public:
    Usage usage;
    Session session;

    std::string fmt() const override;
    std::string_view name() const override { return "mallo"; }
    void notify(SimContext& ctx, NotifyPhase phase, Situation& situation) override;
    bool command(SimContext& ctx, const Command& command) override;
    bool typed_word(SimContext& ctx, std::string_view word) override;
    void save_park(std::vector<std::uint8_t>& out) const override;
    LoadResult load_park(ByteCursor& in) override;
    void export_session(std::vector<std::uint8_t>& out) const override;
    LoadResult import_session(ByteCursor& in) override;
    std::unique_ptr<Subsystem> clone_box() const override;
};

}  // namespace vale_sim
