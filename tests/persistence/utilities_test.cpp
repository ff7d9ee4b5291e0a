/*
 * Checks the small helpers for numbers, parsing, screen shape, enums, cloning and files. Most
 * tests run a table of inputs against expected results, and the text or numbers streamed after an
 * assertion tell which row failed. The random and screen tests first set state through static
 * calls, which the helper then reads. The file tests at the end build small trees inside the
 * temporary directory that their fixture provides.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "persistence/korvane_player_data.h"
#include "persistence/libcrypto.h"
#include "persistence/utilities.h"
#include "persistence/utilities_enum.h"
#include "persistence/utilities_files.h"
#include "persistence/utilities_numbers.h"
#include "persistence/utilities_screen.h"
#include "platform/core/app_info.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "support/temp_data_dir.h"

namespace korvane::Utilities {
namespace {

TEST(Utilities, LimitToRangeTestsTheMinimumFirst) {
  EXPECT_EQ(LimitToRange(5, 0, 10), 5);
  EXPECT_EQ(LimitToRange(-1, 0, 10), 0);
  EXPECT_EQ(LimitToRange(11, 0, 10), 10);
  // With the minimum above the maximum: below the minimum gives it, anything else the maximum.
  EXPECT_EQ(LimitToRange(3, 10, 0), 10);
  EXPECT_EQ(LimitToRange(5, 10, 0), 10);
  EXPECT_EQ(LimitToRange(15, 10, 0), 0);
}

TEST(Utilities, GetIntFromStringTakesRunsOfDigits) {
  const std::pair<const char*, std::vector<int32_t>> cases[] = {
      {"", {}}, {"no digits", {}}, {"007", {7}}, {"12-ab7", {12, 7}}, {"-3", {3}}, {"x2147483647y", {2147483647}}};
  for (const auto& [text, numbers] : cases) EXPECT_EQ(GetIntFromString(text), numbers) << text;
  // One above the largest int32_t throws, and the 1 already read is not returned.
  EXPECT_THROW(GetIntFromString("1 2147483648"), std::out_of_range);
}

TEST(Utilities, TryParseConvinienceAcceptsWhatDotNetAccepts) {
  // 99 is the fallback. Surrounding white space and a sign are accepted, but the value must fit
  // uint32_t: "-0" passes as 0, while "-1" and 4294967296 fall back.
  const std::pair<const char*, uint32_t> cases[] = {
      {"42", 42},   {" 42\t", 42}, {"+7", 7},        {"-0", 0},  {"4294967295", 4294967295u},
      {"-1", 99},   {"", 99},      {"4294967296", 99}, {"12a", 99}, {"1 2", 99}, {"+", 99}, {"0x10", 99}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(TryParseConvinience(text, 99), expected) << text;
}

TEST(Utilities, RoundToSendsHalvesToEven) {
  // The halves are exact in binary, so these are true ties: 1.25 lies midway between 1.2 and 1.3
  // and goes to the even 2, 1.375 goes to 1.38. Digits may run from 0 to 15.
  const std::tuple<float, int, float> cases[] = {
      {2.5f, 0, 2.0f}, {3.5f, 0, 4.0f}, {-2.5f, 0, -2.0f}, {1.25f, 1, 1.2f}, {1.375f, 2, 1.38f}, {7.0f, 15, 7.0f}};
  for (auto [value, digits, expected] : cases) EXPECT_EQ(RoundTo(value, digits), expected) << value << " " << digits;
  EXPECT_THROW(RoundTo(1.0f, 16), std::out_of_range);
  EXPECT_THROW(RoundTo(1.0f, -1), std::out_of_range);
}

TEST(Utilities, SmallArithmetic) {
  EXPECT_FALSE(DifferenceCompare(1.0f, 1.5f, 0.5f));  // exactly the tolerance
  EXPECT_TRUE(DifferenceCompare(1.0f, 1.25f, 0.5f));
  // The second argument is a percentage: 200 * 15 / 100 = 30.
  EXPECT_FLOAT_EQ(Fraction(200.0f, 15.0f), 30.0f);
  EXPECT_TRUE(IsGameServicesAvailable());
}

TEST(Utilities, GetRandomNumberAroundStaysWithinItsBounds) {
  Random::Seed(7);
  for (int i = 0; i < 1000; ++i) {
    // The second argument is the reach upwards and the third the reach downwards: 10 - 3 = 7 and
    // 10 + 2 = 12.
    float v = GetRandomNumberAround(10.0f, 2.0f, 3.0f);
    EXPECT_GE(v, 7.0f);
    EXPECT_LE(v, 12.0f);
  }
  EXPECT_EQ(GetRandomNumberAround(4.0f, 0.0f, 0.0f), 4.0f);
}

TEST(Utilities, AspectRatioInBothOrientations) {
  struct Case {
    int width, height;
    EAspectRatio ratio;
    const char* label;
  };
  const Case cases[] = {
      {1080, 1920, EAspectRatio::Aspect_9_16, "9:16"},   {1920, 1080, EAspectRatio::Aspect_9_16, "9:16"},
      {800, 1280, EAspectRatio::Aspect_10_16, "10:16"},  {1280, 800, EAspectRatio::Aspect_10_16, "10:16"},
      {1080, 2340, EAspectRatio::Aspect_9_195, "9:19.5"}, {2340, 1080, EAspectRatio::Aspect_9_195, "9:19.5"},
      {768, 1024, EAspectRatio::Aspect_3_4, "4:3"},      {1024, 768, EAspectRatio::Aspect_3_4, "4:3"},
      {640, 960, EAspectRatio::Aspect_2_3, "3:2"},       {960, 640, EAspectRatio::Aspect_2_3, "3:2"},
      {1000, 1000, EAspectRatio::AspectUnkown, nullptr},
  };
  for (const Case& c : cases) {
    // A new capture for each size keeps the count of 1 free of messages from earlier rows.
    LogCapture log;
    AppInfo::SetScreenSize(c.width, c.height);
    EXPECT_EQ(GetAspectRatio(), c.ratio) << c.width << "x" << c.height;
    if (c.label) EXPECT_EQ(log.Count(LogLevel::Info, c.label), 1) << c.width << "x" << c.height;
    else EXPECT_TRUE(log.Entries().empty());
  }
  // The size set here outlives the test, so the square one must not stay behind for the tests that
  // follow.
  AppInfo::SetScreenSize(540, 960);
}

TEST(Utilities, ToEnumParsesNamesAndNumbers) {
  const std::pair<const char*, EAudioLayer> cases[] = {
      {"Music", EAudioLayer::Music}, {" Music ", EAudioLayer::Music}, {"1", EAudioLayer::Music},
      {"music", EAudioLayer::Sound}, {"", EAudioLayer::Sound},        {"Musicx", EAudioLayer::Sound}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ToEnum(text, EAudioLayer::Sound), expected) << text;
  // Digits select by value, so 7 comes back as 7 instead of giving the fallback.
  EXPECT_EQ(static_cast<int>(ToEnum("7", EAudioLayer::Sound)), 7);
  EXPECT_EQ(ToEnum("Readable", ESaveTypes::Unreadable), ESaveTypes::Readable);
}

TEST(Utilities, CloneCopiesThroughAMessage) {
  KorvanePlayerData d;
  d.money = 77;
  d.ItemsNotified = std::vector<int32_t>{3, 4};
  EXPECT_EQ(Clone(d), d);
}

class UtilitiesFiles : public test::TempDataDirTest {
 protected:
  void Put(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes can be read
    // by the next one.
    std::ofstream(path, std::ios::binary) << content;
  }
};

TEST_F(UtilitiesFiles, DirectoryMd5CoversPathsAndBytesInPathOrder) {
  std::filesystem::path d = dir_ / "d";
  std::filesystem::create_directories(d);
  // With no files nothing is digested, which gives the MD5 of empty input.
  EXPECT_EQ(CreateDirectoryMd5(d), "d41d8cd98f00b204e9800998ecf8427e");
  Put(d / "b.txt", "B");
  Put(d / "a" / "x.bin", "X");
  const std::string a = (d / "a" / "x.bin").string();
  const std::string b = (d / "b.txt").string();
  // Each file adds its full path and then its bytes. a/x.bin comes first although b.txt was
  // written first, so creation order does not matter.
  EXPECT_EQ(CreateDirectoryMd5(d), ToHex(Md5(a + "X" + b + "B"), false));
  std::string before = CreateDirectoryMd5(d);
  std::filesystem::rename(d / "b.txt", d / "c.txt");
  EXPECT_NE(CreateDirectoryMd5(d), before);
  EXPECT_THROW(CreateDirectoryMd5(dir_ / "missing"), std::filesystem::filesystem_error);
}

TEST_F(UtilitiesFiles, EmptyKeepsOnlyTheDirectory) {
  std::filesystem::path d = dir_ / "d";
  Put(d / "f", "1");
  Put(d / "sub" / "deeper" / "g", "2");
  Put(dir_ / "outside", "3");
  // The link leads back to the parent of d. Emptying must remove the link itself, because
  // following it would delete "outside".
  std::filesystem::create_directory_symlink(dir_, d / "link");
  Empty(d);
  EXPECT_TRUE(std::filesystem::is_directory(d));
  EXPECT_TRUE(std::filesystem::is_empty(d));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "outside"));
}

}  // namespace
}  // namespace korvane::Utilities
