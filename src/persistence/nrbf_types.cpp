/*
 * Answers small questions about the type codes of an MS-NRBF message: whether a raw byte names a
 * primitive type, how many bytes a primitive's value takes, and what a code is called in text. The
 * functions keep no state and depend on their argument alone, so they can be called in any order.
 * A raw byte belongs in IsPrimitiveType before it is cast to PrimitiveType, because the functions
 * taking the enum do not reject a bad code but fall through to 0 or "?".
 */
#include "persistence/nrbf_types.h"

namespace korvane::nrbf {

// Code 4 is a hole in the numbering, so a plain range check would let through a value with no
// enumerator: 3 and 5 pass, while 0, 4 and 17 do not.
bool IsPrimitiveType(uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

// Size in bytes of one encoded value, so ten Int32 items take 10 * 4 = 40 bytes.
int FixedSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Double:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    // These two are stored as text whose length varies, so 0 means "no fixed size", not "takes no
    // bytes". Test for it before multiplying or dividing by the result.
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
      return 0;
  }
  // Reached when a cast produced a value outside the enumerators; the result is then the same as
  // for Char and Decimal.
  return 0;
}

// The views returned by the Name overloads point at string literals, so they stay valid for the
// whole run and need no copy.
std::string_view Name(RecordType type) {
  switch (type) {
    case RecordType::SerializedStreamHeader: return "SerializedStreamHeader";
    case RecordType::ClassWithId: return "ClassWithId";
    case RecordType::SystemClassWithMembers: return "SystemClassWithMembers";
    case RecordType::ClassWithMembers: return "ClassWithMembers";
    case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case RecordType::BinaryObjectString: return "BinaryObjectString";
    case RecordType::BinaryArray: return "BinaryArray";
    case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case RecordType::MemberReference: return "MemberReference";
    case RecordType::ObjectNull: return "ObjectNull";
    case RecordType::MessageEnd: return "MessageEnd";
    case RecordType::BinaryLibrary: return "BinaryLibrary";
    case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256";
    case RecordType::ObjectNullMultiple: return "ObjectNullMultiple";
    case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive";
    case RecordType::ArraySingleObject: return "ArraySingleObject";
    case RecordType::ArraySingleString: return "ArraySingleString";
  }
  // An enum can hold a number that has no enumerator, so an unknown code still yields printable
  // text.
  return "?";
}

std::string_view Name(BinaryType type) {
  switch (type) {
    case BinaryType::Primitive: return "Primitive";
    case BinaryType::String: return "String";
    case BinaryType::Object: return "Object";
    case BinaryType::SystemClass: return "SystemClass";
    case BinaryType::Class: return "Class";
    case BinaryType::ObjectArray: return "ObjectArray";
    case BinaryType::StringArray: return "StringArray";
    case BinaryType::PrimitiveArray: return "PrimitiveArray";
  }
  return "?";
}

std::string_view Name(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
  }
  return "?";
}

// Names are unique within one enum but not across them: "Single" is also a PrimitiveType, so text
// that shows one should say which kind it means.
std::string_view Name(BinaryArrayType type) {
  switch (type) {
    case BinaryArrayType::Single: return "Single";
    case BinaryArrayType::Jagged: return "Jagged";
    case BinaryArrayType::Rectangular: return "Rectangular";
    case BinaryArrayType::SingleOffset: return "SingleOffset";
    case BinaryArrayType::JaggedOffset: return "JaggedOffset";
    case BinaryArrayType::RectangularOffset: return "RectangularOffset";
  }
  return "?";
}

}  // namespace korvane::nrbf
