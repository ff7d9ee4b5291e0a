#pragma once
// One language's translations, read from a comma-separated table: each row holds the authored
// text (the key) and its translation; further columns are notes for translators and ignored.
// Fields follow the usual CSV rules: a field in double quotes may hold commas, line breaks and
// doubled quotes (""), and rows end at CR LF, LF CR, LF or CR. Backslashes are dropped from
// keys and translations, as the tables have always been written.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

struct TableProblem {
  int line = 0;  // where the row (or the field) starts, counting from 1
  std::string what;
};

struct TranslationTable {
  std::unordered_map<std::string, std::string> entries;
  // Set when the table cannot be trusted (a quote left open, a stray quote, text that is not
  // UTF-8): `entries` is then empty and every text stays as authored.
  std::optional<TableProblem> error;
  // Rows left out of a usable table: a single column, an empty key, a key given twice (the first
  // row wins). A row with an empty translation is simply not translated yet.
  std::vector<TableProblem> skipped;
};

TranslationTable ParseTranslationTable(std::string_view text);

}  // namespace korvane
