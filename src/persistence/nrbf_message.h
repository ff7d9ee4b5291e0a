#pragma once
// The object graph of an MS-NRBF message: classes with their member names and types,
// strings, arrays, primitives, references and nulls. The reader builds one from bytes; the
// writer turns one into bytes, handing out ids and choosing records as .NET does.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/nrbf_types.h"

namespace korvane::nrbf {

using ObjectIndex = uint32_t;  // place in Message::objects

// Fixed-size types keep their value's little-endian bits in `bits`, zero-extended (floats as
// their IEEE pattern, DateTime as its ticks-and-kind word); Char and Decimal keep UTF-8 text.
struct Primitive {
  PrimitiveType type = PrimitiveType::Int32;
  uint64_t bits = 0;
  std::string text;

  static Primitive OfBits(PrimitiveType type, uint64_t bits);
  static Primitive Boolean(bool v) { return OfBits(PrimitiveType::Boolean, v ? 1 : 0); }
  static Primitive Byte(uint8_t v) { return OfBits(PrimitiveType::Byte, v); }
  static Primitive Int32(int32_t v) { return OfBits(PrimitiveType::Int32, static_cast<uint32_t>(v)); }
  static Primitive Int64(int64_t v) { return OfBits(PrimitiveType::Int64, static_cast<uint64_t>(v)); }
  static Primitive Single(float v);
  static Primitive Double(double v);
  static Primitive DateTime(uint64_t dateData) { return OfBits(PrimitiveType::DateTime, dateData); }

  bool AsBoolean() const { return bits != 0; }
  int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
  // Signed types sign-extended by their width; unsigned ones as they are.
  int64_t AsInt64() const;
  float AsSingle() const;
  double AsDouble() const;

  bool operator==(const Primitive&) const = default;
};

// False for a Char that is not one UTF-8 character, a Decimal that is not decimal text, a
// DateTime beyond year 9999, or bits wider than the type.
bool IsValid(const Primitive& p);

struct Value {
  enum class Kind : uint8_t { Null, Primitive, Object };
  Kind kind = Kind::Null;
  // Read side only: the slot held a MemberReference rather than the record itself.
  bool byReference = false;
  uint32_t nullCount = 1;  // a Null inside an array covers this many slots
  ObjectIndex object = 0;
  nrbf::Primitive primitive;

  static Value Null(uint32_t count = 1);
  static Value Of(nrbf::Primitive p);
  static Value Ref(ObjectIndex object);
  bool IsNull() const { return kind == Kind::Null; }
  bool IsObject() const { return kind == Kind::Object; }
  bool IsPrimitive() const { return kind == Kind::Primitive; }
};

// The declared type of a member or of an array's elements.
struct MemberType {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
  std::string className;                           // SystemClass and Class
  std::string library;                             // Class: its library's name

  static MemberType Of(PrimitiveType type);
  static MemberType String();
  static MemberType Object();
  static MemberType SystemClass(std::string name);
  static MemberType Class(std::string name, std::string library);
  static MemberType PrimitiveArray(PrimitiveType type);
  static MemberType StringArray();
  static MemberType ObjectArray();

  bool operator==(const MemberType& other) const;  // compares only what the kind uses
};

struct Member {
  std::string name;
  MemberType type;
  bool operator==(const Member&) const = default;
};

// What a class record declares; shared by every object of the class.
struct ClassLayout {
  std::string name;
  std::string library;  // empty for system (mscorlib) classes
  std::vector<Member> members;
  bool operator==(const ClassLayout&) const = default;
};

enum class ObjectKind : uint8_t { Class, String, Array };

struct Object {
  ObjectKind kind = ObjectKind::Class;
  // Read side only: the record and id the object came with; the writer picks its own.
  RecordType record = RecordType::ClassWithMembersAndTypes;
  int32_t id = 0;
  // Class. A value type (struct, enum) is written inline at each use with a negative id.
  std::shared_ptr<const ClassLayout> layout;
  bool valueType = false;
  // String.
  std::string text;
  // Array: element type and shape; items are in row-major order.
  BinaryArrayType arrayType = BinaryArrayType::Single;
  MemberType element;
  std::vector<int32_t> lengths;
  std::vector<int32_t> lowerBounds;  // only for the offset array types
  // Member values in layout order, or array items (a null run counts as several items).
  std::vector<Value> values;

  // The value of a class member, or nullptr when the class has no such member.
  const Value* Find(std::string_view member) const;
};

struct Message {
  std::vector<Object> objects;
  ObjectIndex root = 0;

  // Empties the message but keeps its objects' storage for the next fill: the profile is
  // rebuilt every second, and a graph of the same shape then takes no new memory.
  void Clear();

  ObjectIndex AddString(std::string_view text);
  ObjectIndex AddClass(std::shared_ptr<const ClassLayout> layout, std::initializer_list<Value> values,
                       bool valueType = false);
  // A one-dimensional, zero-based array.
  ObjectIndex AddArray(const MemberType& element, const std::vector<Value>& items);
  // Appends an item to an array made by AddArray, growing its length.
  void AppendItem(ObjectIndex array, const Value& item);

  const Object& Root() const { return objects.at(root); }
  // The object a value refers to; nullptr for a null, a primitive or a dangling index.
  const Object* Target(const Value& value) const;

 private:
  // An emptied object, recycled from what Clear() kept when there is one.
  Object& NewObject(ObjectKind kind, RecordType record);

  std::vector<Object> spare_;
};

// A message whose root is one string (the outer layer of a save file).
Message StringMessage(std::string_view text);
// A message whose root is a byte[] (what an integrity id digests); the second form refills `m`.
Message ByteArrayMessage(std::string_view bytes);
void FillByteArrayMessage(Message& m, std::string_view bytes);

// Whether a value may fill a slot declared with `type`: a primitive slot takes a primitive
// of its type; an Object slot anything; other slots a null or an object of the right kind.
bool Fits(const MemberType& type, const Value& value, const Message& message);
bool Fits(const MemberType& type, const Object& object);

}  // namespace korvane::nrbf
