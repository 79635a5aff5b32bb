#pragma once
// The advisor's step scripts: while he talks, his head picture (the mouth) and
// his body picture (the gesture) change in steps of 125 ms, each step naming a
// frame of the head or body clip. A spoken advice line takes its two scripts
// from the game data; the greetings, farewells, fillers and the snack line use
// the mouth scripts carried here. A script that is absent or does not read
// becomes "R1,W99,E" of the same kind, without a word, so a bad resource only
// makes him stand still for the line.
//
// Typical use when a talk line starts:
//
//     Track mouth = expand_step_track(line.mouth, scene.mouth_frame);
//     Track body = build_gesture_track(line.gesture, scene.body_frame, mouth.size());

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game_data/store.hpp"
#include "vale_formats/text_resources.hpp"

namespace vale_game::mallo {

inline constexpr std::string_view SCRIPT_LOG_TARGET = "vale_game::mallo::script";
// What an absent or unreadable script becomes, and any id without a script of
// its own among the built-in ones: frame 1 held for 100 steps.
inline constexpr std::string_view FALLBACK_SCRIPT = "R1,W99,E";
// The gesture script of every built-in line; it keeps the body at frame 0.
inline constexpr std::string_view BUILTIN_GESTURE_SCRIPT = "R1,W99,R1,W99,R1,W99,R1,W99,E";
inline constexpr std::uint64_t STEP_MS = 125;
// Frame numbers of an "R" step wrap at this count.
inline constexpr std::uint32_t MOUTH_FRAMES = 15;
// A track longer than this (about 21 minutes of one line) is refused: the data
// could otherwise ask for millions of steps with a few tokens.
inline constexpr std::size_t MAX_TRACK_STEPS = 10000;

using Steps = std::vector<vale_formats::ScriptStep>;
// One frame number per 125 ms step.
using Track = std::vector<std::uint8_t>;

struct BuiltinMouthScript {
    std::uint32_t line_id;
    std::string_view script;
};
// Greetings 1100..1103, farewells 2200..2203, the snack line 2703 and the
// fillers 6000..6013.
inline constexpr BuiltinMouthScript BUILTIN_MOUTH_SCRIPTS[] = {
    {1100, "R10,R14,W2,R4,W1,R3,W1,R1,R3,R4,R0,R3,R1,R0,R3,R0,R4,E"},
    {1101, "R1,R0,W2,R4,W2,R3,R4,R3,R4,R3,R0,R4,E"},
    {1102, "R0,W2,R2,R4,W1,R1,R4,W1,R0,W1,R3,R4,R0,R3,R4,R0,R2,R1,R0,R4,E"},
    {1103, "R10,R13,R14,W4,R3,R0,R3,W1,R4,R1,W1,R3,R4,R1,R2,W1,R3,W1,R0,R4,W1,E"},
    {2200, "R9,R7,W1,R9,W2,E"},
    {2201, "R5,R6,R5,R9,W2,R5,R9,W1,R8,W2,R5,W2,R9,W1,E"},
    {2202, "R5,R8,W1,R9,W3,R5,R8,W3,R9,W1,E"},
    {2203, "R6,R5,R9,W1,R5,R8,W1,R5,R6,R8,R9,W2,R5,W3,R8,R9,W1,E"},
    {2703, "R14,W4,R3,R4,R3,R4,R3,R4,R3,R4,W1,R1,R0,R3,R0,R3,W1,R4,W1,R3,R0,R3,W1,R4,W2,E"},
    {6000, "R0,R3,R4,R0,W1,R4,R1,R3,R4,R3,R4,R3,R1,R4,E"},
    {6001, "R3,R0,R4,R1,R4,R0,R4,R3,R4,E"},
    {6002, "R0,R1,R4,R0,W2,R4,E"},
    {6003, "R4,R0,R3,R4,R1,R3,R4,R0,R3,W1,R4,E"},
    {6004, "R0,W1,R4,R0,W1,R3,R4,R3,R0,W1,R4,E"},
    {6005, "R1,W1,R0,R4,R3,W3,R0,W1,R4,W2,R0,W1,R1,R4,E"},
    {6006, "R0,W1,R4,R3,R4,R3,W2,R4,E"},
    {6007, "R1,R0,R4,W1,R1,R4,R3,R0,R4,E"},
    {6008, "R0,R3,W4,R0,R1,R4,E"},
    {6009, "R0,W1,R4,R3,R0,R1,R4,R1,R0,R4,R3,R4,R1,W1,R4,E"},
    {6010, "R1,W1,R4,R0,R4,W1,R1,W1,R4,R1,R4,R3,W1,R4,E"},
    {6011, "R6,W2,R9,W1,R0,R3,R4,R0,R4,R1,R4,R1,R4,R1,R0,R4,E"},
    {6012, "R0,R4,W1,R0,R4,R1,R4,R1,R4,R3,R4,W1,R1,W1,R4,E"},
    {6013, "R1,W3,R4,W1,R0,R4,W1,R3,R4,R0,R4,R1,R4,W1,R3,R4,R3,W1,R4,E"},
};

// The body frames of a gesture step "S" n: `count` frames from `start` on,
// taken modulo 16.
struct GestureRun {
    std::uint8_t start;
    std::uint8_t count;
};
inline constexpr std::array<GestureRun, 6> GESTURE_RUNS = {{{0, 4}, {6, 2}, {4, 2}, {10, 4}, {14, 4}, {14, 2}}};
inline constexpr std::uint32_t GESTURE_FRAMES = 16;

// One line the advisor speaks: its scripts, and the id of the voice it plays.
struct TalkLine {
    Steps mouth;
    Steps gesture;
    std::uint32_t line_id = 0;
    friend bool operator==(const TalkLine&, const TalkLine&) = default;
};

// The steps of the first line of `text`; a script that does not read becomes
// the fallback of the same kind.
Steps load_step_script(std::string_view text, vale_formats::ScriptKind kind);
// The built-in mouth script of the id (the fallback for an unknown id) with
// the common built-in gesture script.
TalkLine builtin_mallo_script(std::uint32_t line_id);
// An advice line's scripts from the store's mallo-mouth and mallo-gesture
// resources of its id.
TalkLine advice_talk_line(const game_data::GameData& data, std::uint32_t line_id);

// One entry per step from the current mouth frame on. Steps that would make a
// track longer than MAX_TRACK_STEPS are refused with a warning and the
// fallback script is expanded instead.
Track expand_step_track(const Steps& steps, std::uint8_t current);
// Exactly `length` entries, from the current body frame on.
Track build_gesture_track(const Steps& steps, std::uint8_t current, std::size_t length);

}  // namespace vale_game::mallo
