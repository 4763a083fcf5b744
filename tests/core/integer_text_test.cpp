/*
 * Pins down what ParseInt32 accepts. Spaces but not tabs may come before the number, then at most
 * one sign, then decimal digits or hex after $, x, X, 0x or 0X, with nothing after; anything else
 * gives nullopt.
 */
#include "integer_text.h"

#include <gtest/gtest.h>

namespace ambrell {
namespace {

TEST(ParseInt32, AcceptsTheGrammarAndNothingElse) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"100", 100},
      {" 50", 50},
      {"   +7", 7},
      {"-100", -100},
      {"0", 0},
      {"007", 7},
      {"$64", 100},
      {"x64", 100},
      {"X64", 100},
      {"0x64", 100},
      {"0X6a", 106},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$000000001", 1},
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"50 ", std::nullopt},
      {"\t50", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"5a", std::nullopt},
      {"abc", std::nullopt},
      {"$-5", std::nullopt},
      {"1e3", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  // Hex is taken as 32 raw bits, so $FFFFFFFF is -1 and $80000000 is INT32_MIN, and leading zeros
  // don't count against the limit. Decimal must fit the signed range, so 2147483648 fails.
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace ambrell
