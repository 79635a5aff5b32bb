// Email from any bytes: an accepted mail has its three required lines, never
// blank, and only non-blank further lines, all without trailing white space.
#include <vector>

#include "fuzz_checks.hpp"
#include "vale_formats/text_resources.hpp"
#include "sample_seeds.hpp"
#include "vale_test/fuzz.hpp"
#include "vale_test/text_writers.hpp"

using namespace vale_formats;
using vale_fuzz::require;

std::vector<std::vector<std::uint8_t>> vale_test::fuzz_seeds() {
    Email question{"  Park Office", "A question", "Will you build a pond?", {"Yes or no.", "\u2014 the board"}, true};
    auto seeds = vale_fuzz::sample_resources(ResourceType::Email, 16000, 16999, 6);
    seeds.push_back(write_email(question));
    seeds.push_back(write_email(Email{"Bird Club", "Thanks", "We saw the heron.", {}, false}, LineEnd::Lf));
    seeds.push_back(encode_windows1252("*\r\nFrom\r\nSubject\r\nBody\r\n\r\n \t\r\nMore\r\n"));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as a resource, and as text that never went through the decoder.
    for (auto email : {Email::parse_bytes(vale_fuzz::bytes(data, size)), Email::parse(vale_fuzz::text(data, size))}) {
        if (!email) {
            vale_fuzz::check_error(email.error());
            continue;
        }
        for (const std::string* line : {&email->sender, &email->subject, &email->body}) {
            require(!vale_fuzz::blank(*line));
            vale_fuzz::check_line_trimmed_end(*line);
        }
        for (const auto& line : email->rest) {
            require(!vale_fuzz::blank(line));
            vale_fuzz::check_line_trimmed_end(line);
        }
    }
    return 0;
}
