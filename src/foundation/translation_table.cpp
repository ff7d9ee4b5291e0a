#include "foundation/translation_table.h"

#include <algorithm>
#include <cstdint>

namespace korvane {
namespace {

// Length of the line break at `i` (CR LF and LF CR count as one), 0 when there is none.
size_t LineBreakAt(std::string_view text, size_t i) {
  if (i >= text.size() || (text[i] != '\n' && text[i] != '\r')) return 0;
  if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != text[i]) return 2;
  return 1;
}

// Byte offset of the first byte that is not part of well-formed UTF-8, or npos.
size_t FirstBadUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0) length = 2, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) length = 3, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) length = 4, code = c & 0x07;
    else return i;
    if (i + length > s.size()) return i;
    for (size_t k = 1; k < length; ++k) {
      const auto t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) return i;
      code = code << 6 | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return i;
    i += length;
  }
  return std::string_view::npos;
}

std::string WithoutBackslashes(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\\'), s.end());
  return s;
}

// A row of the table, with the line it starts on and, when it cannot be read, why.
struct CsvRow {
  int line = 0;
  std::vector<std::string> fields;
  std::string fault;
};

// The end of the line at `i`: the offset of its line break, or of the text's end.
size_t LineEnd(std::string_view text, size_t i) {
  while (i < text.size() && !LineBreakAt(text, i)) ++i;
  return i;
}

// The rows of a CSV text, empty ones left out. A row that breaks the quoting rules is kept
// with its fault, and reading goes on at the line after the one it started on: a quote left
// open or a stray one costs that row only, not the rows after it.
std::vector<CsvRow> ParseCsv(std::string_view text) {
  std::vector<CsvRow> rows;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRow row{line, {}, {}};
    const size_t rowStart = i;
    // One row: fields until a line break outside quotes or the end of the text.
    while (row.fault.empty()) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        int lineInField = line;
        while (true) {
          if (i >= text.size()) {
            row.fault = "a quoted field is never closed (a \" is missing)";
            break;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (size_t br = LineBreakAt(text, i)) {
            field += '\n';
            i += br;
            ++lineInField;
            continue;
          }
          field += text[i++];
        }
        if (row.fault.empty() && i < text.size() && text[i] != ',' && !LineBreakAt(text, i))
          row.fault = "text after the closing quote of a field (a quote inside a quoted field is written twice: \"\")";
        if (row.fault.empty()) line = lineInField;
      } else {
        while (i < text.size() && text[i] != ',' && !LineBreakAt(text, i)) {
          if (text[i] == '"') {
            row.fault = "a quote inside a field that does not start with one (quote the whole field and write the "
                        "quote twice: \"\")";
            break;
          }
          field += text[i++];
        }
      }
      if (!row.fault.empty()) break;
      row.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    if (!row.fault.empty()) {
      // The row's own line goes; the next line starts a row of its own.
      i = LineEnd(text, rowStart);
      line = row.line;
    }
    if (size_t br = LineBreakAt(text, i)) {
      i += br;
      ++line;
    }
    const bool empty = row.fault.empty() && row.fields.size() == 1 && row.fields[0].empty();
    if (!empty) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

TranslationTable ParseTranslationTable(std::string_view text) {
  TranslationTable table;
  std::unordered_map<std::string, int> firstLine;
  for (CsvRow& row : ParseCsv(text)) {
    if (!row.fault.empty()) {
      table.skipped.push_back({row.line, std::move(row.fault)});
      continue;
    }
    if (row.fields.size() < 2) {
      table.skipped.push_back({row.line, "a single column: a key needs its translation after a comma"});
      continue;
    }
    // Bytes that are not UTF-8 would show as garbage, or break the text's drawing.
    if (std::any_of(row.fields.begin(), row.fields.begin() + 2,
                    [](const std::string& f) { return FirstBadUtf8(f) != std::string_view::npos; })) {
      table.skipped.push_back({row.line, "the text is not UTF-8 (save the table as UTF-8)"});
      continue;
    }
    std::string key = WithoutBackslashes(std::move(row.fields[0]));
    std::string value = WithoutBackslashes(std::move(row.fields[1]));
    if (key.empty()) {
      table.skipped.push_back({row.line, "an empty key"});
      continue;
    }
    if (auto [it, added] = firstLine.emplace(key, row.line); !added) {
      table.skipped.push_back({row.line, "the key \"" + key + "\" was given on line " + std::to_string(it->second) +
                                             " already; that row is kept"});
      continue;
    }
    if (value.empty()) continue;
    table.entries.emplace(std::move(key), std::move(value));
  }
  return table;
}

}  // namespace korvane
