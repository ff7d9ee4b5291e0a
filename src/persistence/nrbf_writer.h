#pragma once
// Writes an object graph as an MS-NRBF message the way .NET's BinaryFormatter does: ids from
// one counter in visiting order (root 1), libraries declared when first needed, referenced
// objects queued and written after the current one, strings inline on first use, value types
// inline with negative ids, ClassWithId for a class already described, null runs coalesced.
#include <stdexcept>
#include <string>

#include "persistence/nrbf_message.h"

namespace korvane::nrbf {

// Thrown for a graph that cannot be written: a dangling index, a value that does not fit its
// slot, an array whose items do not match its lengths, a value type that contains itself.
class WriteError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

std::string WriteMessage(const Message& message);

}  // namespace korvane::nrbf
