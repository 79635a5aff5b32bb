/*
 * Counts the offers and uses of advice lines, and turns both that memory and the session into
 * bytes and back. The writers and readers work in pairs that must handle the same fields in the
 * same order, since the bytes carry no field names. The readers check counters and origins and
 * return an error text instead of a partly read value.
 */
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "subsystems/mallo_state.hpp"

namespace vale_sim {

bool Usage::try_use(std::uint32_t line, std::uint8_t max_uses, std::uint8_t period, bool condition) {
    // An existing record is left as it is, so max_uses and period count only on the first offer of
    // a line.
    Record& record = records.try_emplace(line, Record{0, period, 0, max_uses}).first->second;
    if (record.uses >= record.max_uses) return false;
    const auto next = static_cast<std::uint8_t>(record.counter + 1);
    // With period 3 the counter runs 1, 2, 0 and the third offer is due. Raising a period of 0 to
    // 1 avoids a division by zero and makes every offer due.
    record.counter = static_cast<std::uint8_t>(next % std::max<std::uint8_t>(record.period, 1));
    // The counter has already moved on here, so a due offer whose condition fails loses its turn
    // and the line waits a whole period again.
    if (!condition || record.counter != 0) return false;
    record.uses += 1;
    return true;
}

bool Usage::exhausted(std::uint32_t line) const {
    const auto it = records.find(line);
    return it != records.end() && it->second.uses >= it->second.max_uses;
}

std::uint8_t Usage::uses(std::uint32_t line) const {
    const auto it = records.find(line);
    return it == records.end() ? 0 : it->second.uses;
}

void write_usage(const Usage::Records& records, SaveBytes& out) {
    write_count(out, records.size());
    for (const auto& [line, record] : records) {
        write_u32(out, line);
        write_u8(out, record.uses);
        write_u8(out, record.period);
        write_u8(out, record.counter);
        write_u8(out, record.max_uses);
    }
}

ReadResult<Usage::Records> read_usage(ByteCursor& in) {
    const auto count = read_count(in, USAGE_RECORD_SIZE);
    if (!count) return std::unexpected(count.error());
    Usage::Records records;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // The count has been checked against the data, so these cannot fail.
        const std::uint32_t line = *read_u32(in);
        Usage::Record record;
        record.uses = *read_u8(in);
        record.period = *read_u8(in);
        record.counter = *read_u8(in);
        record.max_uses = *read_u8(in);
        // A period of 0 works as 1, so its counter must be 0.
        if (record.counter >= std::max<std::uint8_t>(record.period, 1)) {
            return std::unexpected(fmt::format("mallo: record of line {}", line));
        }
        records.insert_or_assign(line, record);
    }
    return records;
}

void write_session(const Session& session, SaveBytes& out) {
    write_bool(out, session.terrain_mode);
    write_bool(out, session.peek_shown);
    write_bool(out, session.side == Side::Left);
    // Shifted by one so that 0 can stand for nothing playing: Scheduler, whose value is 0, is
    // written as 1.
    write_u8(out, session.playing ? static_cast<std::uint8_t>(static_cast<std::uint8_t>(*session.playing) + 1) : 0);
    write_bool(out, session.requested);
}

ReadResult<Session> read_session(ByteCursor& in) {
    // Reads go through a copy that is handed back once the last check has passed, so a failed read
    // leaves the caller's cursor where it was.
    ByteCursor rest = in;
    const auto terrain_mode = read_bool(rest);
    if (!terrain_mode) return std::unexpected(terrain_mode.error());
    const auto peek_shown = read_bool(rest);
    if (!peek_shown) return std::unexpected(peek_shown.error());
    const auto left = read_bool(rest);
    if (!left) return std::unexpected(left.error());
    const auto playing = read_u8(rest);
    if (!playing) return std::unexpected(playing.error());
    if (*playing > 2) return std::unexpected(fmt::format("mallo: appearance origin {}", *playing));
    const auto requested = read_bool(rest);
    if (!requested) return std::unexpected(requested.error());

    Session session;
    session.terrain_mode = *terrain_mode;
    session.peek_shown = *peek_shown;
    session.side = *left ? Side::Left : Side::Bottom;
    if (*playing != 0) session.playing = static_cast<ClipSource>(*playing - 1);
    session.requested = *requested;
    in = rest;
    return session;
}

}  // namespace vale_sim
