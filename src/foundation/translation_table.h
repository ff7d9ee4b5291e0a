#pragma once
// One language's translations, read from a comma-separated table: each row holds the authored
// text (the key) and its translation; further columns are notes for translators and ignored.
// Fields follow the usual CSV rules: a field in double quotes may hold commas, line breaks and
// doubled quotes (""), and rows end at CR LF, LF CR, LF or CR. Backslashes are dropped from
// keys and translations, as the tables have always been written.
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
  // Rows left out, each with the line it starts on: a quote left open or out of place (the row's
  // first line goes, reading goes on at the next), text that is not UTF-8, a single column, an
  // empty key, a key given twice (the first row wins). Every other row is used. A row with an
  // empty translation is simply not translated yet.
  std::vector<TableProblem> skipped;
};

TranslationTable ParseTranslationTable(std::string_view text);

}  // namespace korvane
