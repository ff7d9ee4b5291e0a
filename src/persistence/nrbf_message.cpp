#include "persistence/nrbf_message.h"

#include <bit>
#include <cctype>

#include "persistence/utf8.h"

namespace korvane::nrbf {
namespace {

constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kMaxTicks = 3'155'378'975'999'999'999ull;  // 9999-12-31 23:59:59.9999999

// Invariant-culture decimal text as .NET writes it: an optional minus, digits, an optional
// fraction.
bool IsDecimalText(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (digits == 0) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    size_t fraction = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++fraction;
    if (fraction == 0) return false;
  }
  return i == t.size();
}

}  // namespace

Primitive Primitive::OfBits(PrimitiveType type, uint64_t bits) {
  Primitive p;
  p.type = type;
  p.bits = bits;
  return p;
}

Primitive Primitive::Single(float v) { return OfBits(PrimitiveType::Single, std::bit_cast<uint32_t>(v)); }
Primitive Primitive::Double(double v) { return OfBits(PrimitiveType::Double, std::bit_cast<uint64_t>(v)); }

int64_t Primitive::AsInt64() const {
  switch (type) {
    case PrimitiveType::SByte: return static_cast<int8_t>(static_cast<uint8_t>(bits));
    case PrimitiveType::Int16: return static_cast<int16_t>(static_cast<uint16_t>(bits));
    case PrimitiveType::Int32: return static_cast<int32_t>(static_cast<uint32_t>(bits));
    default: return static_cast<int64_t>(bits);
  }
}

float Primitive::AsSingle() const { return std::bit_cast<float>(static_cast<uint32_t>(bits)); }
double Primitive::AsDouble() const { return std::bit_cast<double>(bits); }

bool IsValid(const Primitive& p) {
  switch (p.type) {
    case PrimitiveType::Char:
      return !p.text.empty() && Utf8CharLength(p.text) == p.text.size();
    case PrimitiveType::Decimal:
      return IsDecimalText(p.text);
    case PrimitiveType::DateTime:
      return (p.bits & kTicksMask) <= kMaxTicks;
    default: {
      int size = FixedSize(p.type);
      return size == 8 || (p.bits >> (8 * size)) == 0;
    }
  }
}

Value Value::Null(uint32_t count) {
  Value v;
  v.nullCount = count;
  return v;
}

Value Value::Of(nrbf::Primitive p) {
  Value v;
  v.kind = Kind::Primitive;
  v.primitive = std::move(p);
  return v;
}

Value Value::Ref(ObjectIndex object) {
  Value v;
  v.kind = Kind::Object;
  v.object = object;
  return v;
}

MemberType MemberType::Of(PrimitiveType type) {
  MemberType t;
  t.binaryType = BinaryType::Primitive;
  t.primitive = type;
  return t;
}

MemberType MemberType::String() {
  MemberType t;
  t.binaryType = BinaryType::String;
  return t;
}

MemberType MemberType::Object() { return MemberType{}; }

MemberType MemberType::SystemClass(std::string name) {
  MemberType t;
  t.binaryType = BinaryType::SystemClass;
  t.className = std::move(name);
  return t;
}

MemberType MemberType::Class(std::string name, std::string library) {
  MemberType t;
  t.binaryType = BinaryType::Class;
  t.className = std::move(name);
  t.library = std::move(library);
  return t;
}

MemberType MemberType::PrimitiveArray(PrimitiveType type) {
  MemberType t = Of(type);
  t.binaryType = BinaryType::PrimitiveArray;
  return t;
}

MemberType MemberType::StringArray() {
  MemberType t;
  t.binaryType = BinaryType::StringArray;
  return t;
}

MemberType MemberType::ObjectArray() {
  MemberType t;
  t.binaryType = BinaryType::ObjectArray;
  return t;
}

bool MemberType::operator==(const MemberType& other) const {
  if (binaryType != other.binaryType) return false;
  switch (binaryType) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      return primitive == other.primitive;
    case BinaryType::SystemClass:
      return className == other.className;
    case BinaryType::Class:
      return className == other.className && library == other.library;
    default:
      return true;
  }
}

const Value* Object::Find(std::string_view member) const {
  if (kind != ObjectKind::Class || !layout) return nullptr;
  for (size_t i = 0; i < layout->members.size() && i < values.size(); ++i)
    if (layout->members[i].name == member) return &values[i];
  return nullptr;
}

ObjectIndex Message::AddString(std::string text) {
  Object o;
  o.kind = ObjectKind::String;
  o.record = RecordType::BinaryObjectString;
  o.text = std::move(text);
  objects.push_back(std::move(o));
  return static_cast<ObjectIndex>(objects.size() - 1);
}

ObjectIndex Message::AddClass(std::shared_ptr<const ClassLayout> layout, std::vector<Value> values,
                              bool valueType) {
  Object o;
  o.kind = ObjectKind::Class;
  o.record = layout->library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                     : RecordType::ClassWithMembersAndTypes;
  o.layout = std::move(layout);
  o.valueType = valueType;
  o.values = std::move(values);
  objects.push_back(std::move(o));
  return static_cast<ObjectIndex>(objects.size() - 1);
}

ObjectIndex Message::AddArray(MemberType element, std::vector<Value> items) {
  Object o;
  o.kind = ObjectKind::Array;
  o.record = RecordType::BinaryArray;
  o.element = std::move(element);
  uint64_t slots = 0;
  for (const Value& v : items) slots += v.IsNull() ? v.nullCount : 1;
  o.lengths = {static_cast<int32_t>(slots)};
  o.values = std::move(items);
  objects.push_back(std::move(o));
  return static_cast<ObjectIndex>(objects.size() - 1);
}

const Object* Message::Target(const Value& value) const {
  if (!value.IsObject() || value.object >= objects.size()) return nullptr;
  return &objects[value.object];
}

Message StringMessage(std::string text) {
  Message m;
  m.root = m.AddString(std::move(text));
  return m;
}

Message ByteArrayMessage(std::string_view bytes) {
  std::vector<Value> items;
  items.reserve(bytes.size());
  for (char c : bytes) items.push_back(Value::Of(Primitive::Byte(static_cast<uint8_t>(c))));
  Message m;
  m.root = m.AddArray(MemberType::Of(PrimitiveType::Byte), std::move(items));
  return m;
}

bool Fits(const MemberType& type, const Object& object) {
  auto singleArrayOf = [&](BinaryType element) {
    return object.kind == ObjectKind::Array && object.lengths.size() == 1 &&
           object.arrayType == BinaryArrayType::Single && object.element.binaryType == element;
  };
  switch (type.binaryType) {
    case BinaryType::Primitive: return false;
    case BinaryType::String: return object.kind == ObjectKind::String;
    case BinaryType::Object: return true;
    // Array types such as KeyValuePair`2[] are declared as classes too.
    case BinaryType::SystemClass:
    case BinaryType::Class: return object.kind != ObjectKind::String;
    case BinaryType::ObjectArray: return singleArrayOf(BinaryType::Object);
    case BinaryType::StringArray: return singleArrayOf(BinaryType::String);
    case BinaryType::PrimitiveArray:
      return singleArrayOf(BinaryType::Primitive) && object.element.primitive == type.primitive;
  }
  return false;
}

bool Fits(const MemberType& type, const Value& value, const Message& message) {
  if (type.binaryType == BinaryType::Primitive)
    return value.IsPrimitive() && value.primitive.type == type.primitive;
  switch (value.kind) {
    case Value::Kind::Null: return true;
    case Value::Kind::Primitive: return type.binaryType == BinaryType::Object;
    case Value::Kind::Object: {
      const Object* target = message.Target(value);
      return target && Fits(type, *target);
    }
  }
  return false;
}

}  // namespace korvane::nrbf
