/*
 * Checks that converting nested error types and adding context keeps the causes in order.
 */
#include <gtest/gtest.h>

#include "vale_base/error.hpp"

using namespace vale_base;

namespace {
struct Inner {
    std::string message() const { return "inner"; }
};
struct Outer {
    std::string message() const { return "outer"; }
    std::optional<Error> cause() const { return to_error(Inner{}); }
};
}  // namespace

// The context becomes the message, pushing "outer" down to first cause; an error built from text
// alone has no cause.
TEST(Error, ConversionKeepsTheChainOfCauses) {
    Error e = to_error(Outer{}).context("game data");
    EXPECT_EQ(e.message(), "game data");
    EXPECT_EQ(e.cause_messages(), (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(Error("alone").cause(), nullptr);
}
