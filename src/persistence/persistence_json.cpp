/*
 * Turns a player profile or a decoded MS-NRBF message into ordered JSON for people to read. A
 * message goes through a printer that first marks the objects held inline by others, then emits
 * the unmarked ones in stream order and descends into the inline ones where they occur. Objects
 * held by reference appear only as an id. Helpers shared by both views keep absent lists and
 * non-finite numbers visible.
 */
#include "persistence/persistence_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "persistence/utilities_enum.h"

namespace korvane {
namespace {

using nlohmann::ordered_json;
using nrbf::BinaryType;
using nrbf::Object;
using nrbf::ObjectKind;
using nrbf::PrimitiveType;
using nrbf::Value;

// An empty list prints as [], which keeps it distinct from an absent one.
ordered_json List(const std::optional<std::vector<int32_t>>& items) {
  return items ? ordered_json(*items) : ordered_json(nullptr);
}

// JSON has no NaN or infinity, and nlohmann would dump them as null, so they become strings; a
// consumer must expect a number or a string here.
ordered_json Number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return v;
}

ordered_json PrimitiveJson(const nrbf::Primitive& p) {
  switch (p.type) {
    case PrimitiveType::Boolean: return p.AsBoolean();
    case PrimitiveType::Char:
    case PrimitiveType::Decimal: return p.text;
    case PrimitiveType::Single: return Number(p.AsSingle());
    case PrimitiveType::Double: return Number(p.AsDouble());
    // Kept out of the signed default: 2^64-1 taken as int64_t would print as -1.
    case PrimitiveType::UInt64: return p.bits;
    case PrimitiveType::DateTime: {
      static const char* const kKinds[] = {"unspecified", "UTC", "local", "local"};
      // The low 62 bits are the ticks and the top two the kind, so the shift below yields 0 to 3
      // and kKinds needs four entries. Bits of 0x8000000000000005 give 5 ticks and index 2,
      // "local".
      auto ticks = static_cast<int64_t>(p.bits & 0x3FFF'FFFF'FFFF'FFFFull);
      return DateTime::FromTicks(ticks).ToIsoString() + " (" + kKinds[p.bits >> 62] + ")";
    }
    default: return p.AsInt64();
  }
}

std::string TypeText(const nrbf::MemberType& t) {
  switch (t.binaryType) {
    case BinaryType::Primitive: return std::string(Name(t.primitive));
    case BinaryType::PrimitiveArray: return std::string(Name(t.primitive)) + "[]";
    case BinaryType::SystemClass: return t.className;
    case BinaryType::Class: return t.className + ", " + t.library;
    default: return std::string(Name(t.binaryType));
  }
}

class Printer {
 public:
  // Only a value that holds its object inline marks it, since that object will be printed inside
  // its holder. The bounds test skips a dangling index, as nested_ has one flag per object.
  explicit Printer(const nrbf::Message& m) : m_(m), nested_(m.objects.size(), false) {
    for (const Object& o : m.objects)
      for (const Value& v : o.values)
        if (v.IsObject() && !v.byReference && v.object < nested_.size()) nested_[v.object] = true;
  }

  ordered_json Records() {
    ordered_json records = ordered_json::array();
    for (size_t i = 0; i < m_.objects.size(); ++i)
      if (!nested_[i]) records.push_back(Record(m_.objects[i]));
    return records;
  }

 private:
  // Records nest only as deep as the reader allowed, so this recursion is bounded.
  ordered_json Record(const Object& o) {
    ordered_json r;
    r["record"] = Name(o.record);
    r["id"] = o.id;
    switch (o.kind) {
      case ObjectKind::String:
        r["value"] = o.text;
        break;
      case ObjectKind::Class: {
        r["class"] = o.layout->name;
        if (!o.layout->library.empty()) r["library"] = o.layout->library;
        ordered_json members = ordered_json::array();
        // Value i is described by member i, so the layout needs at least as many members as the
        // object has values.
        for (size_t i = 0; i < o.values.size(); ++i)
          members.push_back({{"name", o.layout->members[i].name},
                             {"type", TypeText(o.layout->members[i].type)},
                             {"value", Slot(o.values[i])}});
        r["members"] = std::move(members);
        break;
      }
      case ObjectKind::Array: {
        if (o.record == nrbf::RecordType::BinaryArray) r["arrayType"] = Name(o.arrayType);
        r["element"] = TypeText(o.element);
        r["lengths"] = o.lengths;
        ordered_json items = ordered_json::array();
        // A null run stays one item, so items can be fewer than the lengths say: length 5 with one
        // string and a run of four nulls gives two items.
        for (const Value& v : o.values) items.push_back(Slot(v));
        r["items"] = std::move(items);
        break;
      }
    }
    return r;
  }

  // Calls back into Record for an inline object, which is how nesting arises.
  ordered_json Slot(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Null:
        return v.nullCount == 1 ? ordered_json(nullptr) : ordered_json{{"nulls", v.nullCount}};
      case Value::Kind::Primitive:
        return PrimitiveJson(v.primitive);
      case Value::Kind::Object:
        break;
    }
    const Object* target = m_.Target(v);
    if (!target) return nullptr;
    // Stopping at the id keeps a shared object from being printed twice and a cycle of references
    // from recursing without end.
    if (v.byReference) return {{"ref", target->id}};
    return Record(*target);
  }

  const nrbf::Message& m_;
  std::vector<bool> nested_;
};

}  // namespace

ordered_json ProfileToJson(const KorvanePlayerData& d) {
  ordered_json layers = ordered_json::object();
  for (const auto& [layer, on] : d.AudioLayerToggle) {
    // The number is the fallback: a layer value that kNames does not list still gets a key of its
    // own.
    std::string name = std::to_string(static_cast<int32_t>(layer));
    for (const auto& [n, v] : EnumNames<EAudioLayer>::kNames)
      if (v == layer) name = n;
    layers[name] = on;
  }
  ordered_json videos = ordered_json::object();
  for (const auto& [skin, left] : d.RewardedVideosLeft) videos[skin] = left;
  ordered_json j;
  j["IsVibrationOn"] = d.IsVibrationOn;
  j["AudioLayerToggle"] = std::move(layers);
  j["money"] = d.money;
  j["NumberOfGamesCounter"] = d.NumberOfGamesCounter;
  j["shopValues"] = List(d.shopValues);
  j["RewardedVideosLeft"] = std::move(videos);
  j["currentSkinIndex"] = d.currentSkinIndex;
  j["IsRated"] = d.IsRated;
  j["life"] = d.life;
  j["DateOfInstall"] = d.DateOfInstall.ToIsoString();
  j["LastSessionTime"] = d.LastSessionTime.ToIsoString();
  j["NumberOfInterstitialAdsSeen"] = d.NumberOfInterstitialAdsSeen;
  j["NumberOfRewardedAdsSeen"] = d.NumberOfRewardedAdsSeen;
  j["TimeSpentInGame"] = Number(d.TimeSpentInGame);
  j["DayOfPlayer"] = d.DayOfPlayer;
  j["UpdateLeaderboard"] = d.UpdateLeaderboard;
  j["ItemsNotified"] = List(d.ItemsNotified);
  j["HasPlayerGivenGDPRConsent"] = d.HasPlayerGivenGDPRConsent;
  return j;
}

ordered_json MessageToJson(const nrbf::Message& message) {
  ordered_json j;
  // Records follow stream order, so the root is found by matching this id.
  j["rootId"] = message.Root().id;
  j["records"] = Printer(message).Records();
  return j;
}

}  // namespace korvane
