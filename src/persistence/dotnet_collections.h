#pragma once
// How .NET's BinaryFormatter lays out the collections the profile holds, so that a profile
// written by a .NET build of the game loads here and ours loads there:
// - List<int>: system class List`1 with `_items` (an Int32 array as long as the list's
//   capacity), `_size` and `_version`.
// - Dictionary<K,V>: system class Dictionary`2 with `Version`, `Comparer`, `HashSize` and, once
//   it holds anything, `KeyValuePairs`: an array of KeyValuePair`2 structs with `key` and `value`.
// - An enum value: a class named after the enum with one Int32 member `value__`.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/nrbf_message.h"

namespace korvane::dotnet {

inline constexpr std::string_view kMscorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The game's own assembly, as the engine names it.
inline constexpr std::string_view kGameAssembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// "[System.Int32, mscorlib, ...]": a generic argument spelled with its assembly.
std::string Argument(std::string_view type, std::string_view assembly);
// "System.Collections.Generic.List`1[[System.Int32, mscorlib, ...]]".
std::string Generic(std::string_view definition, const std::vector<std::string>& arguments);

// `sharedEmpty` lets every empty list of one message share one empty array, as .NET's lists
// share a static one.
nrbf::ObjectIndex AddInt32List(nrbf::Message& m, const std::vector<int32_t>& items,
                               std::optional<nrbf::ObjectIndex>* sharedEmpty = nullptr);
// Nothing (and why) when the object is not a List<int>.
std::optional<std::vector<int32_t>> ReadInt32List(const nrbf::Message& m, const nrbf::Object& list,
                                                  std::string* why);

// An enum value of `enumType` in `library`; a value type, so it is written inline.
nrbf::ObjectIndex AddEnumValue(nrbf::Message& m, const std::shared_ptr<const nrbf::ClassLayout>& layout,
                               int32_t value);
std::shared_ptr<const nrbf::ClassLayout> EnumLayout(std::string enumType, std::string library);
std::optional<int32_t> ReadEnumValue(const nrbf::Message& m, const nrbf::Value& value);

struct DictionaryTypes {
  std::string keyArgument;    // Argument() of the key type
  std::string valueArgument;  // Argument() of the value type
  nrbf::MemberType key;       // how KeyValuePair`2 declares its `key` and `value`
  nrbf::MemberType value;
  std::string comparer;       // the class of the default comparer for the key type
};

// What a dictionary of one key and value type is written with, made once for those types.
struct DictionaryLayouts {
  // Implicit: the types alone decide the layouts.
  DictionaryLayouts(const DictionaryTypes& types);
  std::shared_ptr<const nrbf::ClassLayout> comparer;
  std::shared_ptr<const nrbf::ClassLayout> pair;    // KeyValuePair`2
  std::shared_ptr<const nrbf::ClassLayout> empty;   // Dictionary`2 without KeyValuePairs
  std::shared_ptr<const nrbf::ClassLayout> filled;  // Dictionary`2 with them
  nrbf::MemberType pairElement;                     // the element type of KeyValuePairs
};

// The dictionary record around its KeyValuePairs array (when `count` is not 0).
nrbf::ObjectIndex AddDictionaryRecord(nrbf::Message& m, const DictionaryLayouts& layouts, size_t count,
                                      std::optional<nrbf::ObjectIndex> keyValuePairs);

// The entries of `entries`, read once in order, become key and value through `toPair`, which
// may add the key's object to `m` as it goes.
template <class Entries, class ToPair = std::identity>
nrbf::ObjectIndex AddDictionary(nrbf::Message& m, const DictionaryLayouts& layouts, const Entries& entries,
                                ToPair toPair = {}) {
  std::optional<nrbf::ObjectIndex> keyValuePairs;
  if (entries.size() > 0) {
    keyValuePairs = m.AddArray(layouts.pairElement, {});
    for (const auto& entry : entries) {
      const auto& [key, value] = toPair(entry);
      m.AppendItem(*keyValuePairs, nrbf::Value::Ref(m.AddClass(layouts.pair, {key, value}, /*valueType=*/true)));
    }
  }
  return AddDictionaryRecord(m, layouts, entries.size(), keyValuePairs);
}

// Calls `pair` for each entry in stored order; false (and why) when the object is not a
// Dictionary`2 or `pair` refuses an entry.
using PairReader = std::function<bool(const nrbf::Value& key, const nrbf::Value& value, std::string* why)>;
bool ReadDictionary(const nrbf::Message& m, const nrbf::Object& dictionary, const PairReader& pair, std::string* why);

// The bucket count .NET's Dictionary reaches when `count` entries are added to a new one.
int32_t HashSizeFor(size_t count);

}  // namespace korvane::dotnet
