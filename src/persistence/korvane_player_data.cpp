/*
 * Turns the player profile into the object graph that .NET's BinaryFormatter stores for it, and
 * back. On the way out, the type descriptions and layouts are built on first use and then shared;
 * WriteTo adds the lists and dictionaries to the message, then a root record whose values match
 * the profile layout by position. On the way in, FromMessage asks ProfileReader for members by
 * name, so their stored order does not matter and members it does not ask for are ignored. A
 * missing or wrongly typed member throws inside the reader, and FromMessage turns the exception
 * into an empty result with a reason.
 */
#include "persistence/korvane_player_data.h"

#include <stdexcept>

#include "persistence/dotnet_collections.h"

namespace korvane {
namespace {

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::Value;

// Both sides use this name: ProfileLayout writes it and FromMessage demands it of the root.
constexpr std::string_view kClassName = "KorvanePlayerData";
// The plus sign is how .NET spells a type nested in another one.
constexpr std::string_view kAudioLayerType = "KorvaneAudioController+EAudioLayer";

// DateTime keeps its kind in the top two bits: 1 UTC, 2 local, 3 local during a repeated hour.
constexpr uint64_t kKindLocal = 0x8000'0000'0000'0000ull;
// The low 62 bits are the ticks, steps of 100 ns since the start of year 1.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
// The ticks from year 1 to 1970: 719,162 days of 864,000,000,000 ticks.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// The enum is spelled two ways here: as a bracketed generic argument that carries its assembly,
// and as a member type whose name and library stay apart. Both have to name the same type. The
// static is built on the first call, so the returned reference stays good for later callers.
const dotnet::DictionaryTypes& AudioLayerToggleTypes() {
  static const dotnet::DictionaryTypes types{
      dotnet::Argument(kAudioLayerType, dotnet::kGameAssembly),
      dotnet::Argument("System.Boolean", dotnet::kMscorlib),
      MemberType::Class(std::string(kAudioLayerType), std::string(dotnet::kGameAssembly)),
      MemberType::Of(PrimitiveType::Boolean),
      dotnet::Generic("System.Collections.Generic.EnumEqualityComparer",
                      {dotnet::Argument(kAudioLayerType, dotnet::kGameAssembly)})};
  return types;
}

// String keys need no class name in the member type, and their comparer is the generic one, not
// the enum comparer used for audio layers.
const dotnet::DictionaryTypes& RewardedVideosLeftTypes() {
  static const dotnet::DictionaryTypes types{
      dotnet::Argument("System.String", dotnet::kMscorlib), dotnet::Argument("System.Int32", dotnet::kMscorlib),
      MemberType::String(), MemberType::Of(PrimitiveType::Int32),
      dotnet::Generic("System.Collections.Generic.GenericEqualityComparer",
                      {dotnet::Argument("System.String", dotnet::kMscorlib)})};
  return types;
}

// Made once from the types above, so repeated saves reuse the same layout objects instead of
// spelling the long type names again.
const dotnet::DictionaryLayouts& AudioLayerToggleLayouts() {
  static const dotnet::DictionaryLayouts layouts(AudioLayerToggleTypes());
  return layouts;
}

const dotnet::DictionaryLayouts& RewardedVideosLeftLayouts() {
  static const dotnet::DictionaryLayouts layouts(RewardedVideosLeftTypes());
  return layouts;
}

// The keys of the audio map share this one layout; WriteTo hands it to AddEnumValue for each
// entry.
const std::shared_ptr<const nrbf::ClassLayout>& AudioLayerLayout() {
  static const auto layout = dotnet::EnumLayout(std::string(kAudioLayerType), std::string(dotnet::kGameAssembly));
  return layout;
}

// Builds the declared type of a profile member from the same DictionaryTypes that the dictionary's
// layouts come from, so a changed key or value type reaches both.
std::string DictionaryName(const dotnet::DictionaryTypes& t) {
  return dotnet::Generic("System.Collections.Generic.Dictionary", {t.keyArgument, t.valueArgument});
}

// The order here is a contract with WriteTo, which supplies its values by position. A new field
// needs an entry here, a value at the same place there and a read by the same name in FromMessage.
const std::shared_ptr<const nrbf::ClassLayout>& ProfileLayout() {
  static const auto layout = [] {
    const MemberType boolean = MemberType::Of(PrimitiveType::Boolean);
    const MemberType int32 = MemberType::Of(PrimitiveType::Int32);
    const MemberType date = MemberType::Of(PrimitiveType::DateTime);
    // List`1 lives in mscorlib, so it is declared as a system class, without a library. shopValues
    // and ItemsNotified share this type.
    const MemberType list =
        MemberType::SystemClass(dotnet::Generic("System.Collections.Generic.List", {dotnet::Argument("System.Int32", dotnet::kMscorlib)}));
    // The library in second place is not empty, which makes AddClass choose the record type that
    // names a library.
    return std::make_shared<const nrbf::ClassLayout>(nrbf::ClassLayout{
        std::string(kClassName),
        std::string(dotnet::kGameAssembly),
        {{"IsVibrationOn", boolean},
         {"AudioLayerToggle", MemberType::SystemClass(DictionaryName(AudioLayerToggleTypes()))},
         {"money", int32},
         {"NumberOfGamesCounter", int32},
         {"shopValues", list},
         {"RewardedVideosLeft", MemberType::SystemClass(DictionaryName(RewardedVideosLeftTypes()))},
         {"currentSkinIndex", int32},
         {"IsRated", boolean},
         {"life", int32},
         {"DateOfInstall", date},
         {"LastSessionTime", date},
         {"NumberOfInterstitialAdsSeen", int32},
         {"NumberOfRewardedAdsSeen", int32},
         {"TimeSpentInGame", MemberType::Of(PrimitiveType::Single)},
         {"DayOfPlayer", int32},
         {"UpdateLeaderboard", boolean},
         {"ItemsNotified", list},
         {"HasPlayerGivenGDPRConsent", boolean}}});
  }();
  return layout;
}

// Marks the ticks as local time by setting the top bit. The 1970 epoch, ticks 0x089F7FF5F7B58000,
// becomes 0x889F7FF5F7B58000. The ticks must fit in 62 bits, or they would run into the kind.
Value Date(DateTime d) { return Value::Of(Primitive::DateTime(kKindLocal | static_cast<uint64_t>(d.Ticks()))); }

// Reads the members of a stored profile by name, checking each one's declared type.
class ProfileReader {
 public:
  // Keeps references, not copies, so the message and its root must outlive the reader.
  ProfileReader(const nrbf::Message& m, const nrbf::Object& root) : m_(m), root_(root) {}

  // The first member with the name decides: if its declared type differs, the search stops and
  // throws. `primitive` counts just for primitive members, so its Int32 default has no effect when
  // a list or map is asked for. Values run parallel to the layout's members, so one index serves
  // both.
  const Value& Member(std::string_view name, BinaryType kind, PrimitiveType primitive = PrimitiveType::Int32) {
    const auto& members = root_.layout->members;
    for (size_t i = 0; i < members.size(); ++i) {
      if (members[i].name != name) continue;
      const MemberType& t = members[i].type;
      if (t.binaryType == kind && (kind != BinaryType::Primitive || t.primitive == primitive)) return root_.values[i];
      break;
    }
    throw std::runtime_error("member " + std::string(name) + " is missing or not of its type");
  }

  bool Bool(std::string_view name) { return Member(name, BinaryType::Primitive, PrimitiveType::Boolean).primitive.AsBoolean(); }
  int32_t Int(std::string_view name) { return Member(name, BinaryType::Primitive).primitive.AsInt32(); }
  float Float(std::string_view name) { return Member(name, BinaryType::Primitive, PrimitiveType::Single).primitive.AsSingle(); }

  DateTime Date(std::string_view name) {
    // Takes the raw bits, because the kind in the top two is needed before the mask removes it.
    uint64_t bits = Member(name, BinaryType::Primitive, PrimitiveType::DateTime).primitive.bits;
    auto ticks = static_cast<int64_t>(bits & kTicksMask);
    // Bits 0x489F7FF5F7B58000 have kind 1 and leave exactly kUnixEpochTicks after masking, so they
    // give 0 Unix seconds.
    if ((bits >> 62) == 1) {  // stored as UTC: show it in local time
      return DateTime::FromUnixSeconds(static_cast<double>(ticks - kUnixEpochTicks) / DateTime::kTicksPerSecond);
    }
    // The other kinds keep their ticks unchanged and lose their kind; the next save marks them as
    // local.
    return DateTime::FromTicks(ticks);
  }

  // A null member gives nullopt, which is distinct from an empty list. WriteTo turns nullopt back
  // into null, so the difference survives a round trip.
  std::optional<std::vector<int32_t>> List(std::string_view name) {
    const Value& v = Member(name, BinaryType::SystemClass);
    if (v.IsNull()) return std::nullopt;
    std::string why;
    auto list = dotnet::ReadInt32List(m_, *m_.Target(v), &why);
    // Puts the member's name before the reason, since the list reader does not know which member
    // it was given.
    if (!list) throw std::runtime_error(std::string(name) + ": " + why);
    return list;
  }

  // A null map reads as an empty one: the game never stores one, and an empty map keeps the
  // rest of the profile usable.
  void Map(std::string_view name, const dotnet::PairReader& pair) {
    const Value& v = Member(name, BinaryType::SystemClass);
    if (v.IsNull()) return;
    std::string why;
    // A refusal by `pair` also ends up here. Entries taken before it may already be in the
    // caller's map, but the throw discards the whole profile.
    if (!dotnet::ReadDictionary(m_, *m_.Target(v), pair, &why)) throw std::runtime_error(std::string(name) + ": " + why);
  }

 private:
  const nrbf::Message& m_;
  const nrbf::Object& root_;
};

}  // namespace

nrbf::Message KorvanePlayerData::ToMessage() const {
  nrbf::Message m;
  WriteTo(m);
  return m;
}

void KorvanePlayerData::WriteTo(nrbf::Message& m) const {
  // Has to come before anything is added: it retires the old objects for reuse, and indexes from
  // an earlier fill stop being meaningful.
  m.Clear();
  // Holds an index into this message, so it must not outlive the call. When shopValues and
  // ItemsNotified are both empty, they can refer to the same empty array.
  std::optional<nrbf::ObjectIndex> sharedEmpty;
  auto list = [&](const std::optional<std::vector<int32_t>>& items) {
    return items ? Value::Ref(dotnet::AddInt32List(m, *items, &sharedEmpty)) : Value::Null();
  };
  // Keys are made as the dictionary reads its entries.
  auto layer = [&](const auto& entry) {
    // An enum key is an object of its own and is referred to, while the bool sits directly in the
    // pair.
    return std::pair(Value::Ref(dotnet::AddEnumValue(m, AudioLayerLayout(), static_cast<int32_t>(entry.first))),
                     Value::Of(Primitive::Boolean(entry.second)));
  };
  auto video = [&](const auto& entry) {
    return std::pair(Value::Ref(m.AddString(entry.first)), Value::Of(Primitive::Int32(entry.second)));
  };

  auto int32 = [](int32_t v) { return Value::Of(Primitive::Int32(v)); };
  auto boolean = [](bool v) { return Value::Of(Primitive::Boolean(v)); };
  // Members in declaration order; each argument may add objects, which is fine in any order,
  // since the writer numbers objects as it visits them.
  const Value audioLayerToggle = Value::Ref(dotnet::AddDictionary(m, AudioLayerToggleLayouts(), AudioLayerToggle, layer));
  const Value shop = list(shopValues);
  const Value rewardedVideosLeft = Value::Ref(dotnet::AddDictionary(m, RewardedVideosLeftLayouts(), RewardedVideosLeft, video));
  const Value itemsNotified = list(ItemsNotified);
  // AddClass stores these by position and checks neither count nor type. Swapping `life` and
  // `currentSkinIndex`, both Int32, would compile and save each under the other's name.
  m.root = m.AddClass(ProfileLayout(), {
                                           boolean(IsVibrationOn),
                                           audioLayerToggle,
                                           int32(money),
                                           int32(NumberOfGamesCounter),
                                           shop,
                                           rewardedVideosLeft,
                                           int32(currentSkinIndex),
                                           boolean(IsRated),
                                           int32(life),
                                           Date(DateOfInstall),
                                           Date(LastSessionTime),
                                           int32(NumberOfInterstitialAdsSeen),
                                           int32(NumberOfRewardedAdsSeen),
                                           Value::Of(Primitive::Single(TimeSpentInGame)),
                                           int32(DayOfPlayer),
                                           boolean(UpdateLeaderboard),
                                           itemsNotified,
                                           boolean(HasPlayerGivenGDPRConsent),
                                       });
}

// All or nothing: the profile is returned once its last member has been read, and a failure on the
// way leaves the caller with nullopt, not a half-filled record.
std::optional<KorvanePlayerData> KorvanePlayerData::FromMessage(const nrbf::Message& message, std::string* why) {
  try {
    const nrbf::Object& root = message.Root();
    // Compares the class name but not the assembly, so the library named in the file does not
    // affect loading.
    if (root.kind != nrbf::ObjectKind::Class || root.layout->name != kClassName)
      throw std::runtime_error("the root is not a KorvanePlayerData");
    ProfileReader r(message, root);
    KorvanePlayerData d;
    d.IsVibrationOn = r.Bool("IsVibrationOn");
    // A new profile starts with Music and Sound switched on. Without this, a stored entry for
    // either would be refused below as a duplicate.
    d.AudioLayerToggle.clear();
    r.Map("AudioLayerToggle", [&](const Value& key, const Value& value, std::string* error) {
      // Empty when the key is not an enum value, which is why the test below checks it before
      // using the number.
      std::optional<int32_t> layer = dotnet::ReadEnumValue(message, key);
      if (!layer || !value.IsPrimitive() || value.primitive.type != PrimitiveType::Boolean ||
          d.AudioLayerToggle.Contains(static_cast<EAudioLayer>(*layer))) {
        *error = "an entry that is not a new audio layer and a bool";
        return false;
      }
      d.AudioLayerToggle[static_cast<EAudioLayer>(*layer)] = value.primitive.AsBoolean();
      return true;
    });
    d.money = r.Int("money");
    d.NumberOfGamesCounter = r.Int("NumberOfGamesCounter");
    d.shopValues = r.List("shopValues");
    r.Map("RewardedVideosLeft", [&](const Value& key, const Value& value, std::string* error) {
      // Gives null for a null or primitive key, so the first test below covers both before the
      // text is touched.
      const nrbf::Object* skin = message.Target(key);
      if (!skin || skin->kind != nrbf::ObjectKind::String || !value.IsPrimitive() ||
          value.primitive.type != PrimitiveType::Int32 || d.RewardedVideosLeft.Contains(skin->text)) {
        *error = "an entry that is not a new text key and an int";
        return false;
      }
      d.RewardedVideosLeft[skin->text] = value.primitive.AsInt32();
      return true;
    });
    d.currentSkinIndex = r.Int("currentSkinIndex");
    d.IsRated = r.Bool("IsRated");
    d.life = r.Int("life");
    d.DateOfInstall = r.Date("DateOfInstall");
    d.LastSessionTime = r.Date("LastSessionTime");
    d.NumberOfInterstitialAdsSeen = r.Int("NumberOfInterstitialAdsSeen");
    d.NumberOfRewardedAdsSeen = r.Int("NumberOfRewardedAdsSeen");
    d.TimeSpentInGame = r.Float("TimeSpentInGame");
    d.DayOfPlayer = r.Int("DayOfPlayer");
    d.UpdateLeaderboard = r.Bool("UpdateLeaderboard");
    d.ItemsNotified = r.List("ItemsNotified");
    d.HasPlayerGivenGDPRConsent = r.Bool("HasPlayerGivenGDPRConsent");
    return d;
  } catch (const std::exception& e) {
    // `why` is optional, and callers that don't want the reason leave it null.
    if (why) *why = e.what();
    return std::nullopt;
  }
}

}  // namespace korvane
