/*
 * Trims a player name and accepts it only if it is valid UTF-8, not blank, printable and short
 * enough. CheckPlayerName validates the encoding first, because the walks that follow step and
 * decode by character length without checks of their own. It returns the trimmed copy, or none
 * with the reason.
 */
#include "services/player_name.h"

#include <cstdint>

#include "persistence/utf8.h"

namespace korvane {
namespace {

// Needs `length` valid bytes. The lead byte's marker bits are masked off and each following byte
// adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
char32_t Decode(std::string_view text, size_t length) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
  switch (length) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool IsWhiteSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsPrintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;            // control characters
  if (c == 0x2028 || c == 0x2029) return false;                        // line and paragraph breaks
  if (c == 0xAD || c == 0x061C || c == 0x180E) return false;           // soft hyphen, invisible marks
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)) return false;  // zero-width, bidi
  if ((c >= 0x2060 && c <= 0x206F) || c == 0xFEFF) return false;       // word joiners, bidi isolates, BOM
  if ((c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F)) return false;  // tags
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;     // private use
  // The mask catches the last two code points of every plane, such as 0xFFFE and 0x1FFFF.
  if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return false;  // noncharacters
  return true;
}

std::nullopt_t Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckPlayerName(std::string_view raw, std::string* why) {
  if (!IsValidUtf8(raw)) return Refuse(why, "the name is not well-formed text");
  // `first` at the end of the text means nothing but white space so far, which covers empty input
  // too. "  Bo " ends with first 2 and last 4.
  size_t first = raw.size(), last = 0;
  for (size_t i = 0; i < raw.size();) {
    const size_t n = Utf8CharLength(raw.substr(i));
    if (!IsWhiteSpace(Decode(raw.substr(i), n))) {
      if (first == raw.size()) first = i;
      last = i + n;
    }
    i += n;
  }
  if (first == raw.size()) return Refuse(why, "choose a name");
  const std::string_view name = raw.substr(first, last - first);
  size_t count = 0;
  for (size_t i = 0; i < name.size(); ++count) {
    const size_t n = Utf8CharLength(name.substr(i));
    // Trimming came first, so a tab at either end is dropped while one inside the name is refused.
    if (!IsPrintable(Decode(name.substr(i), n))) return Refuse(why, "the name holds a character that cannot be shown");
    i += n;
  }
  // Counts code points, not bytes. The message spells out the limit, so it has to change along
  // with the constant.
  if (count > kMaxPlayerNameCharacters) return Refuse(why, "the name is longer than 24 characters");
  return std::string(name);
}

}  // namespace korvane
