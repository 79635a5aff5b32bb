/*
 * Turns INI text into a flat list of section, pair and other items in line order, and answers
 * lookups by walking that list from the top. Loading reads a file, decodes it as Windows-1252 and
 * hands the text on. Parsing itself reports no error: a line that is neither header nor pair is
 * kept as an other item.
 */
#include "vale_formats/ini.hpp"

#include "vale_base/fs.hpp"
#include "vale_base/text.hpp"
#include "vale_formats/text.hpp"

namespace vale_formats {

Result<Ini> Ini::load(const std::filesystem::path& path) {
    auto bytes = vale_base::fs::read_file(path);
    if (!bytes) return std::unexpected(FormatError::io(path, bytes.error()));
    return parse(decode_windows1252(*bytes));
}

Ini Ini::parse(std::string_view text) {
    Ini ini;
    bool in_section = false;
    for (std::string_view line : split_lines(text)) {
        // The carriage return of a CR LF pair, and one more at the end.
        for (int k = 0; k < 2 && !line.empty() && line.back() == '\r'; ++k) line.remove_suffix(1);
        std::string_view t = vale_base::trim(line);
        if (!t.empty() && t.front() == '[') {
            std::string_view rest = t.substr(1);
            // Without a closing bracket, close is npos and substr takes the rest of the line, so
            // "[abc" still names section abc.
            std::size_t close = rest.find(']');
            std::string name(vale_base::trim(rest.substr(0, close)));
            ini.items.push_back({IniItem::Section{std::move(name), std::string(line)}});
            in_section = true;
            continue;
        }
        // Only the first '=' splits, so "a=b=c" gives key a and value b=c.
        std::size_t eq = t.find('=');
        if (!in_section || t.empty() || t.front() == ';' || eq == std::string_view::npos) {
            ini.items.push_back({IniItem::Other{std::string(line)}});
            continue;
        }
        std::string_view value = vale_base::trim(t.substr(eq + 1));
        // The size test keeps a lone quote from counting as both ends. Blanks inside the quotes
        // survive, because trimming came first.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        ini.items.push_back(
            {IniItem::Pair{std::string(vale_base::trim(t.substr(0, eq))), std::string(value), std::string(line)}});
    }
    return ini;
}

std::optional<std::string_view> Ini::get(std::string_view section, std::string_view key) const {
    // Tracks the header last passed, so a repeated section is searched in each place and the first
    // match wins.
    const std::string* current = nullptr;
    for (const auto& item : items) {
        if (const auto* s = item.get<IniItem::Section>()) {
            current = &s->name;
        } else if (const auto* p = item.get<IniItem::Pair>()) {
            if (current && vale_base::eq_ignore_ascii_case(*current, section) &&
                vale_base::eq_ignore_ascii_case(p->key, key))
                return std::string_view(p->value);
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> Ini::smacker_path() const { return get("smacker", "path"); }

}  // namespace vale_formats
