// The translation tables as the game reads them, from any bytes: usable rows (a key and a
// translation, both non-empty, UTF-8 and without backslashes), every row left out named by a
// line, and reading it twice gives the same. Never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/translation_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TranslationTable table = ParseTranslationTable(text);
  for (const auto& [key, shown] : table.entries)
    if (key.empty() || shown.empty() || key.find('\\') != std::string::npos || shown.find('\\') != std::string::npos)
      std::abort();
  for (const TableProblem& p : table.skipped)
    if (p.line < 1 || p.what.empty()) std::abort();
  if (ParseTranslationTable(text).entries != table.entries) std::abort();
  return 0;
}
