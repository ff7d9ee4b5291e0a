// Texts in the player's language: the lookup, the component on a text, a missing or broken
// table, and the tables the game ships.
#include "foundation/localized_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "foundation/translation_table.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

// Each test writes its own small tables into a temporary folder and points the lookup there, so
// the shipped tables play no part in these tests.
class LocalizedTextTest : public test::TempDataDirTest {
 protected:
  LocalizedTextTest() {
    std::filesystem::create_directories(folder);
    LocalizedText::SetTableFolder(folder);
  }
  // The stream is a temporary and closes at the end of its statement, so the file is complete
  // before Unload makes the next lookup read it. Binary mode keeps the line ends just as the test
  // wrote them.
  void Table(const std::string& language, const std::string& text) {
    std::ofstream(folder / (language + ".csv"), std::ios::binary) << text;
    LocalizedText::Unload();
  }
  // The text is set before the LocalizedText is added, because the component translates as soon as
  // it is enabled, and on an active object that happens while it is being added.
  Text* Label(const std::string& shown) {
    auto* text = GameObject::Create("Label")->AddComponent<Text>();
    text->SetText(shown);
    text->gameObject()->AddComponent<LocalizedText>();
    return text;
  }

  Engine engine;
  const std::filesystem::path folder = dir_ / "Localization";
};

// The key is looked up with its {0} still in place and the argument is filled in afterwards. Each
// miss gives back the key itself and is recorded in Untranslated, while the keys that were found
// are not.
TEST_F(LocalizedTextTest, ALookupFindsItsTranslationOrGivesTheAuthoredText) {
  Table("French", "TAP TO PLAY,TOUCHEZ POUR JOUER\n\"Do you like {0} ?\",\"Vous aimez {0}, alors ?\"\n");
  LocalizedText::Language = EFIGSLanguage::French;
  EXPECT_EQ(LocalizedText::GetLocalizedText("TAP TO PLAY"), "TOUCHEZ POUR JOUER");
  EXPECT_EQ(LocalizedText::GetLocalizedText("tap to play"), "tap to play") << "keys match case and all";
  EXPECT_EQ(LocalizedText::GetLocalizedText("NEW TEXT"), "NEW TEXT");
  EXPECT_EQ(LocalizedText::GetLocalizedText("Do you like {0} ?", "Korvane"), "Vous aimez Korvane, alors ?");
  EXPECT_EQ(LocalizedText::Untranslated(), (std::set<std::string, std::less<>>{"NEW TEXT", "tap to play"}));
}

TEST_F(LocalizedTextTest, WithNoTableForTheLanguageEveryTextStaysAsWritten) {
  Table("French", "TAP TO PLAY,TOUCHEZ POUR JOUER\n");
  AppInfo::SetSystemLanguageOverride("Russian");
  EXPECT_EQ(LocalizedText::GetLocalizedText("Do you like {0} ?", "it"), "Do you like it ?");
  EXPECT_EQ(LocalizedText::GetLocalizedText("TAP TO PLAY"), "TAP TO PLAY");
  EXPECT_TRUE(LocalizedText::Untranslated().empty()) << "nothing to miss without a table";
  // The system's language chooses the table unless the game asks for one.
  AppInfo::SetSystemLanguageOverride("French");
  // Without this the lookup would go on with the choice it made for Russian; after it the table is
  // chosen anew.
  LocalizedText::Unload();
  EXPECT_EQ(LocalizedText::GetLocalizedText("TAP TO PLAY"), "TOUCHEZ POUR JOUER");
  AppInfo::SetSystemLanguageOverride("");
}

TEST_F(LocalizedTextTest, ABadRowIsNamedWithItsFileAndLineAndTheRestOfTheTableServes) {
  Table("German", "TAP TO PLAY,TIPPEN ZUM SPIELEN\nQUIT,\"BEENDEN\nPAUSED,PAUSE\nHOME\n");
  LocalizedText::Language = EFIGSLanguage::German;
  // The capture has to exist before the first lookup, since that is when the table is read and its
  // warnings are logged. Three lookups and still one warning for each bad row show that the table
  // is read once.
  LogCapture log;
  EXPECT_EQ(LocalizedText::GetLocalizedText("TAP TO PLAY"), "TIPPEN ZUM SPIELEN");
  EXPECT_EQ(LocalizedText::GetLocalizedText("PAUSED"), "PAUSE");
  EXPECT_EQ(LocalizedText::GetLocalizedText("QUIT"), "QUIT");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Localization/German.csv line 2: a quoted field is never closed"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Localization/German.csv line 4: a single column"), 1);
}

TEST_F(LocalizedTextTest, ATextTranslatesItselfWhenEnabledAndOnlyOnce) {
  // JUGAR is both a translation and a key, so a text translated twice would give itself away by
  // showing NOT AGAIN.
  Table("Spanish", "PLAY,JUGAR\nJUGAR,NOT AGAIN\n");
  LocalizedText::Language = EFIGSLanguage::Spanish;
  Text* play = Label("PLAY");
  EXPECT_EQ(play->text(), "JUGAR");
  // Enabled again, it keeps its translation even when that is a key too.
  play->gameObject()->SetActive(false);
  play->gameObject()->SetActive(true);
  EXPECT_EQ(play->text(), "JUGAR");
  // Code that writes another English text gets it translated at the next enabling.
  play->SetText("PLAY");
  play->gameObject()->SetActive(false);
  play->gameObject()->SetActive(true);
  EXPECT_EQ(play->text(), "JUGAR");
  Text* empty = Label("");
  EXPECT_EQ(empty->text(), "");
  EXPECT_EQ(empty->revision(), 1) << "an empty text is not looked up nor written";
  EXPECT_TRUE(LocalizedText::Untranslated().empty());
}

// The tables the game ships: each one whole, and the same keys in all five, so that no
// language falls back to English on a screen.
TEST(ShippedTables, EveryLanguageHasEveryKeyAndKeepsItsPlaceholders) {
  const std::filesystem::path folder = std::filesystem::path(KORVANE_DATA_DIR) / "Localization";
  // Reads one table and turns each skipped row into a failure that names its line, then goes on
  // with the rest. A lambda that returns a value cannot use the ASSERT macros, hence EXPECT for
  // the open file.
  auto read = [&](const char* language) {
    std::ifstream in(folder / (std::string(language) + ".csv"), std::ios::binary);
    EXPECT_TRUE(in) << language;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TranslationTable t = ParseTranslationTable(text);
    for (const TableProblem& p : t.skipped) ADD_FAILURE() << language << " line " << p.line << ": " << p.what;
    return t.entries;
  };
  const auto english = read("English");
  // An empty English table would leave the loops below with nothing to compare, and they would
  // pass.
  ASSERT_FALSE(english.empty());
  for (const auto& [key, shown] : english) EXPECT_EQ(key, shown) << "English shows its keys as they are";
  for (const char* language : {"French", "Italian", "German", "Spanish"}) {
    const auto table = read(language);
    for (const auto& [key, shown] : english) {
      auto it = table.find(key);
      if (it == table.end()) {
        // A failure is added without ending the test, so one run lists all the gaps. The row is
        // then left, because the iterator has no entry to read.
        ADD_FAILURE() << language << " has no translation for \"" << key << "\"";
        continue;
      }
      // Compares two yes-or-no answers: {0} must be in both texts or in neither. How often it
      // occurs is not compared.
      EXPECT_EQ(key.find("{0}") != std::string::npos, it->second.find("{0}") != std::string::npos)
          << language << ": \"" << it->second << "\" keeps the {0} of \"" << key << "\"";
    }
    // The other direction: a key that English lacks, as one left behind when an English text is
    // reworded, is a failure too.
    for (const auto& [key, shown] : table)
      EXPECT_TRUE(english.count(key)) << language << " translates \"" << key << "\", which English does not list";
  }
}

}  // namespace
}  // namespace korvane
