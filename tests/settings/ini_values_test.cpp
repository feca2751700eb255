#include "settings/ini_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kvor::settings {
namespace {

struct EscapeCase {
  std::string plain;
  std::string escaped;
};

TEST(IniValues, EscapesRoundTripEveryClassOfByte) {
  const EscapeCase cases[] = {
      {"", ""},
      {"192.168.100.3", "192.168.100.3"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\dir\\new", "C:\\\\dir\\\\new"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},  // lower-case hex
      {std::string("\0z", 2), "\\x00z"},
      {"\xc3\xa9 \x80\xff", "\xc3\xa9 \x80\xff"},  // bytes above ASCII pass unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeIniString(c.plain), c.escaped) << c.escaped;
    EXPECT_EQ(UnescapeIniString(c.escaped), c.plain) << c.escaped;
  }
}

TEST(IniValues, UnescapingAcceptsWhatHandsWrite) {
  const EscapeCase cases[] = {
      {"JJ", "\\x4A\\x4a"},                      // either case of hex
      {"q'", "\\q\\'"},                          // any other escaped character is itself
      {"x4", "\\x4"},                            // too few hex digits: just an escaped 'x'
      {"xZZ", "\\xZZ"},     {"end\\", "end\\"},  // a lone backslash at the end is kept
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeIniString(c.escaped), c.plain) << c.escaped;
}

struct IntCase {
  const char* text;
  std::optional<long> value;
};

TEST(IniValues, IntegersAreOptionallySignedDecimalsWithinThe32BitRange) {
  const IntCase cases[] = {
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {" \t7 ", 7},
      {"007", 7},
      {"2147483647", 2147483647L},
      {"-2147483648", -2147483647L - 1},
      {"000000000000000000001", 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kvor::settings
