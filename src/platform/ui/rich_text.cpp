/*
 * Copies text while skipping recognised tags, which TagLength measures one at a time. Text without
 * '<' is returned as it is, so the result views either the input or `scratch` and is valid only
 * while that stays unchanged.
 */
#include "platform/ui/rich_text.h"

#include <array>

namespace korvane {
namespace {
// The length of the tag at the start of `s`, or 0 when it is not markup.
size_t TagLength(std::string_view s) {
  static constexpr std::array<std::string_view, 6> kNames{"b", "i", "size", "color", "material", "quad"};
  size_t close = s.find('>');
  if (s.size() < 3 || s[0] != '<' || close == std::string_view::npos) return 0;
  std::string_view body = s.substr(1, close - 1);
  if (!body.empty() && body[0] == '/') body.remove_prefix(1);
  // The name ends at '=' or a space: "<size=20>" gives "size" and length 9, while "<3>" matches no
  // name and stays text.
  size_t end = body.find_first_of("= ");
  std::string_view name = body.substr(0, end);
  for (std::string_view n : kNames)
    if (name == n) return close + 1;
  return 0;
}
}  // namespace

std::string_view StripRichText(std::string_view text, std::string& scratch) {
  if (text.find('<') == std::string_view::npos) return text;
  scratch.clear();
  for (size_t i = 0; i < text.size();) {
    size_t n = text[i] == '<' ? TagLength(text.substr(i)) : 0;
    if (n > 0) {
      i += n;
    } else {
      scratch.push_back(text[i]);
      ++i;
    }
  }
  return scratch;
}

}  // namespace korvane
