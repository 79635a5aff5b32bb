#pragma once
// The four disasters: the pressures that the park's population builds up once
// a period, the outbreak rolls that turn them into a disaster while the park is
// free of one, the disasters started on request, and four typed words.
//
// The pressures belong to the playing session, not to the park: a saved park
// holds nothing of them, and they travel as session bytes when the subsystems
// are rebuilt.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vale_sim/object_types.hpp"
#include "vale_sim/subsystem.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

// Where the roll keeps each pressure.
inline constexpr double FIRE_PRESSURE_CAP = 950.0;
// Kudzu above its threshold jumps to a value that makes its roll certain.
inline constexpr double KUDZU_PRESSURE_THRESHOLD = 750.0;
inline constexpr double KUDZU_PRESSURE_JUMP = 800.0;
inline constexpr double DUMP_PRESSURE_CAP = 1000.0;
inline constexpr double ALIEN_PRESSURE_CAP = 2200.0;

// A roll succeeds with chance 1 / (limit − whole part of the pressure).
inline constexpr std::int64_t FIRE_ROLL_LIMIT = 1001;
inline constexpr std::int64_t KUDZU_ROLL_LIMIT = 801;
inline constexpr std::int64_t DUMP_ROLL_LIMIT = 1201;
inline constexpr std::int64_t ALIEN_ROLL_LIMIT = 2501;

// Layouts the roll and the disaster menu choose from; the typed word uses the
// ones after them.
inline constexpr std::uint32_t ROLLED_ALIEN_LAYOUTS = 10;
inline constexpr std::uint32_t WORD_ALIEN_LAYOUTS = 16;

// Attempts of the word that fills the park with random things.
inline constexpr std::uint32_t SWAMP_ATTEMPTS = 2500;
inline constexpr std::uint32_t SWAMP_TYPE_RANGE = 171;

struct Pressures {
    double fire = 0.0;
    double kudzu = 0.0;
    double dump = 0.0;
    double aliens = 0.0;
    friend bool operator==(const Pressures&, const Pressures&) = default;
};

class Hazards : public Subsystem {
public:
    std::string fmt() const override;
    std::string_view name() const override { return "hazards"; }
    void visit_type(SimContext& ctx, VisitPhase phase, ObjectType type) override;
    void tick_type(SimContext& ctx, ObjectType type) override;
    void idle(SimContext& ctx) override;
    bool command(SimContext& ctx, const Command& command) override;
    bool typed_word(SimContext& ctx, std::string_view word) override;
    void reset(SimContext& ctx) override;
    // The park section is empty and `load_park` reads nothing, so bytes in
    // it are refused as unread.
    void export_session(std::vector<std::uint8_t>& out) const override;
    LoadResult import_session(ByteCursor& in) override;
    std::unique_ptr<Subsystem> clone_box() const override;

    Pressures pressures;
};

// One idle period: the pressures grow, then one branch of rolls may start a
// disaster and clear its pressure.
void roll_disasters(SimContext& ctx, Pressures& pressures);
// Whether the upper-case word was one of the four; each pushes `Cheat` first.
bool hazard_words(SimContext& ctx, std::string_view word);
// 32 bytes: the four pressures as little-endian doubles.
void write_pressures(const Pressures& pressures, std::vector<std::uint8_t>& out);
// All four or an error text; a value must be finite and not negative.
std::expected<Pressures, std::string> read_pressures(ByteCursor& in);
// A pressure as error texts show it: the shortest digits that read back to the
// same value, written out in full without an exponent, with "NaN", "inf" and
// "-inf".
std::string pressure_text(double value);

}  // namespace vale_sim
