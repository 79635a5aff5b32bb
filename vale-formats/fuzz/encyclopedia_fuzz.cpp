// Encyclopedia pages from any bytes: an accepted page has four non-blank
// sections without line feeds at either end and a list of non-blank lines.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/text_resources.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    EncyclopediaPage page{"Red Fox", "Vulpes vulpes", "A small fox.\n\n  It hunts at night.", "Common.",
                          {"Range: everywhere", {"Diet: mice", "Size: 70 cm"}}};
    auto seeds = vale_fuzz::sample_resources(ResourceType::Encyclopedia, 13000, 13999, 4);
    seeds.push_back(write_encyclopedia_page(page));
    seeds.push_back(write_encyclopedia_page(page, LineEnd::Lf));
    seeds.push_back(
        encode_windows1252("\r\nHeron\r\n *\r\nArdea\r\n*\r\nTall.\r\n*\r\nWades.\r\n*\r\nFish\r\n*\t\r\n\r\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a resource, and as text that never went through the decoder.
    for (auto page : {EncyclopediaPage::parse_bytes(vale_fuzz::bytes(data, size)),
                      EncyclopediaPage::parse(vale_fuzz::text(data, size))}) {
        if (!page) {
            vale_fuzz::check_error(page.error());
            continue;
        }
        for (const std::string* section : {&page->name, &page->scientific_name, &page->description, &page->notes}) {
            require(!vale_fuzz::blank(*section));
            require(section->front() != '\n' && section->back() != '\n');
        }
        require(!vale_fuzz::blank(page->list.first));
        vale_fuzz::check_line_trimmed_end(page->list.first);
        for (const auto& line : page->list.rest) {
            require(!vale_fuzz::blank(line));
            vale_fuzz::check_line_trimmed_end(line);
        }
    }
    return 0;
}
