/*
 * Checks that a player profile converts to and from the .NET binary serialization format without
 * changing a byte. One sample profile is paired with a byte string assembled by hand, which gives
 * the reader and the writer a reference that does not come from either of them. Other tests refill
 * a single message with profiles of different shapes, damage the reference bytes to provoke
 * rejections, or edit the message's objects directly before converting it. A profile passes
 * through a message on its way to bytes and back, and shape errors are reported in that
 * conversion, after the bytes have been decoded.
 */
#include "persistence/korvane_player_data.h"

#include <gtest/gtest.h>

#include "nrbf_bytes.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"

namespace korvane {
namespace {

using test::Bytes;

constexpr const char* kGame = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kCore = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
const std::string kLayer = "KorvaneAudioController+EAudioLayer";
// A single generic argument with its assembly in one pair of brackets. The type names add the
// outer pair, so one argument ends up in double brackets, as .NET spells it.
const std::string kLayerArg = "[" + kLayer + ", " + kGame + "]";
const std::string kList = "System.Collections.Generic.List`1[[System.Int32, " + kCore + "]]";
// The dictionary and its key-value pair take the same arguments in the same order, so both names
// are built from this one text.
const std::string kLayerPairs = "[" + kLayerArg + ",[System.Boolean, " + kCore + "]]";
const std::string kVideoPairs = "[[System.String, " + kCore + "],[System.Int32, " + kCore + "]]";
const std::string kDictA = "System.Collections.Generic.Dictionary`2" + kLayerPairs;
const std::string kDictB = "System.Collections.Generic.Dictionary`2" + kVideoPairs;
const std::string kPairA = "System.Collections.Generic.KeyValuePair`2" + kLayerPairs;
const std::string kPairB = "System.Collections.Generic.KeyValuePair`2" + kVideoPairs;
const std::string kComparerA = "System.Collections.Generic.EnumEqualityComparer`1[" + kLayerArg + "]";
const std::string kComparerB = "System.Collections.Generic.GenericEqualityComparer`1[[System.String, " + kCore + "]]";

// The top two bits of a serialized date hold its kind, and this value marks local time.
constexpr uint64_t kLocal = 0x8000'0000'0000'0000ull;

// The values exercise different storage forms: a list with spare capacity, a list that is empty
// but not null, a map with a string key, and the default audio map, which is left untouched.
KorvanePlayerData Sample() {
  KorvanePlayerData d;
  d.money = 1234;
  d.NumberOfGamesCounter = 7;
  d.shopValues = std::vector<int32_t>{0, 1, 2};
  d.RewardedVideosLeft["4"] = 2;
  d.currentSkinIndex = 3;
  d.life = 5;
  d.DateOfInstall = DateTime::FromCivil(2023, 1, 2, 3, 4, 5);
  d.LastSessionTime = DateTime::FromCivil(2023, 1, 2, 4, 4, 5, 1234567);
  d.TimeSpentInGame = 12.0f;
  d.ItemsNotified = std::vector<int32_t>{};
  return d;
}

// Writes only the description of a dictionary object: its id, name, members and their types. The
// caller must append the four values in member order, as in version 2, comparer object 7, hash
// size 3, pairs object 8.
std::string DictionaryRecord(int32_t id, const std::string& name, const std::string& comparer, const std::string& pair) {
  return Bytes().U8(4).I32(id).Text(name).I32(4).Text("Version").Text("Comparer").Text("HashSize")
      .Text("KeyValuePairs").U8(0).U8(3).U8(0).U8(3).U8(8).Text(comparer).U8(8).Text(pair + "[]");
}

// The sample as a .NET build serializes it, spelled out from the format's rules rather than
// produced by our writer.
std::string DotNetBytes() {
  Bytes b;
  b.Header().U8(12).I32(2).Text(kGame);
  b.U8(5).I32(1).Text("KorvanePlayerData").I32(18);
  // This order governs the three parts that follow: the kinds of the 18 members, their extra type
  // details, and their values. Moving a name means moving its entry in all three.
  for (const char* name : {"IsVibrationOn", "AudioLayerToggle", "money", "NumberOfGamesCounter", "shopValues",
                           "RewardedVideosLeft", "currentSkinIndex", "IsRated", "life", "DateOfInstall",
                           "LastSessionTime", "NumberOfInterstitialAdsSeen", "NumberOfRewardedAdsSeen",
                           "TimeSpentInGame", "DayOfPlayer", "UpdateLeaderboard", "ItemsNotified",
                           "HasPlayerGivenGDPRConsent"})
    b.Text(name);
  for (int t : {0, 3, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}) b.U8(static_cast<uint8_t>(t));
  b.U8(1).Text(kDictA).U8(8).U8(8).Text(kList).Text(kDictB).U8(8).U8(1).U8(8).U8(13).U8(13).U8(8).U8(8).U8(11)
      .U8(8).U8(1).Text(kList).U8(1);
  b.I32(2);
  // Lists and maps appear here only as references, a 9 followed by an object id. The objects
  // themselves come after the root, in the order of their ids from 3 on. The float is given by its
  // bits: 0x41400000 is 12.0.
  b.U8(1).U8(9).I32(3).I32(1234).I32(7).U8(9).I32(4).U8(9).I32(5).I32(3).U8(0).I32(5)
      .U64(kLocal | static_cast<uint64_t>(DateTime::FromCivil(2023, 1, 2, 3, 4, 5).Ticks()))
      .U64(kLocal | static_cast<uint64_t>(DateTime::FromCivil(2023, 1, 2, 4, 4, 5, 1234567).Ticks()))
      .I32(0).I32(0).I32(0x41400000).I32(0).U8(0).U8(9).I32(6).U8(0);
  b.Raw(DictionaryRecord(3, kDictA, kComparerA, kPairA)).I32(2).U8(9).I32(7).I32(3).U8(9).I32(8);
  b.U8(4).I32(4).Text(kList).I32(3).Text("_items").Text("_size").Text("_version").U8(7).U8(0).U8(0)
      .U8(8).U8(8).U8(8).U8(9).I32(9).I32(3).I32(3);
  b.Raw(DictionaryRecord(5, kDictB, kComparerB, kPairB)).I32(1).U8(9).I32(10).I32(3).U8(9).I32(11);
  // The second list names object 4 as its pattern and so repeats no member names. Its items are
  // object 12, the empty array near the end.
  b.U8(1).I32(6).I32(4).U8(9).I32(12).I32(0).I32(0);
  b.U8(4).I32(7).Text(kComparerA).I32(0);
  b.U8(7).I32(8).U8(0).I32(1).I32(2).U8(3).Text(kPairA);
  // Values stored inside an array get negative ids from the same counter as the other objects:
  // after 12 come -13 to -17, and then 18 for the string key.
  b.U8(4).I32(-13).Text(kPairA).I32(2).Text("key").Text("value").U8(4).U8(0).Text(kLayer).I32(2).U8(1);
  b.U8(5).I32(-14).Text(kLayer).I32(1).Text("value__").U8(0).U8(8).I32(2).I32(1).U8(1);
  // The second pair reuses the layouts introduced by -13 and -14 and adds only its values: layer
  // 0, switched on. The first pair holds layer 1, so the stored order is not sorted by number.
  b.U8(1).I32(-15).I32(-13).U8(1).I32(-16).I32(-14).I32(0).U8(1);
  // Three elements occupy an array of four, the first capacity a growing .NET list takes, so the
  // last slot is a zero that the list's size of 3 leaves out.
  b.U8(15).I32(9).I32(4).U8(8).I32(0).I32(1).I32(2).I32(0);
  b.U8(4).I32(10).Text(kComparerB).I32(0);
  b.U8(7).I32(11).U8(0).I32(1).I32(1).U8(3).Text(kPairB);
  b.U8(4).I32(-17).Text(kPairB).I32(2).Text("key").Text("value").U8(1).U8(0).U8(8).U8(6).I32(18).Text("4").I32(2);
  b.U8(15).I32(12).I32(0).U8(8);
  b.End();
  return b;
}

TEST(KorvanePlayerData, ReadsAndWritesTheDotNetLayoutByteForByte) {
  std::string dotnet = DotNetBytes();
  std::optional<nrbf::Message> m = nrbf::ReadMessage(dotnet);
  ASSERT_TRUE(m);
  std::string why;
  std::optional<KorvanePlayerData> d = KorvanePlayerData::FromMessage(*m, &why);
  ASSERT_TRUE(d) << why;
  EXPECT_EQ(*d, Sample());
  // Reading is compared as a profile and writing as bytes, so an error made the same way in both
  // directions would still show.
  EXPECT_EQ(nrbf::WriteMessage(Sample().ToMessage()), dotnet);
}

// The regular save refills one message and reuses one writer; what a message held before
// (more objects, other kinds of object in the same places) must not show in the bytes.
TEST(KorvanePlayerData, ARefilledMessageWritesAsAFreshOne) {
  KorvanePlayerData large = Sample();
  large.shopValues = std::vector<int32_t>(60, 3);
  large.ItemsNotified = std::vector<int32_t>(33, 1);
  for (int i = 0; i < 12; ++i) large.RewardedVideosLeft[std::to_string(40 + i)] = i;
  large.AudioLayerToggle[EAudioLayer::Sound] = false;
  // The opposite extreme to the large profile: null lists and empty maps, so that far fewer
  // objects are needed.
  KorvanePlayerData bare = Sample();
  bare.shopValues.reset();
  bare.ItemsNotified.reset();
  bare.RewardedVideosLeft.clear();
  bare.AudioLayerToggle.clear();
  KorvanePlayerData sample = Sample();
  // Both texts are taken from fresh messages before the shared one exists, so they can serve as
  // references for it at the end.
  const std::string largeBytes = nrbf::WriteMessage(large.ToMessage());
  const std::string bareBytes = nrbf::WriteMessage(bare.ToMessage());
  ASSERT_NE(largeBytes, bareBytes);

  nrbf::Message m;
  nrbf::MessageWriter writer;
  // The order makes big and small profiles follow each other in both directions, so leftovers from
  // a larger fill and gaps after a smaller one would both change the bytes.
  for (const KorvanePlayerData* p : {&large, &bare, &large, &sample, &bare, &sample}) {
    p->WriteTo(m);
    EXPECT_EQ(std::string(writer.Write(m)), nrbf::WriteMessage(p->ToMessage()));
  }
  sample.WriteTo(m);
  EXPECT_EQ(std::string(writer.Write(m)), DotNetBytes());
  large.WriteTo(m);
  EXPECT_EQ(std::string(writer.Write(m)), largeBytes);
  bare.WriteTo(m);
  EXPECT_EQ(std::string(writer.Write(m)), bareBytes);
  std::optional<nrbf::Message> back = nrbf::ReadMessage(writer.Write(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(KorvanePlayerData::FromMessage(*back), bare);
}

TEST(KorvanePlayerData, FreshProfileHasTheInitialValuesAndRoundTrips) {
  KorvanePlayerData fresh;
  EXPECT_TRUE(fresh.IsVibrationOn);
  // Music first: the order of adding is the order stored.
  EXPECT_EQ(fresh.AudioLayerToggle,
            (Dictionary<EAudioLayer, bool>{{EAudioLayer::Music, true}, {EAudioLayer::Sound, true}}));
  EXPECT_EQ(fresh.DateOfInstall.Ticks(), 0);
  // A list that was never set is null, which is distinct from an empty one, and the round trip
  // below has to keep that difference.
  EXPECT_FALSE(fresh.shopValues);
  EXPECT_FALSE(fresh.ItemsNotified);

  std::optional<nrbf::Message> m = nrbf::ReadMessage(nrbf::WriteMessage(fresh.ToMessage()));
  ASSERT_TRUE(m);
  std::optional<KorvanePlayerData> back = KorvanePlayerData::FromMessage(*m);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, fresh);
}

// Two never-grown lists share .NET's one empty array; a full profile keeps capacities.
TEST(KorvanePlayerData, ListsKeepTheirDotNetShape) {
  KorvanePlayerData d;
  d.shopValues = std::vector<int32_t>{};
  d.ItemsNotified = std::vector<int32_t>{};
  std::optional<nrbf::Message> m = nrbf::ReadMessage(nrbf::WriteMessage(d.ToMessage()));
  ASSERT_TRUE(m);
  const nrbf::Object* shop = m->Target(*m->Root().Find("shopValues"));
  const nrbf::Object* notified = m->Target(*m->Root().Find("ItemsNotified"));
  ASSERT_TRUE(shop && notified);
  // This compares the objects' addresses, so two separate empty arrays would fail even though
  // their contents are equal.
  EXPECT_EQ(m->Target(*shop->Find("_items")), m->Target(*notified->Find("_items")));
  EXPECT_EQ(*KorvanePlayerData::FromMessage(*m), d);

  d.shopValues = std::vector<int32_t>(60, 9);
  m = nrbf::ReadMessage(nrbf::WriteMessage(d.ToMessage()));
  ASSERT_TRUE(m);
  shop = m->Target(*m->Root().Find("shopValues"));
  // Capacity doubles from 4 through 8, 16 and 32 to 64, the first that holds 60 elements. The four
  // spare slots are stored but must not appear in the list read back.
  EXPECT_EQ(m->Target(*shop->Find("_items"))->values.size(), 64u);
  EXPECT_EQ(*KorvanePlayerData::FromMessage(*m), d);
}

// Messages that decode as MS-NRBF but are not a profile of this shape.
TEST(KorvanePlayerData, RejectsMessagesOfAnotherShape) {
  // Replaces the first match in the reference bytes. The replacements used here have the same
  // length as the text they replace, because names carry a length prefix that would otherwise no
  // longer fit.
  auto mutate = [](std::string from, std::string to) {
    std::string bytes = DotNetBytes();
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"another root class", mutate("KorvanePlayerData", "KorvanePlayerDatb"), "root is not a KorvanePlayerData"},
      {"a renamed member", mutate("DayOfPlayer", "DayOfPlayes"), "member DayOfPlayer is missing"},
      {"a list longer than its items", mutate(Bytes().I32(9).I32(3).I32(3).str(), Bytes().I32(9).I32(5).I32(3).str()),
       "_size does not fit"},
      {"a repeated audio layer", mutate(Bytes().I32(-14).I32(0).str(), Bytes().I32(-14).I32(1).str()),
       "not a new audio layer"},
      {"a string root", nrbf::WriteMessage(nrbf::StringMessage("x")), "root is not a KorvanePlayerData"},
  };
  for (const Case& c : cases) {
    std::optional<nrbf::Message> m = nrbf::ReadMessage(c.bytes);
    // The damaged bytes must still decode, so that the refusal below comes from the profile
    // conversion and not from the reader.
    ASSERT_TRUE(m) << c.what;
    std::string why;
    EXPECT_FALSE(KorvanePlayerData::FromMessage(*m, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(KorvanePlayerData, NullMapsReadAsEmptyAndUtcDatesAsLocal) {
  nrbf::Message m = Sample().ToMessage();
  nrbf::Object& root = m.objects[m.root];
  size_t date = 0;
  // Values are stored in the order of the layout's members, so a member's index in the layout is
  // also the index of its value.
  for (size_t i = 0; i < root.layout->members.size(); ++i) {
    if (root.layout->members[i].name == "RewardedVideosLeft") root.values[i] = nrbf::Value::Null();
    if (root.layout->members[i].name == "DateOfInstall") date = i;
  }
  // 2023-01-02 03:04:05 UTC, marked as UTC.
  const int64_t utcTicks = DateTime::FromCivil(2023, 1, 2, 3, 4, 5).Ticks();
  root.values[date] = nrbf::Value::Of(nrbf::Primitive::DateTime(0x4000'0000'0000'0000ull | static_cast<uint64_t>(utcTicks)));
  std::optional<KorvanePlayerData> d = KorvanePlayerData::FromMessage(m);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->RewardedVideosLeft.empty());
  // The number is the same instant in Unix seconds. Since FromUnixSeconds also gives local time,
  // the comparison holds in whichever zone the test runs.
  EXPECT_EQ(d->DateOfInstall, DateTime::FromUnixSeconds(1672628645.0));
}

}  // namespace
}  // namespace korvane
