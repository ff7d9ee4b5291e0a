/*
 * Writes and reads .NET's List<int>, enum values and Dictionary`2 as objects of an nrbf::Message.
 * Writers work from the inside out, because an object refers to another by the index it got when
 * added: the array comes before its list, the pairs before their dictionary. Each writer lists its
 * values in the order of the members in the matching layout. Readers check the type name and the
 * declared members before they use a value, and report a mismatch through their result and, where
 * they take one, the text in why.
 */
#include "persistence/dotnet_collections.h"

#include <algorithm>
#include <bit>

namespace korvane::dotnet {
namespace {

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::Object;
using nrbf::ObjectKind;
using nrbf::PrimitiveType;
using nrbf::Value;

constexpr std::string_view kList = "System.Collections.Generic.List";
constexpr std::string_view kDictionary = "System.Collections.Generic.Dictionary";
constexpr std::string_view kKeyValuePair = "System.Collections.Generic.KeyValuePair";

// Returns false so that a bool reader can fail in one statement; the readers that return an
// optional ignore the result. A null why means that the caller wants no text.
bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// The member's value when the class declares it with this kind (and primitive type).
const Value* Declared(const Object& o, std::string_view name, BinaryType kind,
                      PrimitiveType primitive = PrimitiveType::Int32) {
  if (o.kind != ObjectKind::Class) return nullptr;
  for (size_t i = 0; i < o.layout->members.size(); ++i) {
    const nrbf::Member& m = o.layout->members[i];
    if (m.name != name) continue;
    // A member of the right name but another type counts as missing, so callers can read the value
    // as the kind they asked for.
    if (m.type.binaryType != kind) return nullptr;
    if ((kind == BinaryType::Primitive || kind == BinaryType::PrimitiveArray) && m.type.primitive != primitive)
      return nullptr;
    // values runs parallel to the layout's members, so one index serves both.
    return &o.values[i];
  }
  return nullptr;
}

// Built on first use and then shared by every list written.
const std::shared_ptr<const nrbf::ClassLayout>& ListLayout() {
  static const auto layout = std::make_shared<const nrbf::ClassLayout>(nrbf::ClassLayout{
      Generic(kList, {Argument("System.Int32", kMscorlib)}),
      "",
      {{"_items", MemberType::PrimitiveArray(PrimitiveType::Int32)},
       {"_size", MemberType::Of(PrimitiveType::Int32)},
       {"_version", MemberType::Of(PrimitiveType::Int32)}}});
  return layout;
}

// .NET's table of hash sizes, and its rule for sizes beyond it.
int32_t GetPrime(int64_t min) {
  static constexpr int32_t kPrimes[] = {
      3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
      131,     163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
      1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
      12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
      108631,  130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
      968897,  1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
  // Takes the first table entry that is large enough: 6 gives 7, and 14 gives 17.
  for (int32_t p : kPrimes)
    if (p >= min) return p;
  auto isPrime = [](int64_t n) {
    for (int64_t d = 3; d * d <= n; d += 2)
      if (n % d == 0) return false;
    return true;
  };
  // Reached only for sizes above the table. Setting the lowest bit starts at an odd number, and
  // isPrime relies on that, as it tries odd divisors only.
  for (int64_t i = min | 1; i < 0x7FFF'FFFF; i += 2)
    if (isPrime(i) && (i - 1) % 101 != 0) return static_cast<int32_t>(i);
  return static_cast<int32_t>(min);
}

}  // namespace

// Makes one bracketed type argument: type A from assembly B becomes [A, B].
std::string Argument(std::string_view type, std::string_view assembly) {
  std::string name = "[";
  name.append(type).append(", ").append(assembly).append("]");
  return name;
}

// Appends the argument count and the bracketed list, with no space between arguments: D with [A,
// B] and [C, B] becomes D`2[[A, B],[C, B]]. The readers match the start of such names, so the
// punctuation must stay exact.
std::string Generic(std::string_view definition, const std::vector<std::string>& arguments) {
  std::string name(definition);
  name.append("`").append(std::to_string(arguments.size())).append("[");
  for (size_t i = 0; i < arguments.size(); ++i) name.append(i ? "," : "").append(arguments[i]);
  return name.append("]");
}

// Replays the growth of a dictionary filled one entry at a time: it starts at 3 and moves to the
// first prime of at least twice the size. Eight entries go through 3 and 7 to 17. An empty one has
// size 0.
int32_t HashSizeFor(size_t count) {
  if (count == 0) return 0;
  int32_t size = GetPrime(0);
  while (static_cast<size_t>(size) < count) size = GetPrime(2 * static_cast<int64_t>(size));
  return size;
}

// With sharedEmpty, the first empty list stores its array there and later empty lists refer to the
// same one. Pass the same optional for all lists of one message, since the index it holds has
// meaning only there.
nrbf::ObjectIndex AddInt32List(nrbf::Message& m, const std::vector<int32_t>& items,
                               std::optional<nrbf::ObjectIndex>* sharedEmpty) {
  std::optional<nrbf::ObjectIndex> array;
  if (items.empty() && sharedEmpty) array = *sharedEmpty;
  if (!array) {
    // The capacity a list reaches by adding its items one by one: 4, then doubling.
    size_t capacity = items.empty() ? 0 : std::max<size_t>(4, std::bit_ceil(items.size()));
    array = m.AddArray(MemberType::Of(PrimitiveType::Int32), {});
    for (int32_t v : items) m.AppendItem(*array, Value::Of(nrbf::Primitive::Int32(v)));
    // The spare capacity is written out as zeros: five items fill an array of eight, and _size
    // tells a reader where the items end.
    for (size_t i = items.size(); i < capacity; ++i) m.AppendItem(*array, Value::Of(nrbf::Primitive::Int32(0)));
    if (items.empty() && sharedEmpty) *sharedEmpty = array;
  }
  auto size = nrbf::Primitive::Int32(static_cast<int32_t>(items.size()));
  // The second count is _version, the value it would have after that many calls of Add.
  return m.AddClass(ListLayout(), {Value::Ref(*array), Value::Of(size), Value::Of(size)});
}

std::optional<std::vector<int32_t>> ReadInt32List(const nrbf::Message& m, const Object& list, std::string* why) {
  // The prefix stops after the comma, so the element type must be System.Int32 but its assembly
  // may be anything.
  if (list.kind != ObjectKind::Class || !list.layout->name.starts_with(std::string(kList) + "`1[[System.Int32,")) {
    Fail(why, "not a List<int>");
    return std::nullopt;
  }
  const Value* items = Declared(list, "_items", BinaryType::PrimitiveArray);
  const Value* size = Declared(list, "_size", BinaryType::Primitive);
  const Object* array = items ? m.Target(*items) : nullptr;
  if (!array || !size) {
    Fail(why, "a List<int> without its _items or _size");
    return std::nullopt;
  }
  int32_t count = size->primitive.AsInt32();
  // The sign is tested first, since a negative count would turn into a huge size_t. An array
  // longer than _size is normal and its tail is ignored.
  if (count < 0 || static_cast<size_t>(count) > array->values.size()) {
    Fail(why, "a List<int> whose _size does not fit its _items");
    return std::nullopt;
  }
  std::vector<int32_t> out;
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out.push_back(array->values[static_cast<size_t>(i)].primitive.AsInt32());
  return out;
}

// value__ is the field in which .NET keeps an enum's number; ReadEnumValue looks for the same
// name.
std::shared_ptr<const nrbf::ClassLayout> EnumLayout(std::string enumType, std::string library) {
  return std::make_shared<const nrbf::ClassLayout>(
      nrbf::ClassLayout{std::move(enumType), std::move(library), {{"value__", MemberType::Of(PrimitiveType::Int32)}}});
}

nrbf::ObjectIndex AddEnumValue(nrbf::Message& m, const std::shared_ptr<const nrbf::ClassLayout>& layout,
                               int32_t value) {
  return m.AddClass(layout, {Value::Of(nrbf::Primitive::Int32(value))}, /*valueType=*/true);
}

// The enum's type name is not compared, only its shape: a class with the single Int32 member
// value__. Anything else gives nullopt.
std::optional<int32_t> ReadEnumValue(const nrbf::Message& m, const Value& value) {
  const Object* o = m.Target(value);
  if (!o || o->kind != ObjectKind::Class || o->layout->members.size() != 1) return std::nullopt;
  const Value* v = Declared(*o, "value__", BinaryType::Primitive);
  if (!v) return std::nullopt;
  return v->primitive.AsInt32();
}

// Prepares the layouts once so that dictionaries of the same types can share them. An empty and a
// filled dictionary differ only in the last member, KeyValuePairs.
DictionaryLayouts::DictionaryLayouts(const DictionaryTypes& types) {
  const std::vector<std::string> arguments = {types.keyArgument, types.valueArgument};
  const std::string pairType = Generic(kKeyValuePair, arguments);
  comparer = std::make_shared<const nrbf::ClassLayout>(nrbf::ClassLayout{types.comparer, "", {}});
  pair = std::make_shared<const nrbf::ClassLayout>(
      nrbf::ClassLayout{pairType, "", {{"key", types.key}, {"value", types.value}}});
  std::vector<nrbf::Member> members = {{"Version", MemberType::Of(PrimitiveType::Int32)},
                                       {"Comparer", MemberType::SystemClass(types.comparer)},
                                       {"HashSize", MemberType::Of(PrimitiveType::Int32)}};
  // members is copied here because it still grows below; the filled layout then takes it over.
  empty = std::make_shared<const nrbf::ClassLayout>(nrbf::ClassLayout{Generic(kDictionary, arguments), "", members});
  members.push_back({"KeyValuePairs", MemberType::SystemClass(pairType + "[]")});
  filled = std::make_shared<const nrbf::ClassLayout>(
      nrbf::ClassLayout{Generic(kDictionary, arguments), "", std::move(members)});
  pairElement = MemberType::SystemClass(pairType);
}

// count must be the number of pairs in keyValuePairs: it sets HashSize, and ReadDictionary takes a
// HashSize of 0 to mean no entries, whatever pairs are attached.
nrbf::ObjectIndex AddDictionaryRecord(nrbf::Message& m, const DictionaryLayouts& layouts, size_t count,
                                      std::optional<nrbf::ObjectIndex> keyValuePairs) {
  // Each dictionary gets a comparer object of its own, which has a type but no members.
  Value comparer = Value::Ref(m.AddClass(layouts.comparer, {}));
  Value version = Value::Of(nrbf::Primitive::Int32(static_cast<int32_t>(count)));
  Value hashSize = Value::Of(nrbf::Primitive::Int32(HashSizeFor(count)));
  // A dictionary that never held anything has no bucket array, and so no KeyValuePairs.
  if (!keyValuePairs) return m.AddClass(layouts.empty, {version, comparer, hashSize});
  return m.AddClass(layouts.filled, {version, comparer, hashSize, Value::Ref(*keyValuePairs)});
}

// Hands the entries to pair in stored order and stops at the first one refused. Entries before it
// have already been delivered, so after a false result the caller may hold part of the dictionary.
// Repeated keys are passed on as they come.
bool ReadDictionary(const nrbf::Message& m, const Object& dictionary, const PairReader& pair, std::string* why) {
  if (dictionary.kind != ObjectKind::Class || !dictionary.layout->name.starts_with(std::string(kDictionary) + "`2["))
    return Fail(why, "not a Dictionary`2");
  const Value* hashSize = Declared(dictionary, "HashSize", BinaryType::Primitive);
  if (!hashSize || hashSize->primitive.AsInt32() < 0) return Fail(why, "a Dictionary`2 without a valid HashSize");
  // .NET reads no entries when there is no bucket array.
  if (hashSize->primitive.AsInt32() == 0) return true;
  const Value* pairsValue = Declared(dictionary, "KeyValuePairs", BinaryType::SystemClass);
  const Object* pairs = pairsValue ? m.Target(*pairsValue) : nullptr;
  if (!pairs || pairs->kind != ObjectKind::Array || pairs->lengths.size() != 1)
    return Fail(why, "a Dictionary`2 without its KeyValuePairs");
  for (const Value& item : pairs->values) {
    const Object* entry = m.Target(item);
    const Value* key = entry ? entry->Find("key") : nullptr;
    const Value* value = entry ? entry->Find("value") : nullptr;
    // Also catches an item that refers to no object, since entry is then null and both lookups are
    // skipped.
    if (!key || !value) return Fail(why, "a Dictionary`2 entry that is not a key and a value");
    if (!pair(*key, *value, why)) return false;
  }
  return true;
}

}  // namespace korvane::dotnet
