#pragma once
// The text shown part-way through a text tween: the new text replaces the old one character
// by character, from the left (no scrambling). Characters are UTF-8 code points; a rich-text
// tag such as "<color=red>" is never cut and appears with the character after it.
#include <string>
#include <string_view>

namespace korvane {

// At t = 0 `out` is `from`, at t = 1 exactly `to`; in between, the first round-down(t × n)
// characters of `to` (n: its character count) and then the rest of `from` after as many.
// `out` keeps its capacity, so a running text tween does not allocate.
void RevealText(std::string_view from, std::string_view to, float t, std::string& out);

}  // namespace korvane
