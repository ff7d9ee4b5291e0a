#pragma once
// How the save_load fuzzer reads its input: the first byte picks what the bytes after it are.
#include <cstdint>

namespace korvane::fuzz {

enum class SaveInput : uint8_t {
  FileWithItsId = 0,     // the whole file; the preference holds the id of its tail
  FileWithOtherId = 1,   // the whole file; the preference holds some other id
  FileWithoutId = 2,     // the whole file; no preference
  InnerMessage = 3,      // the inner message, wrapped as Save wraps it, with its id
  Count = 4,
};

}  // namespace korvane::fuzz
