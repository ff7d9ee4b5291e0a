// Reading the translation tables: the CSV rules translators' tools write, and the rows the game
// leaves out, each with the line to look at.
#include "foundation/translation_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

using Entries = std::unordered_map<std::string, std::string>;

// Every input here must be read without a single skipped row, so the rows that yield no entry, the
// blank ones and the empty translations, must go without a report.
TEST(TranslationTable, ReadsQuotedFieldsLineBreaksAndDoubledQuotes) {
  struct Case {
    const char* what;
    std::string text;
    Entries expected;
  };
  // In the row of line ends, B,2 is followed by a line feed and then a lone carriage return: the
  // first ends the row and the second makes a blank one, which is dropped. Inside quotes a line
  // break is kept but becomes a plain line feed, as in deux and lignes.
  const std::vector<Case> cases = {
      {"plain rows", "PLAY,JOUER\nQUIT,QUITTER\n", {{"PLAY", "JOUER"}, {"QUIT", "QUITTER"}}},
      {"a comma inside quotes", "\"Hi, you\",\"Salut, toi\"", {{"Hi, you", "Salut, toi"}}},
      {"doubled quotes", "\"Say \"\"hi\"\"\",\"Dis \"\"salut\"\"\"", {{"Say \"hi\"", "Dis \"salut\""}}},
      {"a line break inside quotes", "\"two\nlines\",\"deux\r\nlignes\"\nNEXT,SUIVANT",
       {{"two\nlines", "deux\nlignes"}, {"NEXT", "SUIVANT"}}},
      {"every kind of line end", "A,1\r\nB,2\n\rC,3\rD,4\nE,5", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}}},
      {"blank rows and no final line end", "\n\nA,1\n\n\nB,2", {{"A", "1"}, {"B", "2"}}},
      {"further columns are notes", "HOME,MENU,pause: back to the menu,x", {{"HOME", "MENU"}}},
      {"a byte-order mark", "\xEF\xBB\xBFHOME,MENÜ", {{"HOME", "MENÜ"}}},
      {"backslashes go", "a\\b,c\\\\d", {{"ab", "cd"}}},
      {"an empty translation is no translation", "A,\nB,\"\"\nC,3", {{"C", "3"}}},
      {"spaces are kept", " A , b ", {{" A ", " b "}}},
      {"emoji and accents", "{0} just beat your high score!\xF0\x9F\x98\xAE,{0} a battu ton record\xC2\xA0!\xF0\x9F\x98\xAE",
       {{"{0} just beat your high score!\xF0\x9F\x98\xAE", "{0} a battu ton record\xC2\xA0!\xF0\x9F\x98\xAE"}}},
  };
  for (const Case& c : cases) {
    TranslationTable t = ParseTranslationTable(c.text);
    EXPECT_TRUE(t.skipped.empty()) << c.what;
    EXPECT_EQ(t.entries, c.expected) << c.what;
  }
}

TEST(TranslationTable, LeavesOutRowsItCannotUseAndNamesTheirLines) {
  TranslationTable t = ParseTranslationTable("A,1\nLONELY\n,orphan\n\"multi\nline\",2\nA,again\nB,2\n");
  EXPECT_EQ(t.entries, (Entries{{"A", "1"}, {"multi\nline", "2"}, {"B", "2"}})) << "the first row of a key wins";
  // Stops the test if the count is wrong, since the lines below index all three.
  ASSERT_EQ(t.skipped.size(), 3u);
  EXPECT_EQ(t.skipped[0].line, 2);
  EXPECT_NE(t.skipped[0].what.find("single column"), std::string::npos);
  EXPECT_EQ(t.skipped[1].line, 3);
  EXPECT_NE(t.skipped[1].what.find("empty key"), std::string::npos);
  // Line numbers count the line break inside the quoted field above.
  EXPECT_EQ(t.skipped[2].line, 6);
  // The report of a repeated key also names the line of the row that was kept.
  EXPECT_NE(t.skipped[2].what.find("line 1"), std::string::npos);
}

// A translator's slip costs its own row: the rows around it still translate.
TEST(TranslationTable, ABadRowIsLeftOutWithItsLineAndTheOthersAreKept) {
  struct Case {
    const char* what;
    std::string text;
    Entries kept;
    int line;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"a quote never closed", "A,1\nB,\"deux\nC,3\nD,4\n", {{"A", "1"}, {"C", "3"}, {"D", "4"}}, 2, "never closed"},
      {"a quote left open that a later row closes", "A,\"un\nB,\"deux\"\nC,3", {{"B", "deux"}, {"C", "3"}}, 1,
       "after the closing quote"},
      {"a quote inside a plain field", "A,1\nB,say \"hi\"\nC,3", {{"A", "1"}, {"C", "3"}}, 2, "does not start with one"},
      {"text after a closing quote", "A,1\n\"x\ny\",2\n\"B\"x,2\nC,3\n", {{"A", "1"}, {"x\ny", "2"}, {"C", "3"}}, 4,
       "after the closing quote"},
      {"not UTF-8", "A,1\nB,2\nC,caf\xE9\nD,4", {{"A", "1"}, {"B", "2"}, {"D", "4"}}, 3, "not UTF-8"},
      {"not UTF-8 in a key", "caf\xE9,1\nB,2", {{"B", "2"}}, 1, "not UTF-8"},
      {"a truncated UTF-8 sequence", "A,\xC3", {}, 1, "not UTF-8"},
      {"an encoded surrogate", "A,\xED\xA0\x80\nB,2", {{"B", "2"}}, 1, "not UTF-8"},
      {"an overlong form", "A,\xC0\xAF", {}, 1, "not UTF-8"},
  };
  for (const Case& c : cases) {
    TranslationTable t = ParseTranslationTable(c.text);
    EXPECT_EQ(t.entries, c.kept) << c.what;
    // One slip must give exactly one report, even where an open quote runs over several rows; the
    // check also guards the index below.
    ASSERT_EQ(t.skipped.size(), 1u) << c.what;
    EXPECT_EQ(t.skipped[0].line, c.line) << c.what;
    EXPECT_NE(t.skipped[0].what.find(c.problem), std::string::npos) << c.what << ": " << t.skipped[0].what;
  }
}

}  // namespace
}  // namespace korvane
