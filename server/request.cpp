/*
 * Turns the untrusted text of a request into checked values, or into an Invalid that holds a
 * one-line reason. Bodies pass through ParseObject first, which settles syntax and repeated keys,
 * so the parsers after it look only at fields and their types. Names then go to CheckName, and
 * numbers in a body to WholeNumber. Query values, path parts and the bearer token are checked on
 * their own, straight from their text. Nothing here keeps state between calls, and expected bad
 * input comes back as a value rather than an exception.
 */
#include "server/request.h"

#include <charconv>
#include <set>
#include <vector>
#include <nlohmann/json.hpp>

#include "server/token.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

// Decodes one UTF-8 sequence at text[i], advancing i; nothing for an ill-formed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
  // Bytes are read as unsigned, since a plain char may be negative from 0x80 up and would upset
  // the range tests and shifts. The caller must pass i < text.size().
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  char32_t cp = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07u, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused before any byte past it is read.
  if (i + length > text.size()) return std::nullopt;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // The smallest value for the length catches overlong forms: C0 80 decodes to 0, below 0x80. On
  // failure i stays where it was.
  if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += length;
  return cp;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Control characters, and the invisible format characters that would let a name hide itself or
// reorder the text shown around it on the leaderboard.
bool IsPrintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB))
    return false;
  // The mask ignores the plane, so the last two values of each one match: 0x1FFFF & 0xFFFE is
  // 0xFFFE.
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;  // non-characters
  return true;
}

// nlohmann-json's own messages quote the input; ours name only the place. A key given twice
// is refused rather than letting the last one win: a client and the service must read a body
// the same way.
Checked<json> ParseObject(std::string_view body) {
  // One set per open object, so a key may recur in a nested or sibling object but not twice in the
  // same one.
  std::vector<std::set<std::string>> keys;  // of each object being read, innermost last
  bool duplicate = false;
  const json::parser_callback_t noteKeys = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) keys.emplace_back();
    else if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
    else if (event == json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
      duplicate = true;
    // The callback's result only says whether to keep a value; it cannot stop the parse, so a
    // repeat is remembered in the flag and reported afterwards.
    return true;
  };
  json value;
  try {
    value = json::parse(body, noteKeys);
  } catch (const json::parse_error& e) {
    return Invalid{"malformed JSON at byte " + std::to_string(e.byte)};
  } catch (const json::exception&) {  // a number too large for a double, for one
    return Invalid{"malformed JSON"};
  }
  if (duplicate) return Invalid{"a key is given twice"};
  if (!value.is_object()) return Invalid{"the body must be a JSON object"};
  return value;
}

// -0 is a whole number like any other: zero.
Checked<uint64_t> WholeNumber(const json& value, const char* field) {
  // A number written as 1.0 or 1e3 is parsed as floating point and refused here, as is an integer
  // too large for 64 bits.
  if (!value.is_number_integer())
    return Invalid{std::string("\"") + field + "\" must be a whole number"};
  if (!value.is_number_unsigned() && value.get<int64_t>() < 0)
    return Invalid{std::string("\"") + field + "\" must not be negative"};
  // The sign was checked above, so the cast from int64_t cannot wrap.
  const uint64_t n = value.is_number_unsigned() ? value.get<uint64_t>() : static_cast<uint64_t>(value.get<int64_t>());
  if (n > kMaxScore) return Invalid{std::string("\"") + field + "\" must be at most 2^53"};
  return n;
}

}  // namespace

Checked<std::string> CheckName(std::string_view raw) {
  // Trimmed at both ends; inside, everything must be printable (tabs and line breaks are not).
  size_t first = raw.size();
  size_t last = 0;  // one past the last character that is not white space
  size_t count = 0;
  // The first pass decodes the whole input, white space included, and finds the trim bounds. For
  // two spaces, "Al B" and one space, first is 2 and last is 6.
  for (size_t i = 0; i < raw.size();) {
    const size_t start = i;
    const std::optional<char32_t> cp = NextCodePoint(raw, i);
    if (!cp) return Invalid{"\"name\" is not well-formed UTF-8"};
    // White space moves neither bound, so inner spaces stay once a later character pushes last
    // past them.
    if (IsWhiteSpace(*cp)) continue;
    if (first == raw.size()) first = start;
    last = i;
  }
  if (first == raw.size()) return Invalid{"\"name\" is empty"};
  const std::string_view trimmed = raw.substr(first, last - first);
  // The trimmed part starts and ends on sequence boundaries already decoded above, so
  // NextCodePoint cannot come back empty here. Characters are counted, not bytes: 24 two-byte
  // letters take 48 bytes and still fit.
  for (size_t i = 0; i < trimmed.size(); ++count)
    if (!IsPrintable(*NextCodePoint(trimmed, i)))
      return Invalid{"\"name\" holds a character that cannot be shown"};
  if (count > kMaxNameCharacters) return Invalid{"\"name\" is longer than 24 characters"};
  return std::string(trimmed);
}

Checked<std::string> ParseSignIn(std::string_view body) {
  Checked<json> parsed = ParseObject(body);
  if (auto* bad = std::get_if<Invalid>(&parsed)) return *bad;
  const json& object = std::get<json>(parsed);
  // Unknown fields are looked for first, so a misspelt "name" is reported as unknown, not as
  // missing.
  for (const auto& [key, value] : object.items())
    if (key != "name") return Invalid{"unknown field"};
  auto name = object.find("name");
  if (name == object.end()) return Invalid{"\"name\" is missing"};
  if (!name->is_string()) return Invalid{"\"name\" must be a string"};
  return CheckName(name->get_ref<const std::string&>());
}

Checked<Submission> ParseSubmission(std::string_view body) {
  Checked<json> parsed = ParseObject(body);
  if (auto* bad = std::get_if<Invalid>(&parsed)) return *bad;
  const json& object = std::get<json>(parsed);
  Submission s;
  // The flags tell a missing field from one given as 0, which is a valid value.
  bool hasScore = false;
  bool hasContext = false;
  for (const auto& [key, value] : object.items()) {
    if (key != "score" && key != "context")
      return Invalid{"unknown field"};
    // Only the two known keys get this far, and ParseObject has refused repeats, so each field is
    // set at most once.
    Checked<uint64_t> n = WholeNumber(value, key == "score" ? "score" : "context");
    if (auto* bad = std::get_if<Invalid>(&n)) return *bad;
    (key == "score" ? s.score : s.context) = std::get<uint64_t>(n);
    (key == "score" ? hasScore : hasContext) = true;
  }
  if (!hasScore) return Invalid{"\"score\" is missing"};
  if (!hasContext) return Invalid{"\"context\" is missing"};
  return s;
}

bool IsValidBoard(std::string_view board) {
  // "." and ".." would name a place in a path, not a board.
  if (board.empty() || board.size() > kMaxBoardLength || board == "." || board == "..") return false;
  // Bytes outside ASCII match none of these ranges, so the length limit in bytes is also one in
  // characters.
  for (char c : board) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool IsValidPlayerId(std::string_view id) {
  // Upper-case digits are refused too, so an id has a single spelling.
  if (id.size() != kPlayerIdHexDigits) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Checked<uint64_t> ParseRunScore(const std::vector<std::string>& values) {
  uint64_t score = 0;
  if (values.size() == 1) {
    const std::string& v = values[0];
    const char* end = v.data() + v.size();
    // from_chars takes no leading space or plus sign, and no minus for an unsigned type. Text left
    // over, as in "12x", leaves ptr short of end, and a value past 64 bits sets ec.
    auto [ptr, ec] = std::from_chars(v.data(), end, score);
    if (ec == std::errc() && ptr == end && !v.empty() && score <= kMaxScore) return score;
  }
  return Invalid{"a run needs ?score= once, a whole number from 0 to 2^53"};
}

Checked<int> ParseLimit(const std::optional<std::string>& value) {
  // Only an absent value gets the default; "limit=" with nothing after it fails in from_chars.
  if (!value) return kDefaultTopLimit;
  int limit = 0;
  const char* end = value->data() + value->size();
  auto [ptr, ec] = std::from_chars(value->data(), end, limit);
  if (ec != std::errc() || ptr != end || limit < 1 || limit > kMaxTopLimit)
    return Invalid{"\"limit\" must be a whole number from 1 to 100"};
  return limit;
}

std::optional<std::string_view> BearerToken(std::string_view header) {
  constexpr std::string_view scheme = "bearer ";
  // The scheme includes its space, so "Bearer " alone, at seven characters, has no token and stops
  // here.
  if (header.size() <= scheme.size()) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i) {
    char c = header[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return std::nullopt;
  }
  std::string_view token = header.substr(scheme.size());
  if (!IsWellFormedToken(token)) return std::nullopt;
  // The result is a view into the header, valid only while the header's text lives.
  return token;
}

}  // namespace korvane::leaderboard
