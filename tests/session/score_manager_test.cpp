/*
 * Checks how scores and money become text and how the score label is refreshed. The two formatting
 * tests run tables of amounts through static functions, while the last builds a label and a score
 * manager in a bare engine and steps frames. The display language is static state shared between
 * tests, so whichever test changes it must put it back.
 */
#include <gtest/gtest.h>

#include "foundation/localized_text.h"
#include "platform/core/engine.h"
#include "session/score_manager.h"

namespace korvane {
namespace {

TEST(KiloFormat, CompactsWithGroupSeparators) {
  struct Case {
    float n;
    const char* text;
  };
  // Digits are cut, not rounded: 99999 gives 99K. A unit is kept up to four digits, so 9999999 is
  // still 9,999K and 10000000 becomes 10M.
  const Case cases[] = {
      {0, "0"},           {7, "7"},           {999, "999"},          {1000, "1,000"},
      {9999, "9,999"},    {10000, "10K"},     {12345, "12K"},        {99999, "99K"},
      {100000, "100K"},   {1234567, "1,234K"}, {9999999, "9,999K"},  {10000000, "10M"},
      {12345678, "12M"},  {99000000, "99M"},  {100000000, "100M"},   {123456789.0f, "123M"},
      {2147483647.0f, "2,147M"}, {-1234, "-1,234"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreManager::KiloFormat(c.n), c.text) << c.n;
}

// The wallet and the boards: in full below a million, in the language's own grouping.
TEST(FullFormat, InFullBelowAMillionWithTheLanguagesSeparator) {
  struct Case {
    EFIGSLanguage language;
    int64_t n;
    const char* text;
  };
  const Case cases[] = {
      {EFIGSLanguage::English, 12535, "12,535"},   {EFIGSLanguage::German, 12535, "12.535"},
      {EFIGSLanguage::Italian, 999999, "999.999"}, {EFIGSLanguage::Spanish, 5790, "5.790"},
      {EFIGSLanguage::French, 5790, "5\u00A0790"},  {EFIGSLanguage::English, 999, "999"},
      {EFIGSLanguage::English, 1000000, "1,000K"}, {EFIGSLanguage::German, 1234567, "1.234K"},
      {EFIGSLanguage::English, -4200, "-4,200"},   {EFIGSLanguage::None, 2500, "2,500"},
  };
  for (const Case& c : cases) {
    LocalizedText::Language = c.language;
    EXPECT_EQ(ScoreManager::FullFormat(c.n), c.text) << c.n;
  }
  // EXPECT_EQ does not leave the test on a mismatch, so this reset still runs after a failed case.
  LocalizedText::Language = EFIGSLanguage::None;
}

TEST(ScoreManager, TheMenuScoresNothingAndTheLabelIsWrittenOnce) {
  Engine engine;
  auto* label = GameObject::Create("ScoreText")->AddComponent<Text>();
  auto* score = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
  score->ScoreText = label;
  EXPECT_EQ(ScoreManager::Instance(), score);
  engine.Frame(0.02f);
  EXPECT_EQ(label->text(), "0");
  // Comparing revisions catches a rewrite of the same "0", which comparing the text would miss.
  int written = label->revision();
  score->AddScore(5);  // no session controller: the menu
  engine.Frame(0.02f);
  EXPECT_EQ(score->Score(), 0);
  EXPECT_EQ(label->revision(), written);
  score->showScore(false);
  EXPECT_FALSE(label->gameObject()->activeSelf());
}

}  // namespace
}  // namespace korvane
