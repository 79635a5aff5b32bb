#pragma once
// Where the park view meets two pieces that live beside it: the computer
// (the PDA, shown over the park as a popup) and the advisor's clip player,
// which peeks in, plays its scenes and holds the park's clock while it shows
// itself. The park view talks to them only through these interfaces and gets
// them from `open_pda` and `make_advisor`, the two places where they are
// connected.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vale_game/caption.hpp"
#include "vale_game/common/context.hpp"
#include "vale_render/frame.hpp"
#include "vale_sim/commands.hpp"
#include "vale_sim/events.hpp"

namespace vale_game::park {

// What a press on the computer did.
struct PdaHandled {};
struct PdaClosed {};
// Its print button: the page is to be exported under this title.
struct PdaPrint {
    std::string title;
};
using PdaPressResult = std::variant<PdaHandled, PdaClosed, PdaPrint>;

class PdaPort {
public:
    virtual ~PdaPort() = default;
    // Points are frame coordinates; the computer places its page itself.
    virtual PdaPressResult press(std::int32_t x, std::int32_t y, common::GameContext& ctx) = 0;
    virtual void release(std::int32_t x, std::int32_t y, common::GameContext& ctx) = 0;
    virtual void drag(std::int32_t x, std::int32_t y, common::GameContext& ctx) = 0;
    virtual void scroll(std::int32_t steps, std::int32_t x, std::int32_t y, common::GameContext& ctx) = 0;
    virtual void cancel_drag(common::GameContext& ctx) = 0;
    virtual void update(common::GameContext& ctx) = 0;
    // Leaving the computer with Escape: the page keeps what it must.
    virtual void leave_page(common::GameContext& ctx) = 0;
    // Draws the computer centred in the frame.
    virtual void draw(vale_render::FrameBuffer& frame, common::GameContext& ctx) = 0;
    // Draws the bare 640 × 480 page, for printing.
    virtual void draw_page(vale_render::FrameBuffer& page, common::GameContext& ctx) = 0;
    virtual std::optional<Caption> hover_tooltip(std::int32_t x, std::int32_t y, common::GameContext& ctx) = 0;
};

// The computer opened on the page kind of the context's `pda_page`; none while
// no computer is connected (the button then only clicks).
std::unique_ptr<PdaPort> open_pda(common::GameContext& ctx);

// The advisor as the park view sees it. The base class is an advisor that
// never shows itself.
class AdvisorPort {
public:
    virtual ~AdvisorPort() = default;
    virtual bool scene_playing() const { return false; }
    virtual bool peek_active() const { return false; }
    // A press during a scene asks the scene to end.
    virtual void request_end() {}
    // A press on the peeking advisor; answers whether it was hit.
    virtual bool peek_hit(std::int32_t, std::int32_t) { return false; }
    // One step; the commands it wants sent while it holds the clock.
    virtual std::vector<vale_sim::Command> update(common::GameContext&) { return {}; }
    virtual void play_events(const std::vector<vale_sim::GameEvent>&, common::GameContext&) {}
    virtual void draw(vale_render::FrameBuffer&, common::GameContext&) {}
};

std::unique_ptr<AdvisorPort> make_advisor(common::GameContext& ctx);

}  // namespace vale_game::park
