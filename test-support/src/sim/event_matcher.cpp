/*
 * Compares simulation events with expected strings through their debug text, so two events that
 * print alike count as equal. One check wants the whole lists to match, the other only wants the
 * expected texts to appear in order. Both return no value on success and a printable report on
 * failure.
 */
#include "vale_test/sim/event_matcher.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "vale_sim/debug_text.hpp"

namespace vale_test {
namespace {

std::string numbered(std::span<const std::string> texts) {
    if (texts.empty()) return "  (none)\n";
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) out += fmt::format("  [{}] {}\n", i, texts[i]);
    return out;
}

}  // namespace

std::vector<std::string> event_texts(std::span<const vale_sim::GameEvent> events) {
    std::vector<std::string> texts;
    texts.reserve(events.size());
    for (const auto& event : events) texts.push_back(vale_sim::debug_text(event));
    return texts;
}

std::optional<std::string> event_list_mismatch(std::span<const vale_sim::GameEvent> events,
                                               std::span<const std::string> expected) {
    const auto actual = event_texts(events);
    if (std::equal(actual.begin(), actual.end(), expected.begin(), expected.end())) return std::nullopt;
    // Stops at the end of the shorter list. As the lists are known to differ, at most one iterator
    // is at its end, and the other can be read. With actual {A} and expected {A, B} the report is
    // "missing from index 1: B".
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(a - actual.begin());
    std::string first;
    if (a == actual.end())
        first = fmt::format("missing from index {}: {}", at, *e);
    else if (e == expected.end())
        first = fmt::format("unexpected from index {}: {}", at, *a);
    else
        first = fmt::format("index {}: got {}, expected {}", at, *a, *e);
    return fmt::format("events differ; {}\nactual:\n{}expected:\n{}", first, numbered(actual), numbered(expected));
}

std::optional<std::string> event_order_mismatch(std::span<const vale_sim::GameEvent> events,
                                                std::span<const std::string> expected) {
    const auto actual = event_texts(events);
    std::size_t found = 0;
    for (const auto& text : actual) {
        // Greedy match that lets other events stand between: for expected {A, B}, the events A, C,
        // B take found through 1, 1, 2. An empty expected list matches at once.
        if (found < expected.size() && text == expected[found]) ++found;
    }
    if (found == expected.size()) return std::nullopt;
    return fmt::format("event [{}] {} not found in order\nactual:\n{}expected in order:\n{}", found, expected[found],
                       numbered(actual), numbered(expected));
}

std::vector<vale_sim::GameEvent> events_named(std::span<const vale_sim::GameEvent> events, std::string_view name) {
    std::vector<vale_sim::GameEvent> out;
    for (const auto& event : events) {
        if (vale_sim::event_name(event) == name) out.push_back(event);
    }
    return out;
}

}  // namespace vale_test
