#pragma once
// The edition's INI file (VERDALE.INI): read once, asked for single values,
// never written back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vale_formats/reader.hpp"

namespace vale_formats {

// One line of the document; every kind keeps the line as written (without its
// line end), so the document holds its whole text.
struct IniItem {
    struct Section {
        std::string name;  // trimmed
        std::string line;
        friend bool operator==(const Section&, const Section&) = default;
    };
    struct Pair {
        std::string key;    // trimmed
        std::string value;  // trimmed, one pair of enclosing double quotes removed
        std::string line;
        friend bool operator==(const Pair&, const Pair&) = default;
    };
    // Blank lines, comments, lines before the first section and lines without "=".
    struct Other {
        std::string line;
        friend bool operator==(const Other&, const Other&) = default;
    };
    std::variant<Section, Pair, Other> value;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    friend bool operator==(const IniItem&, const IniItem&) = default;
};

struct Ini {
    std::vector<IniItem> items;

    // Fails only when the file cannot be read (`Io`).
    static Result<Ini> load(const std::filesystem::path& path);
    static Ini parse(std::string_view text);

    // The value of the first pair in file order whose section and key match,
    // both ignoring ASCII case.
    std::optional<std::string_view> get(std::string_view section, std::string_view key) const;
    // The folder of the videos.
    std::optional<std::string_view> smacker_path() const;

    friend bool operator==(const Ini&, const Ini&) = default;
};

}  // namespace vale_formats
