// INI documents from any bytes: every line becomes one item, and every pair can
// be looked up by its section and key (the first such pair answers).
#include <string>
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/ini.hpp"
#include "vale_formats/text.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

namespace {

void check_ini(std::string_view text) {
    const Ini ini = Ini::parse(text);
    auto lines = split_lines(text);
    require(ini.items.size() == lines.size());
    const std::string* section = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniItem& item = ini.items[i];
        const std::string& line = std::visit([](const auto& v) -> const std::string& { return v.line; }, item.value);
        require(lines[i].starts_with(line) && line.find('\n') == std::string::npos);
        if (const auto* s = item.get<IniItem::Section>()) section = &s->name;
        if (const auto* p = item.get<IniItem::Pair>()) {
            require(section != nullptr);
            require(ini.get(*section, p->key).has_value());
        }
    }
    (void)ini.smacker_path();
}

}  // namespace

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    return {
        vale_fuzz::sample_file(std::string(sample::INI_FILE)),
        IniWriter()
            .line("top=never found")
            .section(" Smacker ")
            .pair("Path", "\"C:\\VERDALE\\SMK\"")
            .line("; comment")
            .line("#path=x")
            .line("word")
            .section("TUTORIAL")
            .pair("path", "\"")
            .line("[unclosed")
            .pair(" = ", "empty key")
            .bytes(),
        encode_windows1252("[smacker]\r\r\npath = \"a\"\r\n[smacker]\nother=1"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file as loaded, and text that never went through the decoder.
    check_ini(decode_windows1252(vale_fuzz::bytes(data, size)));
    check_ini(vale_fuzz::text(data, size));
    return 0;
}
