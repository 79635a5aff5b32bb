/*
 * Turns an animation definition into text: a line for its kind, then a keyword line for each value
 * that is present, in a fixed order with the unknown keys last. Small lambdas inside the writer
 * skip absent optionals and format the rest. They all end in the one line helper, so spacing and
 * CR LF line ends are the same throughout.
 */
#include "vale_test/animation_writer.hpp"

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vale_test {

namespace {

void line(std::string& out, std::string_view keyword, std::string_view value) {
    out += fmt::format("{} {}\r\n", keyword, value);
}

std::string frames_text(const vale_formats::FrameList& frames) {
    std::string out;
    for (const auto& r : frames) {
        if (!out.empty()) out += ", ";
        // A range of a single frame is written as a bare number, so the ranges 3 to 3 and 5 to 8
        // give "3, 5..8".
        out += r.first == r.last ? fmt::format("{}", r.first) : fmt::format("{}..{}", r.first, r.last);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> write_animation_def(const vale_formats::AnimationDef& def) {
    std::string out = def.building ? "Building\r\n" : "Animal\r\n";
    line(out, "BaseID", fmt::format("{}", def.base_id));
    auto number = [&](std::string_view keyword, const std::optional<std::uint32_t>& v) {
        if (v) line(out, keyword, fmt::format("{}", *v));
    };
    auto frames = [&](std::string_view keyword, const std::optional<vale_formats::FrameList>& v) {
        // A list that is present but empty still gets its line, with nothing after the space.
        if (v) line(out, keyword, frames_text(*v));
    };
    auto pair = [&](std::string_view keyword, const std::optional<vale_formats::XyPair>& v) {
        if (v) line(out, keyword, fmt::format("{},{}", v->x, v->y));
    };
    number("AltBase", def.alt_base);
    number("Simple", def.simple);
    number("Speed", def.speed);
    number("LLinger", def.llinger);
    frames("Toward", def.toward_frames);
    frames("Away", def.away_frames);
    frames("Loop", def.loop_frames);
    frames("Turn", def.turn_frames);
    pair("EntryTile", def.entry_tile);
    pair("ExitTile", def.exit_tile);
    for (const auto& u : def.unknown_keys) line(out, u.keyword, u.value);
    return {out.begin(), out.end()};
}

}  // namespace vale_test
