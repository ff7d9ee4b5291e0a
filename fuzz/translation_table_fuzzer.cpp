// The translation tables as the game reads them, from any bytes: a table is either refused
// with the line of its fault or gives usable rows (a key and a translation, both non-empty and
// without backslashes), and reading it twice gives the same. Never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/translation_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TranslationTable table = ParseTranslationTable(text);
  if (table.error) {
    if (table.error->line < 1 || table.error->what.empty() || !table.entries.empty()) std::abort();
    return 0;
  }
  for (const auto& [key, shown] : table.entries)
    if (key.empty() || shown.empty() || key.find('\\') != std::string::npos || shown.find('\\') != std::string::npos)
      std::abort();
  for (const TableProblem& p : table.skipped)
    if (p.line < 1) std::abort();
  if (ParseTranslationTable(text).entries != table.entries) std::abort();
  return 0;
}
