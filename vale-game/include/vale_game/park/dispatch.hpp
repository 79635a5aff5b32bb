#pragma once
// The one road from the park screen, the computer and the overlay to the
// simulation: a request is sent through the context and the sound effects its
// events call for are played at once. Also the disaster sounds of a tick and
// the menu bar's snapshot of the game state.

#include <cstdint>
#include <vector>

#include "vale_game/common/context.hpp"
#include "vale_game/ui8/menu_bar.hpp"
#include "vale_sim/catalog.hpp"
#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"

namespace vale_game::park {

// Effects of the park's requests.
namespace sounds {
inline constexpr std::uint32_t SCROLL_LOOP = 20001;
inline constexpr std::uint32_t CHOOSE = 20010;
inline constexpr std::uint32_t TAB = 20011;
inline constexpr std::uint32_t PAGE = 20013;
inline constexpr std::uint32_t CARD = 20014;
inline constexpr std::uint32_t PANELS = 20015;
inline constexpr std::uint32_t COMPUTER = 20022;
inline constexpr std::uint32_t PLACED_PLANT = 20023, PLACED_ANIMAL = 20024, PLACED_PEOPLE = 20025;
inline constexpr std::uint32_t NETTED = 20026, BULLDOZED = 20027;
inline constexpr std::uint32_t CHEAT_MONEY = 20061;
inline constexpr std::uint32_t REFUSED = 20065;
inline constexpr std::uint32_t NEW_MAIL = 20084;
inline constexpr std::uint32_t BIRD_SONG_BASE = 21001;
}  // namespace sounds

// By DisasterKind: Fire, Kudzu, GarbageDump, Aliens.
inline constexpr std::uint16_t DISASTER_SOUNDS[] = {4000, 4003, 4001, 4002};

// Sends the command, plays the sounds of its events in order and answers the events.
std::vector<vale_sim::GameEvent> dispatch_request(common::GameContext& ctx, vale_sim::Command command);

// Flips the Park Map category of a tab position (0..6) through the dispatch;
// another position does nothing.
void toggle_map_category(common::GameContext& ctx, unsigned position);

// The effect ids the events call for, each once, in order of first appearance.
std::vector<std::uint32_t> sounds_for_events(const std::vector<vale_sim::GameEvent>& events,
                                             const vale_sim::Catalog& catalog);
// The sound of each disaster that started, each once.
std::vector<std::uint32_t> disaster_sounds(const std::vector<vale_sim::GameEvent>& events);

// The game state the menu bar shows, taken afresh before each use.
ui8::MenuBarState menu_bar_state_of(const common::GameContext& ctx);

}  // namespace vale_game::park
