#pragma once
// UTF-8 checks for text read from files: strict, as .NET's decoder is (no overlong forms,
// no surrogates, nothing above U+10FFFF).
#include <cstddef>
#include <string_view>

namespace korvane {

// The length of the well-formed character at the start of `text`, or 0 when there is none.
size_t Utf8CharLength(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace korvane
