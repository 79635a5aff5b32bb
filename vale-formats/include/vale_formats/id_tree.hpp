#pragma once
// The species-identification trees of the PDA: one two-way decision tree per
// category of species, stored as a text resource.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// A piece of a node's statement: plain text or a numbered mark.
struct StatementPart {
    // Never empty.
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // Written <text/x/number> or <text/X/number>; a non-zero number links back
    // to an earlier node of the current path.
    struct Mark {
        std::string text;  // never empty
        bool upper = false;
        std::uint32_t number = 0;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    std::variant<Text, Mark> value;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const StatementPart&, const StatementPart&) = default;
};

struct Answer {
    std::string text;
    std::uint32_t picture = 0;  // sprite id
    friend bool operator==(const Answer&, const Answer&) = default;
};

struct NodeBody {
    // The first answer leads to the child whose path ends in 0, the second to 1.
    struct Question {
        std::string text;
        std::array<Answer, 2> answers;
        friend bool operator==(const Question&, const Question&) = default;
    };
    struct Species {
        std::string name;
        std::uint32_t object_type = 0;
        friend bool operator==(const Species&, const Species&) = default;
    };
    std::variant<Question, Species> value;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const NodeBody&, const NodeBody&) = default;
};

struct IdentifierNode {
    // Digits 0 and 1; empty for the root.
    std::string path;
    std::vector<StatementPart> statement;
    NodeBody body;
    friend bool operator==(const IdentifierNode&, const IdentifierNode&) = default;
};

struct IdentifierTree {
    // In the order of their node lines. Paths are unique, the root exists, every
    // question has both children and no species has a child; nodes that no
    // answer reaches are kept.
    std::vector<IdentifierNode> nodes;

    // Decodes the Windows-1252 resource and parses it.
    static Result<IdentifierTree> parse_bytes(std::span<const std::uint8_t> bytes);
    // Errors carry the context "identifier tree".
    static Result<IdentifierTree> parse(std::string_view text);

    // The first node whose path is exactly `path`; the empty path is the root.
    const IdentifierNode* find_node(std::string_view path) const;

    friend bool operator==(const IdentifierTree&, const IdentifierTree&) = default;
};

}  // namespace vale_formats
