#pragma once
// Reads an MS-NRBF message from untrusted bytes. It never recurses, never allocates more than
// the remaining input can fill, bounds nesting depth and record count, rejects duplicate and
// unresolved ids, and checks every value against its slot's declared type. A fault gives
// nothing and says where and why; nothing is thrown.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/nrbf_message.h"

namespace korvane::nrbf {

struct ReadLimits {
  int maxDepth = 64;           // records nested inside records
  size_t maxRecords = 1 << 20;  // records of every kind, null runs counted once
};

struct ReadError {
  size_t offset = 0;  // where the faulty field starts
  std::string reason;
};

// Reads the message at the start of `bytes`; `end` receives the offset just past MessageEnd,
// where anything behind the message begins.
std::optional<Message> ReadMessage(std::string_view bytes, size_t* end = nullptr,
                                   ReadError* error = nullptr, const ReadLimits& limits = {});

}  // namespace korvane::nrbf
