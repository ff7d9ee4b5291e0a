/*
 * Turns the bytes of a message into a Message graph, with a stack of open records in place of
 * recursion. Cursor checks bounds and decodes single values; Parser loops, and each turn reads a
 * top-level record, closes a full frame or fills one slot. A record found in a slot opens its own
 * frame, so its contents are read before the slots behind it. References are only noted on the way
 * and get their targets after MessageEnd, because an id may be used before its object appears. A
 * fault throws Malformed, which ReadMessage turns into an empty result.
 */
#include "persistence/nrbf_reader.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <variant>

#include "persistence/utf8.h"

namespace korvane::nrbf {
namespace {

struct Malformed {
  size_t offset;
  std::string reason;
};

// Keeps pos_ at or below data_.size(), so Left() cannot wrap around. Take is the one place that
// moves pos_; the other readers go through it and inherit its bounds check.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : data_(data) {}

  size_t Offset() const { return pos_; }
  size_t Left() const { return data_.size() - pos_; }

  [[noreturn]] void FailAt(size_t offset, std::string reason) const {
    throw Malformed{offset, std::move(reason)};
  }

  std::string_view Take(size_t n, const char* what) {
    // Compares n with what is left instead of adding it to pos_, so a huge n cannot overflow the
    // test.
    if (n > Left()) FailAt(pos_, std::string("truncated ") + what);
    std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
  }

  uint64_t Fixed(int size, const char* what) {
    std::string_view b = Take(static_cast<size_t>(size), what);
    uint64_t v = 0;
    // Little-endian, so the loop starts at the last byte: 2A 01 gives 0x01, then 0x012A, which is
    // 298. Bits above the size stay zero.
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return v;
  }

  uint8_t U8(const char* what) { return static_cast<uint8_t>(Fixed(1, what)); }
  int32_t I32(const char* what) { return static_cast<int32_t>(static_cast<uint32_t>(Fixed(4, what))); }

  // A length-prefixed UTF-8 string: 7 bits of length per byte, at most five bytes.
  std::string Text(const char* what) {
    size_t start = pos_;
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      uint8_t b = U8(what);
      // The fifth byte has room for bits 28 to 30 only. Above 0x07 it would push the length past
      // 2^31 - 1 or ask for a sixth byte, so the loop ends here at the latest. For AC 02 the
      // length is 0x2C + (2 << 7) = 300.
      if (i == 4 && b > 0x07) FailAt(start, std::string("bad length prefix of ") + what);
      length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) break;
    }
    std::string_view bytes = Take(length, what);
    if (!IsValidUtf8(bytes)) FailAt(start, std::string(what) + " is not valid UTF-8");
    return std::string(bytes);
  }

  Primitive Value(PrimitiveType type) {
    size_t start = pos_;
    Primitive p;
    p.type = type;
    if (type == PrimitiveType::Decimal) {
      p.text = Text("decimal");
    } else if (type == PrimitiveType::Char) {
      size_t n = Utf8CharLength(data_.substr(pos_, std::min<size_t>(4, Left())));
      if (n == 0) FailAt(start, Left() == 0 ? "truncated char" : "char is not valid UTF-8");
      p.text = std::string(Take(n, "char"));
    } else {
      p.bits = Fixed(FixedSize(type), "primitive value");
    }
    if (!IsValid(p)) FailAt(start, std::string("invalid ") + std::string(Name(type)) + " value");
    return p;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// Serves one message, since Run moves message_ out at its end. The limits are held by reference
// and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view bytes, const ReadLimits& limits) : in_(bytes), limits_(limits) {}

  Message Run(size_t* end) {
    int32_t rootId = Header();
    for (;;) {
      // With no record open, only a library, an object or the end may follow. A MessageEnd met
      // while a record still has free slots goes to FillSlot, which refuses it.
      if (stack_.empty()) {
        size_t at = in_.Offset();
        RecordType type = NextRecord();
        if (type == RecordType::MessageEnd) break;
        if (type == RecordType::BinaryLibrary) {
          Library(at);
        } else if (IsObjectRecord(type)) {
          ObjectRecord(type, at);
        } else {
          in_.FailAt(at, std::string(Name(type)) + " cannot stand at the top level");
        }
      } else if (stack_.back().filled == stack_.back().total) {
        stack_.pop_back();
      } else {
        FillSlot();
      }
    }
    ResolveReferences();
    auto root = ids_.find(rootId);
    if (root == ids_.end() || !std::holds_alternative<ObjectIndex>(root->second))
      in_.FailAt(rootOffset_, "root object " + std::to_string(rootId) + " is missing");
    message_.root = std::get<ObjectIndex>(root->second);
    if (end) *end = in_.Offset();
    return std::move(message_);
  }

 private:
  // An open record. filled and total count slots, not entries in Object::values, since one null
  // run is a single Value that covers several slots.
  struct Frame {
    ObjectIndex object;
    uint64_t filled;
    uint64_t total;
  };
  struct PendingReference {
    ObjectIndex holder;
    size_t value;
    int32_t target;
    size_t offset;
  };
  using Entry = std::variant<ObjectIndex, std::string>;  // an object, or a library's name

  static bool IsObjectRecord(RecordType t) {
    switch (t) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        return true;
      default:
        return false;
    }
  }

  int32_t Header() {
    if (in_.Left() == 0) in_.FailAt(0, "empty input");
    if (in_.U8("header") != 0) in_.FailAt(0, "does not start with a serialization header");
    rootOffset_ = in_.Offset();
    int32_t rootId = in_.I32("header");
    in_.I32("header");  // the header id, which readers ignore
    int32_t major = in_.I32("header");
    int32_t minor = in_.I32("header");
    if (rootId == 0) in_.FailAt(rootOffset_, "root id 0");
    if (major != 1 || minor != 0)
      in_.FailAt(rootOffset_ + 8, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    ++records_;
    return rootId;
  }

  RecordType NextRecord() {
    size_t at = in_.Offset();
    uint8_t code = in_.U8("record type");
    if (++records_ > limits_.maxRecords)
      in_.FailAt(at, "more than " + std::to_string(limits_.maxRecords) + " records");
    if (code > static_cast<uint8_t>(RecordType::ArraySingleString) ||
        code == static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      in_.FailAt(at, "record type " + std::to_string(code) + " is not supported");
    return static_cast<RecordType>(code);
  }

  // Objects and libraries share one id space, so neither may reuse an id of the other. Negative
  // ids of value types are entered too, which lets a later ClassWithId name one as its metadata.
  void Register(int32_t id, Entry entry, size_t at) {
    if (id == 0) in_.FailAt(at, "object id 0");
    if (!ids_.emplace(id, std::move(entry)).second)
      in_.FailAt(at, "id " + std::to_string(id) + " is used twice");
  }

  void Library(size_t at) {
    int32_t id = in_.I32("library id");
    std::string name = in_.Text("library name");
    if (name.empty()) in_.FailAt(at, "library without a name");
    Register(id, std::move(name), at);
  }

  const std::string& LibraryName(int32_t id, size_t at) {
    auto it = ids_.find(id);
    if (it == ids_.end() || !std::holds_alternative<std::string>(it->second))
      in_.FailAt(at, "library " + std::to_string(id) + " is not declared before its use");
    return std::get<std::string>(it->second);
  }

  PrimitiveType PrimitiveCode() {
    size_t at = in_.Offset();
    uint8_t code = in_.U8("primitive type");
    if (!IsPrimitiveType(code)) in_.FailAt(at, "primitive type code " + std::to_string(code) + " is not valid");
    return static_cast<PrimitiveType>(code);
  }

  BinaryType BinaryCode() {
    size_t at = in_.Offset();
    uint8_t code = in_.U8("binary type");
    if (code > static_cast<uint8_t>(BinaryType::PrimitiveArray))
      in_.FailAt(at, "binary type code " + std::to_string(code) + " is not valid");
    return static_cast<BinaryType>(code);
  }

  // The additional information that follows a type code, as member type lists carry it.
  void TypeInfo(MemberType& t) {
    switch (t.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        t.primitive = PrimitiveCode();
        break;
      case BinaryType::SystemClass:
        t.className = in_.Text("class name");
        break;
      case BinaryType::Class: {
        t.className = in_.Text("class name");
        size_t at = in_.Offset();
        t.library = LibraryName(in_.I32("library id"), at);
        break;
      }
      default:
        break;
    }
  }

  // Growing the object list may move its elements, so a reference to an Object taken before this
  // call must not be used after it.
  ObjectIndex NewObject(Object o, size_t at) {
    int32_t id = o.id;
    message_.objects.push_back(std::move(o));
    auto index = static_cast<ObjectIndex>(message_.objects.size() - 1);
    Register(id, index, at);
    return index;
  }

  // A record without slots opens no frame and so adds no depth. With the default limit of 64, the
  // 65th record open at once fails.
  void Push(ObjectIndex object, uint64_t slots, size_t at) {
    if (slots == 0) return;
    if (stack_.size() >= static_cast<size_t>(limits_.maxDepth))
      in_.FailAt(at, "records nested deeper than " + std::to_string(limits_.maxDepth));
    stack_.push_back({object, 0, slots});
  }

  int32_t Length(const char* what) {
    size_t at = in_.Offset();
    int32_t n = in_.I32(what);
    if (n < 0) in_.FailAt(at, std::string("negative ") + what);
    return n;
  }

  // Primitive items are raw values; their count must fit in what is left of the input.
  void PrimitiveItems(Object& o, uint64_t count, size_t at) {
    // Char and Decimal report size 0, so they are counted as one byte each. For Int32 with 3999
    // bytes left, 3999 / 4 = 999, and a count of 1000 is refused before reserve asks for memory.
    int size = std::max(FixedSize(o.element.primitive), 1);
    if (count > in_.Left() / static_cast<size_t>(size))
      in_.FailAt(at, "array of " + std::to_string(count) + " items is longer than the input");
    o.values.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) o.values.push_back(Value::Of(in_.Value(o.element.primitive)));
  }

  // Reads a class description or shares an earlier one, and leaves the member values to FillSlot.
  // The object is registered after the metadata lookup, so a ClassWithId cannot name itself.
  ObjectIndex ClassRecord(RecordType type, size_t at) {
    Object o;
    o.kind = ObjectKind::Class;
    o.record = type;
    o.id = in_.I32("object id");
    o.valueType = o.id < 0;
    if (type == RecordType::ClassWithId) {
      size_t metaAt = in_.Offset();
      int32_t metadataId = in_.I32("metadata id");
      auto it = ids_.find(metadataId);
      if (it == ids_.end() || !std::holds_alternative<ObjectIndex>(it->second) ||
          message_.objects[std::get<ObjectIndex>(it->second)].kind != ObjectKind::Class)
        in_.FailAt(metaAt, "metadata id " + std::to_string(metadataId) + " names no earlier class");
      o.layout = message_.objects[std::get<ObjectIndex>(it->second)].layout;
    } else {
      auto layout = std::make_shared<ClassLayout>();
      layout->name = in_.Text("class name");
      if (layout->name.empty()) in_.FailAt(at, "class without a name");
      size_t countAt = in_.Offset();
      int32_t count = Length("member count");
      // Each member needs at least a name byte and a type byte.
      if (static_cast<size_t>(count) > in_.Left() / 2)
        in_.FailAt(countAt, "member count " + std::to_string(count) + " is larger than the input");
      layout->members.resize(static_cast<size_t>(count));
      // These views point into the names in layout->members. The vector got its full size above
      // and does not grow here, so the strings stay put while the set is in use.
      std::set<std::string_view> seen;
      for (Member& m : layout->members) {
        size_t nameAt = in_.Offset();
        m.name = in_.Text("member name");
        if (!seen.insert(m.name).second) in_.FailAt(nameAt, "member " + m.name + " is declared twice");
      }
      // The stream holds the type codes of the whole class first and their additional information
      // after them, so these two loops cannot be merged.
      for (Member& m : layout->members) m.type.binaryType = BinaryCode();
      for (Member& m : layout->members) TypeInfo(m.type);
      if (type == RecordType::ClassWithMembersAndTypes) {
        size_t libAt = in_.Offset();
        layout->library = LibraryName(in_.I32("library id"), libAt);
      }
      o.layout = std::move(layout);
    }
    size_t members = o.layout->members.size();
    o.values.reserve(members);
    ObjectIndex index = NewObject(std::move(o), at);
    Push(index, members, at);
    return index;
  }

  ObjectIndex ArrayRecord(RecordType type, size_t at) {
    Object o;
    o.kind = ObjectKind::Array;
    o.record = type;
    o.id = in_.I32("object id");
    uint64_t items = 0;
    if (type == RecordType::BinaryArray) {
      size_t kindAt = in_.Offset();
      uint8_t kind = in_.U8("array type");
      if (kind > static_cast<uint8_t>(BinaryArrayType::RectangularOffset))
        in_.FailAt(kindAt, "array type " + std::to_string(kind) + " is not valid");
      o.arrayType = static_cast<BinaryArrayType>(kind);
      if (kind >= static_cast<uint8_t>(BinaryArrayType::SingleOffset))
        in_.FailAt(kindAt, "arrays with lower bounds are not supported");
      size_t rankAt = in_.Offset();
      int32_t rank = in_.I32("rank");
      bool rectangular = o.arrayType == BinaryArrayType::Rectangular;
      if (rectangular ? (rank < 2 || rank > 32) : rank != 1)
        in_.FailAt(rankAt, "rank " + std::to_string(rank) + " does not suit a " +
                               std::string(Name(o.arrayType)) + " array");
      items = 1;
      for (int32_t i = 0; i < rank; ++i) {
        int32_t n = Length("array length");
        o.lengths.push_back(n);
        items *= static_cast<uint64_t>(n);
        // Tested after each dimension, so the product of two numbers below 2^31 cannot overflow 64
        // bits. Lengths 65536 and 32768 give 2^31 and fail; a zero length brings the count to 0
        // and keeps it there.
        if (items > 0x7FFF'FFFF) in_.FailAt(rankAt, "array has more than 2^31 - 1 items");
      }
      o.element.binaryType = BinaryCode();
      TypeInfo(o.element);
    } else {
      items = static_cast<uint64_t>(Length("array length"));
      o.lengths = {static_cast<int32_t>(items)};
      if (type == RecordType::ArraySinglePrimitive) o.element = MemberType::Of(PrimitiveCode());
      else if (type == RecordType::ArraySingleString) o.element = MemberType::String();
      else o.element = MemberType::Object();
    }
    if (o.element.binaryType == BinaryType::Primitive) {
      PrimitiveItems(o, items, at);
      return NewObject(std::move(o), at);
    }
    // Items may be null runs, so a count above the bytes left is no error. The reservation is
    // capped instead: an array claiming a million items with 10 bytes left reserves 10.
    o.values.reserve(static_cast<size_t>(std::min<uint64_t>(items, in_.Left())));
    ObjectIndex index = NewObject(std::move(o), at);
    Push(index, items, at);
    return index;
  }

  ObjectIndex ObjectRecord(RecordType type, size_t at) {
    switch (type) {
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
        in_.FailAt(at, std::string(Name(type)) + " (members without types) is not supported");
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
        return ClassRecord(type, at);
      case RecordType::BinaryObjectString: {
        Object o;
        o.kind = ObjectKind::String;
        o.record = type;
        o.id = in_.I32("object id");
        o.text = in_.Text("string");
        return NewObject(std::move(o), at);
      }
      default:
        // Callers have checked IsObjectRecord, so only the four array records remain.
        return ArrayRecord(type, at);
    }
  }

  // Reads what fills the next slot of the innermost open record.
  void FillSlot() {
    // The frame and holder are held as indexes and the slot type as a copy, because ObjectRecord
    // below may grow the stack and the object list and move their elements. `h` must not be used
    // after that call.
    const size_t frameIndex = stack_.size() - 1;
    const ObjectIndex holder = stack_[frameIndex].object;
    const Object& h = message_.objects[holder];
    const bool inArray = h.kind == ObjectKind::Array;
    // For a class, the number of values read so far is the index of the next member. This holds
    // because a null run, the one entry that fills several slots, is refused outside arrays.
    const MemberType slot = inArray ? h.element : h.layout->members[h.values.size()].type;

    auto append = [&](Value v, uint64_t slots) {
      message_.objects[holder].values.push_back(std::move(v));
      stack_[frameIndex].filled += slots;
    };

    if (slot.binaryType == BinaryType::Primitive) {
      append(Value::Of(in_.Value(slot.primitive)), 1);
      return;
    }
    size_t at = in_.Offset();
    RecordType type = NextRecord();
    auto misfit = [&]() {
      in_.FailAt(at, std::string(Name(type)) + " cannot fill a " + std::string(Name(slot.binaryType)) + " slot");
    };
    switch (type) {
      case RecordType::BinaryLibrary:
        Library(at);  // declares a library for what follows; fills nothing
        return;
      case RecordType::ObjectNull:
        append(Value::Null(), 1);
        return;
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple: {
        if (!inArray) misfit();
        uint32_t n = type == RecordType::ObjectNullMultiple256
                         ? in_.U8("null count")
                         : static_cast<uint32_t>(in_.I32("null count"));
        const Frame& f = stack_[frameIndex];
        // A negative 32-bit count has become a number above 0x7FFF'FFFF and fails here. In an
        // array of 5 with 2 slots filled, a run of 3 fits and one of 4 does not.
        if (n == 0 || n > 0x7FFF'FFFF || n > f.total - f.filled)
          in_.FailAt(at, "null run of " + std::to_string(n) + " does not fit the array");
        append(Value::Null(n), n);
        return;
      }
      case RecordType::MemberReference: {
        int32_t target = in_.I32("reference");
        if (target <= 0) in_.FailAt(at, "reference to id " + std::to_string(target));
        // The position is taken before append, so it is the index the new value will get. Object
        // index 0 is a placeholder until ResolveReferences sets it, and the type check waits until
        // then too.
        pending_.push_back({holder, message_.objects[holder].values.size(), target, at});
        Value v = Value::Ref(0);
        v.byReference = true;
        append(std::move(v), 1);
        return;
      }
      case RecordType::MemberPrimitiveTyped: {
        if (slot.binaryType != BinaryType::Object) misfit();
        PrimitiveType p = PrimitiveCode();
        append(Value::Of(in_.Value(p)), 1);
        return;
      }
      default:
        break;
    }
    if (!IsObjectRecord(type)) misfit();
    ObjectIndex index = ObjectRecord(type, at);  // may open a frame for the new record
    if (!Fits(slot, message_.objects[index])) misfit();
    // Counts the new object in the holder through frameIndex, as the top of the stack may now be
    // the new object's own frame. Once that frame closes, reading goes on with the holder's next
    // slot.
    append(Value::Ref(index), 1);
  }

  // Runs once the id table is complete. Only an index is written into the slot, so cycles and
  // objects that refer to themselves need no special care.
  void ResolveReferences() {
    for (const PendingReference& r : pending_) {
      auto it = ids_.find(r.target);
      if (it == ids_.end() || !std::holds_alternative<ObjectIndex>(it->second))
        in_.FailAt(r.offset, "reference to id " + std::to_string(r.target) + ", which no object has");
      ObjectIndex target = std::get<ObjectIndex>(it->second);
      Object& h = message_.objects[r.holder];
      const MemberType& slot = h.kind == ObjectKind::Array ? h.element : h.layout->members[r.value].type;
      if (!Fits(slot, message_.objects[target]))
        in_.FailAt(r.offset, "reference to id " + std::to_string(r.target) + " does not fit a " +
                                 std::string(Name(slot.binaryType)) + " slot");
      h.values[r.value].object = target;
    }
  }

  Cursor in_;
  const ReadLimits& limits_;
  Message message_;
  std::map<int32_t, Entry> ids_;  // a tree, so crafted ids cannot degrade lookups
  std::vector<Frame> stack_;
  std::vector<PendingReference> pending_;
  size_t records_ = 0;
  // Kept so that a missing root, noticed only at the end, is reported at the header field that
  // named it.
  size_t rootOffset_ = 0;
};

}  // namespace

// `end` is written only on success and `error` only on failure; either may be null. What was built
// before a fault goes away with the Parser.
std::optional<Message> ReadMessage(std::string_view bytes, size_t* end, ReadError* error,
                                   const ReadLimits& limits) {
  try {
    return Parser(bytes, limits).Run(end);
  } catch (const Malformed& m) {
    if (error) *error = {m.offset, m.reason};
  } catch (const std::bad_alloc&) {
    if (error) *error = {0, "out of memory"};
  }
  return std::nullopt;
}

}  // namespace korvane::nrbf
