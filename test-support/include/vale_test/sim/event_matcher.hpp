#pragma once
// Compares event lists by their trace text, so a failing test prints both
// lists the way a headless trace would show them.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vale_sim/events.hpp"

namespace vale_test {

std::vector<std::string> event_texts(std::span<const vale_sim::GameEvent> events);

// Nothing when the events print exactly as `expected`, one text per event;
// else an account of both lists and of the first difference.
std::optional<std::string> event_list_mismatch(std::span<const vale_sim::GameEvent> events,
                                               std::span<const std::string> expected);

// Nothing when `expected` appears among the events in order, other events
// allowed before, between and after; else an account of what was missing.
std::optional<std::string> event_order_mismatch(std::span<const vale_sim::GameEvent> events,
                                                std::span<const std::string> expected);

// The events whose variant name is `name`, e.g. "MoneyChanged".
std::vector<vale_sim::GameEvent> events_named(std::span<const vale_sim::GameEvent> events, std::string_view name);

// EXPECT_TRUE(events_are(events, {"ParkStarted", "VegetationChanged(Winter)"}))
inline ::testing::AssertionResult events_are(std::span<const vale_sim::GameEvent> events,
                                             const std::vector<std::string>& expected) {
    if (auto mismatch = event_list_mismatch(events, expected)) return ::testing::AssertionFailure() << *mismatch;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult events_include(std::span<const vale_sim::GameEvent> events,
                                                 const std::vector<std::string>& expected) {
    if (auto mismatch = event_order_mismatch(events, expected)) return ::testing::AssertionFailure() << *mismatch;
    return ::testing::AssertionSuccess();
}

}  // namespace vale_test
