/*
 * Adapts the computer and the advisor's clip player to the two port interfaces that the park view
 * works with. Each adapter owns its object by value and keeps no other state, so the object lives
 * exactly as long as the port a factory function returned. The game context comes in with each
 * call and the adapters don't store it. Most calls pass straight through; a press and a tooltip
 * are converted to the port's own result types.
 */
#include "vale_game/park/ports.hpp"

#include "vale_game/mallo/player.hpp"
#include "vale_game/pda/pda.hpp"

// The computer and the advisor's clip player connect to the park view here.

namespace vale_game::park {

namespace {

// The computer's pages see the game through a context of their own; it is
// made afresh from the game context for every call, so it never outlives it.
pda::PdaContext pda_context(common::GameContext& ctx) { return {ctx, ctx.fonts, ctx.sound_player}; }

class ComputerPort final : public PdaPort {
public:
    // The member is built through a static helper because opening needs a computer context in a
    // named local, which an initializer list cannot hold.
    explicit ComputerPort(common::GameContext& ctx) : pda_(open(ctx)) {}

    // The page's title is moved out for a print request and dropped when the computer closes.
    // Handled leaves the switch and shares the return at the end.
    PdaPressResult press(std::int32_t x, std::int32_t y, common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        auto result = pda_.press(x, y, pctx);
        switch (result.code) {
            case pda::PdaPressCode::Closed: return PdaClosed{};
            case pda::PdaPressCode::Print: return PdaPrint{std::move(result.title)};
            case pda::PdaPressCode::Handled: break;
        }
        return PdaHandled{};
    }
    void release(std::int32_t x, std::int32_t y, common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        pda_.release(x, y, pctx);
    }
    void drag(std::int32_t, std::int32_t y, common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        pda_.drag(y, pctx);
    }
    // The port takes the steps first and the computer takes them last. All three are plain
    // integers, so a swapped order would still compile.
    void scroll(std::int32_t steps, std::int32_t x, std::int32_t y, common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        pda_.scroll(x, y, steps, pctx);
    }
    void cancel_drag(common::GameContext&) override { pda_.cancel_drag(); }
    void update(common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        pda_.update(pctx);
    }
    void leave_page(common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        pda_.leave_page(pctx);
    }
    void draw(vale_render::FrameBuffer& frame, common::GameContext& ctx) override {
        auto pctx = pda_context(ctx);
        pda::draw_pda_page(frame, pda_, pctx);
    }
    void draw_page(vale_render::FrameBuffer& page, common::GameContext& ctx) override {
        const auto pctx = pda_context(ctx);
        pda_.draw(page, pctx);
    }
    std::optional<Caption> hover_tooltip(std::int32_t x, std::int32_t y, common::GameContext& ctx) override {
        const auto pctx = pda_context(ctx);
        const auto tip = pda_.hover_tooltip(x, y, pctx);
        // A tip without text counts as no tip, so the dereference below always has a value.
        if (!tip || !tip->text) return std::nullopt;
        // The caption's id tells the shell whether the hover moved to another
        // control; the page knows it in its own coordinates.
        const pda::PageOffset o = pda::page_offset(ctx);
        // The first lookup took screen coordinates and this one takes page coordinates. With a
        // page offset of (100, 40), the pointer at (130, 60) is looked up at (30, 20). If the page
        // finds nothing there, the caption gets the id 0.
        const auto page_tip = pda_.page_tooltip(x - o.x, y - o.y);
        return Caption{*tip->text, tip->anchor, page_tip ? page_tip->id : 0, tip->above};
    }

private:
    static pda::Pda open(common::GameContext& ctx) {
        auto pctx = pda_context(ctx);
        return pda::Pda::open(pctx);
    }

    pda::Pda pda_;
};

class MalloAdvisor final : public AdvisorPort {
public:
    bool scene_playing() const override { return advisor_.scene.has_value(); }
    bool peek_active() const override { return advisor_.peek_active; }
    void request_end() override { advisor_.request_end(); }
    // More than a test: a hit also marks the peek as clicked in the player, so call it for real
    // clicks and not for mere hovering.
    bool peek_hit(std::int32_t x, std::int32_t y) override {
        if (!advisor_.peek_hit(x, y)) return false;
        advisor_.peek_clicked = true;
        return true;
    }
    std::vector<vale_sim::Command> update(common::GameContext& ctx) override { return advisor_.update(ctx); }
    void play_events(const std::vector<vale_sim::GameEvent>& events, common::GameContext& ctx) override {
        advisor_.play_events(events, ctx);
    }
    void draw(vale_render::FrameBuffer& frame, common::GameContext& ctx) override { advisor_.draw(frame, ctx); }

private:
    mallo::MalloPlayer advisor_;
};

}  // namespace

std::unique_ptr<PdaPort> open_pda(common::GameContext& ctx) { return std::make_unique<ComputerPort>(ctx); }

// The context goes unused, as the player starts from its default state and receives a context with
// each later call.
std::unique_ptr<AdvisorPort> make_advisor(common::GameContext&) { return std::make_unique<MalloAdvisor>(); }

}  // namespace vale_game::park
