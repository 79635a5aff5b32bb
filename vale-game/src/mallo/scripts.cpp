/*
 * Turns short step scripts into tracks that hold one frame number for each animation step.
 * builtin_mallo_script and advice_talk_line fetch a line's mouth and gesture scripts, from
 * built-in tables or from game resources, and parse them. The scene expands the steps only when
 * the line starts, since both tracks depend on the frame shown at that moment. Absent, unreadable
 * or overlong scripts are replaced by a fallback script.
 */
#include "vale_game/mallo/scripts.hpp"

#include <algorithm>

#include "vale_base/log.hpp"
#include "vale_formats/text.hpp"

namespace vale_game::mallo {

using vale_formats::MalloScript;
using vale_formats::ScriptKind;
using vale_formats::ScriptLetter;

namespace {

// A carriage return is removed only in front of a line feed: "ab\r\ncd" gives "ab", but text
// without a line feed is returned whole.
std::string_view first_line(std::string_view text) {
    const auto feed = text.find('\n');
    if (feed == std::string_view::npos) return text;
    std::string_view line = text.substr(0, feed);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string_view builtin_mouth_script(std::uint32_t line_id) {
    for (const auto& entry : BUILTIN_MOUTH_SCRIPTS)
        if (entry.line_id == line_id) return entry.script;
    return FALLBACK_SCRIPT;
}

Steps resource_script(const game_data::GameData& data, vale_formats::ResourceType type, std::uint32_t id,
                      ScriptKind kind) {
    const auto bytes = data.resource(type, id);
    if (!bytes) return load_step_script(FALLBACK_SCRIPT, kind);
    return load_step_script(vale_formats::decode_windows1252(*bytes), kind);
}

// The length a mouth track of these steps would have, without building it.
std::uint64_t track_length(const Steps& steps) {
    std::uint64_t n = 0;
    // A letter R takes one step whatever its number, other letters take n: R 2 followed by W 3
    // counts 4.
    for (const auto& step : steps) n += step.letter == ScriptLetter::R ? 1 : step.n;
    return n;
}

}  // namespace

// Should the fallback fail to parse as well, the steps are empty. Such a mouth track has no
// length, and the line lasts only as long as its voice.
Steps load_step_script(std::string_view text, ScriptKind kind) {
    if (auto script = MalloScript::parse(first_line(text), kind)) return std::move(script->steps);
    if (auto fallback = MalloScript::parse(FALLBACK_SCRIPT, kind)) return std::move(fallback->steps);
    return {};
}

TalkLine builtin_mallo_script(std::uint32_t line_id) {
    return {load_step_script(builtin_mouth_script(line_id), ScriptKind::Mouth),
            load_step_script(BUILTIN_GESTURE_SCRIPT, ScriptKind::Gesture), line_id};
}

TalkLine advice_talk_line(const game_data::GameData& data, std::uint32_t line_id) {
    return {resource_script(data, vale_formats::ResourceType::MalloMouth, line_id, ScriptKind::Mouth),
            resource_script(data, vale_formats::ResourceType::MalloGesture, line_id, ScriptKind::Gesture), line_id};
}

Track expand_step_track(const Steps& steps, std::uint8_t current) {
    // Measured before anything is allocated, since a few characters can ask for a huge wait. The
    // fallback script must itself fit the limit, or this call would repeat itself without end.
    if (const auto length = track_length(steps); length > MAX_TRACK_STEPS) {
        vale_base::log_warn(SCRIPT_LOG_TARGET, "mouth track of {} steps is longer than {}; the line keeps still",
                            length, MAX_TRACK_STEPS);
        return expand_step_track(load_step_script(FALLBACK_SCRIPT, ScriptKind::Mouth), current);
    }
    Track track;
    for (const auto& step : steps) {
        if (step.letter == ScriptLetter::R) {
            // The new frame also becomes the one later waits hold: R 2 then W 3 gives 2, 2, 2, 2
            // if there are more than two mouth frames.
            current = static_cast<std::uint8_t>(step.n % MOUTH_FRAMES);
            track.push_back(current);
        } else {
            track.insert(track.end(), step.n, current);
        }
    }
    return track;
}

// Returns exactly length entries, one for each mouth step. Here R goes to frame 0 and its number
// is ignored.
Track build_gesture_track(const Steps& steps, std::uint8_t current, std::size_t length) {
    Track track;
    for (const auto& step : steps) {
        if (track.size() >= length) break;
        switch (step.letter) {
            case ScriptLetter::R:
                current = 0;
                track.push_back(0);
                break;
            case ScriptLetter::W:
                // Never more than the track still needs: the cut below would drop them.
                track.insert(track.end(), std::min<std::size_t>(step.n, length - track.size()), current);
                break;
            case ScriptLetter::S:
                if (step.n < GESTURE_RUNS.size()) {
                    // Plays the run, wrapping past the last gesture frame, then holds its final
                    // frame one step longer: start 4 and count 3 give 4, 5, 6, 6 if there are at
                    // least seven frames. Runs need a count of at least 1, because back() on an
                    // empty track is undefined.
                    const GestureRun run = GESTURE_RUNS[step.n];
                    for (std::uint32_t k = 0; k < run.count; ++k)
                        track.push_back(static_cast<std::uint8_t>((run.start + k) % GESTURE_FRAMES));
                    current = track.back();
                    track.push_back(current);
                } else {
                    // An unknown run number shows frame 0 for one step but leaves current alone,
                    // so a following wait returns to the earlier pose.
                    track.push_back(0);
                }
                break;
        }
    }
    // Cuts off what a run added beyond the length, or fills a short track with the last pose.
    track.resize(length, current);
    return track;
}

}  // namespace vale_game::mallo
