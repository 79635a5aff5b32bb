#pragma once
// The advisor's state. Its memory of its advice lines (how often each has been
// spoken and how many offers to speak it have passed) belongs to the park and
// is saved with it as the advisor's section; every advice line is spoken only
// through `Usage::try_use`. Its session (what the last report found, the peek
// and the appearance under way) outlives new maps, new parks and loads.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "save_reader.hpp"
#include "save_writer.hpp"
#include "vale_sim/types.hpp"

namespace vale_sim {

class Usage {
public:
    struct Record {
        std::uint8_t uses = 0;
        // A line is spoken only on every `period`-th offer (0 counts as 1).
        std::uint8_t period = 1;
        // Offers since the line was last due; below the period.
        std::uint8_t counter = 0;
        std::uint8_t max_uses = 0;
        friend bool operator==(const Record&, const Record&) = default;
    };
    // By advice line (the line's voice id), ascending.
    using Records = std::map<std::uint32_t, Record>;

    Records records;

    // Offers the line: creates its record with these limits when it has none;
    // an existing record keeps its own limits. A line used up is refused and
    // nothing changes; otherwise the offer advances the counter, and the line
    // is spoken (and counted) when the condition holds and its turn has come.
    bool try_use(std::uint32_t line, std::uint8_t max_uses, std::uint8_t period, bool condition);
    // The line has a record and has been spoken as often as it may.
    bool exhausted(std::uint32_t line) const;
    // How often the line has been spoken; 0 without a record.
    std::uint8_t uses(std::uint32_t line) const;

    friend bool operator==(const Usage&, const Usage&) = default;
};

// Record size in the saved section: the line id and the four bytes.
inline constexpr std::uint32_t USAGE_RECORD_SIZE = 8;

// u32 count, then each record in ascending line order.
void write_usage(const Usage::Records& records, SaveBytes& out);
// A counter that is not below its period (0 counting as 1) is refused; a line
// given twice keeps the later record.
ReadResult<Usage::Records> read_usage(ByteCursor& in);

// What started the appearance now playing.
enum class ClipSource : std::uint8_t {
    // The advisor's own timing: an answered peek.
    Scheduler = 0,
    // The typed word.
    Requested = 1,
};

struct Session {
    // The last topic scoring found more than two refused placements in a row.
    bool terrain_mode = false;
    // The last peek step showed a peek.
    bool peek_shown = false;
    // Where the last peek showed the advisor.
    Side side = Side::Bottom;
    std::optional<ClipSource> playing;
    // An appearance was asked for by the typed word.
    bool requested = false;
    friend bool operator==(const Session&, const Session&) = default;
};

inline constexpr std::size_t SESSION_SIZE = 5;

// Five bytes: terrain mode, peek shown, 1 for Left (0 for Bottom), what is
// playing (0 nothing, 1 the scheduler, 2 a request), requested.
void write_session(const Session& session, SaveBytes& out);
ReadResult<Session> read_session(ByteCursor& in);

}  // namespace vale_sim
