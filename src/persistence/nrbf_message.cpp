/*
 * Holds a .NET serialized object graph in memory and checks its parts. A Message owns its objects
 * in one vector, and values link to them by index, so links stay good when the vector grows.
 * Callers add an object, wrap the returned index with Value::Ref, put it into a class or array,
 * and finally set the root. Clear keeps the old objects as spares, which NewObject hands out
 * again. The Add functions do not validate; IsValid and Fits are separate questions for the caller
 * to ask.
 */
#include "persistence/nrbf_message.h"

#include <bit>
#include <cctype>

#include "persistence/utf8.h"

namespace korvane::nrbf {
namespace {

// Leaves out the top two bits, which hold the date's kind.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr uint64_t kMaxTicks = 3'155'378'975'999'999'999ull;  // 9999-12-31 23:59:59.9999999

// Invariant-culture decimal text as .NET writes it: an optional minus, digits, an optional
// fraction.
bool IsDecimalText(std::string_view t) {
  // Digits are required before the point and, if there is one, after it: "-12.50" passes, while
  // ".5", "5." and "+1" fail.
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
  // Leftover characters, such as an exponent, make the text invalid.
  return i == t.size();
}

}  // namespace

Primitive Primitive::OfBits(PrimitiveType type, uint64_t bits) {
  Primitive p;
  p.type = type;
  p.bits = bits;
  return p;
}

// Goes through a 32-bit integer so that the upper half of `bits` stays zero, as IsValid requires
// of a 4-byte type.
Primitive Primitive::Single(float v) { return OfBits(PrimitiveType::Single, std::bit_cast<uint32_t>(v)); }
Primitive Primitive::Double(double v) { return OfBits(PrimitiveType::Double, std::bit_cast<uint64_t>(v)); }

// Narrow signed types are stored without sign extension, so an SByte of -1 is 0xFF. Casting
// through the type's own width brings back -1; the default branch would give 255.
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
      // The first character must take up the whole text, so empty text and two characters both
      // fail.
      return !p.text.empty() && Utf8CharLength(p.text) == p.text.size();
    case PrimitiveType::Decimal:
      return IsDecimalText(p.text);
    case PrimitiveType::DateTime:
      // The kind is masked off first; a local date has the top bit set and would otherwise exceed
      // the limit.
      return (p.bits & kTicksMask) <= kMaxTicks;
    default: {
      int size = FixedSize(p.type);
      // Eight-byte types are let through first, because shifting a 64-bit value by 64 is
      // undefined. For a 4-byte type, 0x100000000 >> 32 leaves 1, so it is invalid.
      return size == 8 || (p.bits >> (8 * size)) == 0;
    }
  }
}

// One value can stand for a run of nulls: Null(3) fills three array slots.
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

// Starts from Of to set the element's primitive type, then replaces the kind.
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

// Compares just the fields that carry meaning for the kind, so a leftover class name on a
// primitive type makes no difference.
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

// Gives null for strings, arrays and unknown names. The pointer leads into `values` and lasts
// until that vector changes.
const Value* Object::Find(std::string_view member) const {
  if (kind != ObjectKind::Class || !layout) return nullptr;
  for (size_t i = 0; i < layout->members.size() && i < values.size(); ++i)
    if (layout->members[i].name == member) return &values[i];
  return nullptr;
}

// Moves the objects out instead of destroying them, so their string and vector buffers serve the
// next fill. Indexes and pointers obtained earlier must not be used afterwards.
void Message::Clear() {
  for (Object& o : objects) spare_.push_back(std::move(o));
  objects.clear();
  root = 0;
}

// The returned reference is good until the next object is added, since the vector may then move;
// the Add functions therefore hand out indexes.
Object& Message::NewObject(ObjectKind kind, RecordType record) {
  if (spare_.empty()) {
    objects.emplace_back();
  } else {
    objects.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  // Reset field by field: assigning a fresh Object would drop the buffers worth keeping.
  Object& o = objects.back();
  o.kind = kind;
  o.record = record;
  o.id = 0;
  o.layout.reset();
  o.valueType = false;
  o.text.clear();
  o.arrayType = BinaryArrayType::Single;
  o.element.binaryType = BinaryType::Object;
  o.element.primitive = PrimitiveType::Int32;
  o.element.className.clear();
  o.element.library.clear();
  o.lengths.clear();
  o.lowerBounds.clear();
  o.values.clear();
  return o;
}

ObjectIndex Message::AddString(std::string_view text) {
  Object& o = NewObject(ObjectKind::String, RecordType::BinaryObjectString);
  o.text.assign(text);
  return static_cast<ObjectIndex>(objects.size() - 1);
}

ObjectIndex Message::AddClass(std::shared_ptr<const ClassLayout> layout, std::initializer_list<Value> values,
                              bool valueType) {
  // Reads the library before `layout` is moved from below. A layout without a library is a system
  // class and gets the record type that names none.
  Object& o = NewObject(ObjectKind::Class, layout->library.empty() ? RecordType::SystemClassWithMembersAndTypes
                                                                   : RecordType::ClassWithMembersAndTypes);
  o.layout = std::move(layout);
  o.valueType = valueType;
  o.values.assign(values.begin(), values.end());
  return static_cast<ObjectIndex>(objects.size() - 1);
}

// The length starts at 0 and grows with each append, so an array may be created empty and filled
// later, as AddDictionary does.
ObjectIndex Message::AddArray(const MemberType& element, const std::vector<Value>& items) {
  Object& o = NewObject(ObjectKind::Array, RecordType::BinaryArray);
  o.element = element;
  o.lengths.push_back(0);
  const auto index = static_cast<ObjectIndex>(objects.size() - 1);
  for (const Value& v : items) AppendItem(index, v);
  return index;
}

// The length counts slots, not stored values: appending 5, Null(3) and 7 stores three values but
// gives length 5. The array needs its first length in place already, which AddArray sees to.
void Message::AppendItem(ObjectIndex array, const Value& item) {
  Object& o = objects[array];
  o.values.push_back(item);
  // Wraps as a length beyond Int32 always did; the writer refuses such an array.
  const uint32_t slots = item.IsNull() ? item.nullCount : 1;
  o.lengths[0] = static_cast<int32_t>(static_cast<uint32_t>(o.lengths[0]) + slots);
}

// Null for a null value, a primitive or an index past the end, so callers can test the result
// instead of the value's kind.
const Object* Message::Target(const Value& value) const {
  if (!value.IsObject() || value.object >= objects.size()) return nullptr;
  return &objects[value.object];
}

Message StringMessage(std::string_view text) {
  Message m;
  m.root = m.AddString(text);
  return m;
}

Message ByteArrayMessage(std::string_view bytes) {
  Message m;
  FillByteArrayMessage(m, bytes);
  return m;
}

void FillByteArrayMessage(Message& m, std::string_view bytes) {
  m.Clear();
  m.root = m.AddArray(MemberType::Of(PrimitiveType::Byte), {});
  // The cast to unsigned keeps bytes from 0x80 up within 0 to 255 where char is signed.
  for (char c : bytes) m.AppendItem(m.root, Value::Of(Primitive::Byte(static_cast<uint8_t>(c))));
}

bool Fits(const MemberType& type, const Object& object) {
  // The typed array kinds stand for plain one-dimensional arrays; other shapes don't fit them.
  auto singleArrayOf = [&](BinaryType element) {
    return object.kind == ObjectKind::Array && object.lengths.size() == 1 &&
           object.arrayType == BinaryArrayType::Single && object.element.binaryType == element;
  };
  switch (type.binaryType) {
    // A primitive member holds its value directly and cannot refer to an object.
    case BinaryType::Primitive: return false;
    case BinaryType::String: return object.kind == ObjectKind::String;
    case BinaryType::Object: return true;
    // Array types such as KeyValuePair`2[] are declared as classes too.
    case BinaryType::SystemClass:
    // Class names are not compared, so this rules out strings and nothing more.
    case BinaryType::Class: return object.kind != ObjectKind::String;
    case BinaryType::ObjectArray: return singleArrayOf(BinaryType::Object);
    case BinaryType::StringArray: return singleArrayOf(BinaryType::String);
    case BinaryType::PrimitiveArray:
      return singleArrayOf(BinaryType::Primitive) && object.element.primitive == type.primitive;
  }
  return false;
}

bool Fits(const MemberType& type, const Value& value, const Message& message) {
  // Comes first because a primitive member cannot be null, while the other kinds accept null
  // below.
  if (type.binaryType == BinaryType::Primitive)
    return value.IsPrimitive() && value.primitive.type == type.primitive;
  switch (value.kind) {
    case Value::Kind::Null: return true;
    // A primitive in a non-primitive member fits just where Object is declared: an Int32 fits
    // there but not in a String member.
    case Value::Kind::Primitive: return type.binaryType == BinaryType::Object;
    case Value::Kind::Object: {
      const Object* target = message.Target(value);
      // A reference past the end of the objects has no target and does not fit, even where Object
      // is declared.
      return target && Fits(type, *target);
    }
  }
  return false;
}

}  // namespace korvane::nrbf
