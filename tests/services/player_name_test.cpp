#include "services/player_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvane {
namespace {

// "é" is two bytes: the limit counts characters.
const std::string kTwentyFourAccents = [] {
  std::string s;
  for (int i = 0; i < 24; ++i) s += "\xc3\xa9";
  return s;
}();
const std::string kTwentyFiveAccents = kTwentyFourAccents + "\xc3\xa9";

struct NameCase {
  std::string typed;
  std::optional<std::string> accepted;  // the trimmed name, or none when refused
};

TEST(PlayerNameTest, AcceptsPrintableNamesOfOneTo24CharactersAfterTrimming) {
  const NameCase cases[] = {
      {"Ada", "Ada"},
      {"  Ada Lovelace \t", "Ada Lovelace"},
      {"x", "x"},
      {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},           // 24
      {"abcdefghijklmnopqrstuvwxy", std::nullopt},                        // 25
      {kTwentyFourAccents, kTwentyFourAccents},  // 24 characters, 48 bytes
      {kTwentyFiveAccents, std::nullopt},
      {"'); DROP TABLE runs;--", "'); DROP TABLE runs;--"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"a\nb", std::nullopt},               // a line break inside
      {"a\x01" "b", std::nullopt},          // a control character
      {"ab\xe2\x80\xae" "cd", std::nullopt},  // a right-to-left override
      {"a\xe2\x80\x8b" "b", std::nullopt},  // a zero-width space
      {"\xff\xfe", std::nullopt},           // not UTF-8
      {"\xc0\xaf", std::nullopt},           // an overlong form
  };
  for (const NameCase& c : cases) {
    std::string why;
    std::optional<std::string> got = CheckPlayerName(c.typed, &why);
    EXPECT_EQ(got, c.accepted) << "'" << c.typed << "'";
    EXPECT_EQ(why.empty(), got.has_value()) << "'" << c.typed << "' " << why;
  }
}

}  // namespace
}  // namespace korvane
