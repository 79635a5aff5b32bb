#pragma once
// The prose kept in small text resources of the archives: email, the advisor's
// step scripts, encyclopedia pages, the credits and the bird-song hints.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

struct Email {
    // One line each, trailing white space removed; never blank.
    std::string sender;
    std::string subject;
    std::string body;
    // The further non-blank lines, trailing white space removed.
    std::vector<std::string> rest;
    // The marker line was "?" rather than "*".
    bool question = false;

    // Errors carry the context "email".
    static Result<Email> parse_bytes(std::span<const std::uint8_t> bytes);
    static Result<Email> parse(std::string_view text);

    friend bool operator==(const Email&, const Email&) = default;
};

enum class ScriptKind : std::uint8_t { Mouth = 0, Gesture = 1 };

// "Mouth" or "Gesture".
std::string_view script_kind_name(ScriptKind kind);

enum class ScriptLetter : std::uint8_t { R = 0, W = 1, S = 2 };

struct ScriptStep {
    ScriptLetter letter = ScriptLetter::R;
    std::uint16_t n = 0;
    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

struct MalloScript {
    std::vector<ScriptStep> steps;
    ScriptKind kind = ScriptKind::Mouth;

    // One line of comma-separated tokens ending in "E"; "S" steps only in
    // gesture scripts. Errors carry the context "Mallo script".
    static Result<MalloScript> parse(std::string_view text, ScriptKind kind);

    friend bool operator==(const MalloScript&, const MalloScript&) = default;
};

// At least one line.
struct NonEmptyLines {
    std::string first;
    std::vector<std::string> rest;
    friend bool operator==(const NonEmptyLines&, const NonEmptyLines&) = default;
};

struct EncyclopediaPage {
    // Each section's lines joined with line feeds, without line feeds at either
    // end; never blank.
    std::string name;
    std::string scientific_name;
    std::string description;
    std::string notes;
    // The non-blank lines of the fifth section, trailing white space removed.
    NonEmptyLines list;

    // Errors carry the context "encyclopedia page".
    static Result<EncyclopediaPage> parse_bytes(std::span<const std::uint8_t> bytes);
    static Result<EncyclopediaPage> parse(std::string_view text);

    friend bool operator==(const EncyclopediaPage&, const EncyclopediaPage&) = default;
};

struct Credits {
    // Trailing white space removed; blank lines stay as empty texts (the gaps
    // of the scrolling credits) except at the end. Never empty.
    std::vector<std::string> lines;

    // Errors carry the context "credits".
    static Result<Credits> parse_bytes(std::span<const std::uint8_t> bytes);
    static Result<Credits> parse(std::string_view text);

    friend bool operator==(const Credits&, const Credits&) = default;
};

struct CallText {
    // The one non-blank line, trimmed.
    std::string text;

    // Errors carry the context "call text".
    static Result<CallText> parse_bytes(std::span<const std::uint8_t> bytes);
    static Result<CallText> parse(std::string_view text);

    friend bool operator==(const CallText&, const CallText&) = default;
};

}  // namespace vale_formats
