/*
 * Turns a Message graph into bytes without recursion, starting at the root. Begin writes the head
 * of a record and Open puts its slots on a stack, which Drain works off so that inline records
 * come out nested in the right order. Strings are written at their first use and value types at
 * each use, while other classes and arrays become references and wait in a queue to be written at
 * the top level. Ids, declared libraries and described classes are shared by the whole write.
 * Input that cannot be written throws WriteError.
 */
#include "persistence/nrbf_writer.h"

#include "persistence/utf8.h"

namespace korvane::nrbf {

// The view returned points into out_, so it holds only until the next Write or the end of the
// writer. The state is reset first, which lets a writer be used again.
std::string_view MessageWriter::Write(const Message& message) {
  m_ = &message;
  out_.clear();
  counter_ = 0;
  ids_.assign(message.objects.size(), 0);
  open_.assign(message.objects.size(), false);
  queue_.clear();
  queueHead_ = 0;
  stack_.clear();
  libraries_.clear();
  described_.clear();

  if (message.root >= message.objects.size()) throw WriteError("root index is out of range");
  const int32_t rootId = NextId();
  ids_[message.root] = rootId;
  Record(RecordType::SerializedStreamHeader);
  I32(rootId);
  I32(-1);
  I32(1);
  I32(0);
  Begin(message.root, rootId);
  Drain();
  // Drain can add to the queue, so its size is read anew on each turn and `next` is a copy.
  while (queueHead_ < queue_.size()) {
    ObjectIndex next = queue_[queueHead_++];
    Begin(next, ids_[next]);
    Drain();
  }
  Record(RecordType::MessageEnd);
  return out_;
}

void MessageWriter::Fixed(uint64_t v, int size) {
  for (int i = 0; i < size; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void MessageWriter::Text(std::string_view s) {
  if (!IsValidUtf8(s)) throw WriteError("text is not valid UTF-8");
  if (s.size() > 0x7FFF'FFFF) throw WriteError("text is too long");
  auto n = static_cast<uint32_t>(s.size());
  // Seven bits a byte, low ones first: 300 becomes AC 02. The body runs at least once, so an empty
  // string still gets its length byte 0.
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    U8(n ? (b | 0x80) : b);
  } while (n);
  out_.append(s);
}

void MessageWriter::Raw(const Primitive& p) {
  if (!IsValid(p)) throw WriteError("invalid " + std::string(Name(p.type)) + " value");
  if (p.type == PrimitiveType::Decimal) Text(p.text);
  else if (p.type == PrimitiveType::Char) out_.append(p.text);
  else Fixed(p.bits, FixedSize(p.type));
}

void MessageWriter::TypeInfo(const MemberType& t) {
  switch (t.binaryType) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      U8(static_cast<uint8_t>(t.primitive));
      break;
    case BinaryType::SystemClass:
      Text(t.className);
      break;
    case BinaryType::Class:
      Text(t.className);
      I32(LibraryId(t.library));
      break;
    default:
      break;
  }
}

// Every library is declared before a record names it.
int32_t MessageWriter::LibraryId(std::string_view name) const {
  for (const auto& [declared, id] : libraries_)
    if (declared == name) return id;
  throw WriteError("library " + std::string(name) + " was not declared");
}

// Writes a complete record, so it must run before the record that needs the library is begun. An
// empty name stands for a system class and a known name writes nothing.
void MessageWriter::DeclareLibrary(std::string_view name) {
  if (name.empty()) return;
  for (const auto& [declared, id] : libraries_)
    if (declared == name) return;
  int32_t id = NextId();
  libraries_.emplace_back(name, id);
  Record(RecordType::BinaryLibrary);
  I32(id);
  Text(name);
}

void MessageWriter::DeclareLibraries(const MemberType& t) {
  if (t.binaryType == BinaryType::Class) {
    if (t.library.empty()) throw WriteError("class " + t.className + " has no library");
    DeclareLibrary(t.library);
  }
}

// Writes an object's record; its slots follow through Drain.
void MessageWriter::Begin(ObjectIndex index, int32_t id) {
  const Object& o = m_->objects[index];
  switch (o.kind) {
    case ObjectKind::String:
      Record(RecordType::BinaryObjectString);
      I32(id);
      Text(o.text);
      return;
    case ObjectKind::Class:
      BeginClass(index, id);
      return;
    case ObjectKind::Array:
      BeginArray(index, id);
      return;
  }
}

void MessageWriter::BeginClass(ObjectIndex index, int32_t id) {
  const Object& o = m_->objects[index];
  if (!o.layout) throw WriteError("class without a layout");
  const ClassLayout& layout = *o.layout;
  if (o.values.size() != layout.members.size())
    throw WriteError("class " + layout.name + " has " + std::to_string(o.values.size()) + " values for " +
                     std::to_string(layout.members.size()) + " members");
  DeclareLibrary(layout.library);
  for (const Member& member : layout.members) DeclareLibraries(member.type);
  // 0 means not described yet. The pointer test is a shortcut for objects that share a layout; the
  // full comparison finds equal layouts built apart. The stored id is negative when the class was
  // first met as a value type.
  int32_t described = 0;
  for (const auto& [seen, seenId] : described_) {
    if (seen == &layout || *seen == layout) {
      described = seenId;
      break;
    }
  }
  if (described != 0) {
    Record(RecordType::ClassWithId);
    I32(id);
    I32(described);
  } else {
    // The message holds the layout until the write ends.
    described_.emplace_back(&layout, id);
    Record(layout.library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                  : RecordType::ClassWithMembersAndTypes);
    I32(id);
    Text(layout.name);
    I32(static_cast<int32_t>(layout.members.size()));
    for (const Member& member : layout.members) Text(member.name);
    for (const Member& member : layout.members) U8(static_cast<uint8_t>(member.type.binaryType));
    for (const Member& member : layout.members) TypeInfo(member.type);
    if (!layout.library.empty()) I32(LibraryId(layout.library));
  }
  Open(index);
}

void MessageWriter::BeginArray(ObjectIndex index, int32_t id) {
  const Object& o = m_->objects[index];
  uint64_t items = 1;
  for (int32_t n : o.lengths) {
    if (n < 0) throw WriteError("negative array length");
    items *= static_cast<uint64_t>(n);
    if (items > 0x7FFF'FFFF) throw WriteError("array is too long");
  }
  if (o.lengths.empty()) throw WriteError("array without lengths");
  uint64_t slots = 0;
  // One entry can stand for several slots: an item, a null run of 3 and an item make 1 + 3 + 1 =
  // 5, which suits a length of 5.
  for (const Value& v : o.values) slots += v.IsNull() ? v.nullCount : 1;
  if (slots != items) throw WriteError("array items do not match its lengths");
  DeclareLibraries(o.element);

  // One-dimensional arrays of primitives, strings or objects have short records of their own;
  // other shapes and element types take the general BinaryArray.
  const bool single = o.arrayType == BinaryArrayType::Single && o.lengths.size() == 1;
  const BinaryType element = o.element.binaryType;
  if (single && element == BinaryType::Primitive) {
    Record(RecordType::ArraySinglePrimitive);
    I32(id);
    I32(o.lengths[0]);
    U8(static_cast<uint8_t>(o.element.primitive));
  } else if (single && (element == BinaryType::String || element == BinaryType::Object)) {
    Record(element == BinaryType::String ? RecordType::ArraySingleString : RecordType::ArraySingleObject);
    I32(id);
    I32(o.lengths[0]);
  } else {
    if (o.arrayType != BinaryArrayType::Single && o.arrayType != BinaryArrayType::Jagged &&
        o.arrayType != BinaryArrayType::Rectangular)
      throw WriteError("arrays with lower bounds are not supported");
    Record(RecordType::BinaryArray);
    I32(id);
    U8(static_cast<uint8_t>(o.arrayType));
    I32(static_cast<int32_t>(o.lengths.size()));
    for (int32_t n : o.lengths) I32(n);
    U8(static_cast<uint8_t>(element));
    TypeInfo(o.element);
  }
  Open(index);
}

void MessageWriter::Open(ObjectIndex index) {
  if (m_->objects[index].values.empty()) return;
  // Stays set until Drain closes the frame. Slot reads it to notice a value type that contains
  // itself, which would otherwise be written without end.
  open_[index] = true;
  stack_.push_back({index, 0});
}

// Writes the slots of every open record, innermost first.
void MessageWriter::Drain() {
  while (!stack_.empty()) {
    Frame& f = stack_.back();
    const Object& o = m_->objects[f.object];
    if (f.next == o.values.size()) {
      open_[f.object] = false;
      stack_.pop_back();
      continue;
    }
    const bool inArray = o.kind == ObjectKind::Array;
    const MemberType& slot = inArray ? o.element : o.layout->members[f.next].type;
    if (inArray && o.values[f.next].IsNull()) {
      // Joins neighbouring null entries, so runs of 3 and 1 go out as one run of 4. `next` counts
      // entries, not slots.
      uint64_t run = 0;
      while (f.next < o.values.size() && o.values[f.next].IsNull()) run += o.values[f.next++].nullCount;
      Nulls(run);
      continue;
    }
    const Value& v = o.values[f.next++];
    Slot(slot, v);  // may open a record, so `f` is not used after this
  }
}

// A run of 1 takes one byte, 2 to 255 take two, and longer ones take five.
void MessageWriter::Nulls(uint64_t run) {
  if (run == 1) {
    Record(RecordType::ObjectNull);
  } else if (run <= 255) {
    Record(RecordType::ObjectNullMultiple256);
    U8(static_cast<uint8_t>(run));
  } else {
    Record(RecordType::ObjectNullMultiple);
    I32(static_cast<int32_t>(run));
  }
}

void MessageWriter::Slot(const MemberType& slot, const Value& v) {
  const Message& m = *m_;
  if (!Fits(slot, v, m)) throw WriteError("a value does not fit its " + std::string(Name(slot.binaryType)) + " slot");
  if (slot.binaryType == BinaryType::Primitive) {
    Raw(v.primitive);
    return;
  }
  switch (v.kind) {
    case Value::Kind::Null:
      Record(RecordType::ObjectNull);
      return;
    case Value::Kind::Primitive:
      Record(RecordType::MemberPrimitiveTyped);
      U8(static_cast<uint8_t>(v.primitive.type));
      Raw(v.primitive);
      return;
    case Value::Kind::Object:
      break;
  }
  const Object& target = m.objects[v.object];
  // Later uses of the same string find its id set and end in the last branch as references.
  if (target.kind == ObjectKind::String && ids_[v.object] == 0) {
    int32_t id = NextId();
    ids_[v.object] = id;
    Begin(v.object, id);
  } else if (target.kind == ObjectKind::Class && target.valueType && v.object != m.root) {
    // A value is copied into each place that holds it, so it takes a fresh id every time.
    if (open_[v.object]) throw WriteError("value type " + target.layout->name + " contains itself");
    // The negative id is what the reader takes as the mark of a value type.
    Begin(v.object, -NextId());
  } else {
    // The id is given out at the first mention, before the object's record exists. In a cycle the
    // second mention finds it set, so the object is queued once.
    if (ids_[v.object] == 0) {
      ids_[v.object] = NextId();
      queue_.push_back(v.object);
    }
    Record(RecordType::MemberReference);
    I32(ids_[v.object]);
  }
}

std::string WriteMessage(const Message& message) {
  MessageWriter writer;
  // Copies the text, since the view would dangle once the local writer is gone.
  return std::string(writer.Write(message));
}

}  // namespace korvane::nrbf
