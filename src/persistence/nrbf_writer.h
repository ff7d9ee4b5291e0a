#pragma once
// Writes an object graph as an MS-NRBF message the way .NET's BinaryFormatter does: ids from
// one counter in visiting order (root 1), libraries declared when first needed, referenced
// objects queued and written after the current one, strings inline on first use, value types
// inline with negative ids, ClassWithId for a class already described, null runs coalesced.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persistence/nrbf_message.h"

namespace korvane::nrbf {

// Thrown for a graph that cannot be written: a dangling index, a value that does not fit its
// slot, an array whose items do not match its lengths, a value type that contains itself.
class WriteError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Writes messages one after another into storage it keeps, so that a message of a size
// written before takes no new memory. The bytes stay valid until the next Write.
class MessageWriter {
 public:
  std::string_view Write(const Message& message);

 private:
  struct Frame {
    ObjectIndex object;
    size_t next;
  };

  int32_t NextId() { return ++counter_; }
  void Record(RecordType t) { out_.push_back(static_cast<char>(t)); }
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void Fixed(uint64_t v, int size);
  void I32(int32_t v) { Fixed(static_cast<uint32_t>(v), 4); }
  void Text(std::string_view s);
  void Raw(const Primitive& p);
  void TypeInfo(const MemberType& t);
  int32_t LibraryId(std::string_view name) const;
  void DeclareLibrary(std::string_view name);
  void DeclareLibraries(const MemberType& t);
  void Begin(ObjectIndex index, int32_t id);
  void BeginClass(ObjectIndex index, int32_t id);
  void BeginArray(ObjectIndex index, int32_t id);
  void Open(ObjectIndex index);
  void Drain();
  void Nulls(uint64_t run);
  void Slot(const MemberType& slot, const Value& v);

  const Message* m_ = nullptr;
  std::string out_;
  int32_t counter_ = 0;
  std::vector<int32_t> ids_;  // per object; 0 until it has one
  std::vector<bool> open_;    // its record is being written
  std::vector<ObjectIndex> queue_;  // referenced objects to write, from queueHead_ on
  size_t queueHead_ = 0;
  std::vector<Frame> stack_;
  // Names point into the message being written; a message declares a handful.
  std::vector<std::pair<std::string_view, int32_t>> libraries_;
  std::vector<std::pair<const ClassLayout*, int32_t>> described_;
};

std::string WriteMessage(const Message& message);

}  // namespace korvane::nrbf
