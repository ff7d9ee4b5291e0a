#include "platform/tween/text_reveal.h"

namespace korvane {
namespace {

// Byte length of the tag starting at s[i], or 0 when there is none.
size_t TagLength(std::string_view s, size_t i) {
  if (s[i] != '<') return 0;
  size_t close = s.find('>', i + 1);
  return close == std::string_view::npos ? 0 : close - i + 1;
}

// Byte offset just after the first `count` characters, tags before a character counted with
// it; `count` is lowered to the number of characters when the text has fewer.
size_t OffsetAfter(std::string_view s, size_t& count) {
  size_t i = 0, seen = 0;
  while (seen < count && i < s.size()) {
    while (size_t tag = i < s.size() ? TagLength(s, i) : 0) i += tag;
    if (i >= s.size()) break;
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;  // continuation bytes
    ++seen;
  }
  count = seen;
  return i;
}

size_t CharacterCount(std::string_view s) {
  size_t all = s.size();
  OffsetAfter(s, all);
  return all;
}

}  // namespace

void RevealText(std::string_view from, std::string_view to, float t, std::string& out) {
  if (t >= 1) {
    out.assign(to);
    return;
  }
  const size_t total = CharacterCount(to);
  size_t shown = t > 0 ? static_cast<size_t>(t * static_cast<float>(total)) : 0;
  out.assign(to.substr(0, OffsetAfter(to, shown)));
  size_t skipped = shown;
  size_t rest = OffsetAfter(from, skipped);
  if (skipped == shown) out.append(from.substr(rest));
}

}  // namespace korvane
