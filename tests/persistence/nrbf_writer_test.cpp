/*
 * Builds object graphs in a Message and compares what WriteMessage produces with bytes spelled out
 * by hand. Objects are added to the message first and refer to each other by index; the ids in the
 * output are given out during writing and follow the output order. Where the order of ids matters
 * more than the exact bytes, the output is read back with ReadMessage and the records are listed.
 * The last test covers graphs for which WriteMessage has to throw WriteError.
 */
#include "persistence/nrbf_writer.h"

#include <gtest/gtest.h>

#include "nrbf_bytes.h"
#include "persistence/dotnet_collections.h"
#include "persistence/nrbf_reader.h"

namespace korvane::nrbf {
namespace {

using test::Bytes;

// The layout is constant and shared, so several objects can point to one class description.
std::shared_ptr<const ClassLayout> Layout(std::string name, std::string library, std::vector<Member> members) {
  return std::make_shared<const ClassLayout>(ClassLayout{std::move(name), std::move(library), std::move(members)});
}

TEST(NrbfWriter, ByteArrayRootIsTheIntegrityIdShape) {
  // Sixteen characters stand in for an MD5 digest. The message is 17 header bytes, 10 bytes of
  // array record up to the element type, 16 of content and one end byte, 44 in total.
  std::string digest = "0123456789abcdef";
  std::string expected = Bytes().Header().U8(15).I32(1).I32(16).U8(2).Raw(digest).End();
  EXPECT_EQ(WriteMessage(ByteArrayMessage(digest)), expected);
  EXPECT_EQ(expected.size(), 44u);
}

TEST(NrbfWriter, StringRootWithATwoByteLengthPrefix) {
  // The length is written seven bits at a time, low bits first, with the top bit set while more
  // follow: 200 = 1 * 128 + 72, so the bytes are 72 + 128 = 0xC8 and then 0x01.
  std::string text(200, 'Q');
  std::string expected = Bytes().Header().U8(6).I32(1).U8(0xC8).U8(0x01).Raw(text).End();
  EXPECT_EQ(WriteMessage(StringMessage(text)), expected);
}

// A user class: library declared after the root takes id 1, members inline in order, strings
// inline on first use and referenced after, reference types queued behind the root.
TEST(NrbfWriter, ClassWithStringsReferencesAndNulls) {
  Message m;
  auto inner = Layout("Game.Inner", "Lib", {{"n", MemberType::Of(PrimitiveType::Int32)}});
  // The child and the string are added before the root, yet the root is written with id 1 and the
  // child with id 4: the order of adding does not decide the ids.
  ObjectIndex child = m.AddClass(inner, {Value::Of(Primitive::Int32(7))});
  ObjectIndex text = m.AddString("hi");
  auto outer = Layout("Game.Outer", "Lib",
                      {{"a", MemberType::String()},
                       {"b", MemberType::String()},
                       {"c", MemberType::Class("Game.Inner", "Lib")},
                       {"d", MemberType::Object()},
                       {"e", MemberType::Of(PrimitiveType::Boolean)}});
  m.root = m.AddClass(outer, {Value::Ref(text), Value::Ref(text), Value::Ref(child), Value::Null(),
                              Value::Of(Primitive::Boolean(true))});

  // After the five type bytes comes extra data only for the members that need it: class name and
  // library id for "c", a primitive code for "e". The child is referenced as id 4 before its
  // record is written, so its id must be fixed while the root's values are going out. The Boolean
  // is a bare byte, because its type is already declared.
  std::string expected = Bytes()
                             .Header()
                             .U8(12).I32(2).Text("Lib")
                             .U8(5).I32(1).Text("Game.Outer").I32(5)
                             .Text("a").Text("b").Text("c").Text("d").Text("e")
                             .U8(1).U8(1).U8(4).U8(2).U8(0)
                             .Text("Game.Inner").I32(2).U8(1)
                             .I32(2)
                             .U8(6).I32(3).Text("hi")
                             .U8(9).I32(3)
                             .U8(9).I32(4)
                             .U8(10)
                             .U8(1)
                             .U8(5).I32(4).Text("Game.Inner").I32(1).Text("n").U8(0).U8(8).I32(2).I32(7)
                             .End();
  EXPECT_EQ(WriteMessage(m), expected);
}

TEST(NrbfWriter, NullRunsInArraysAreCoalesced) {
  struct Case {
    uint32_t nulls;
    std::string records;
  };
  // A single null has its own one-byte record. Longer runs up to 255 fit the record with a
  // one-byte count, and 300 needs the one with a four-byte count.
  const Case cases[] = {
      {1, Bytes().U8(10)},
      {3, Bytes().U8(13).U8(3)},
      {255, Bytes().U8(13).U8(255)},
      {300, Bytes().U8(14).I32(300)},
  };
  for (const Case& c : cases) {
    Message m;
    // Separate null values next to each other still make one run.
    std::vector<Value> items(c.nulls, Value::Null());
    m.root = m.AddArray(MemberType::Object(), items);
    std::string expected = Bytes().Header().U8(16).I32(1).I32(static_cast<int32_t>(c.nulls)).Raw(c.records).End();
    EXPECT_EQ(WriteMessage(m), expected) << c.nulls << " nulls";
  }
}

TEST(NrbfWriter, PrimitiveInAnObjectSlotIsTyped) {
  Message m;
  m.root = m.AddArray(MemberType::Object(), {Value::Of(Primitive::Int32(5)), Value::Of(Primitive::Double(0.5))});
  // An Object slot does not say what it holds, so each primitive gets a record byte 8 and its type
  // code, 8 for Int32 and 6 for Double. The last eight bytes are the IEEE 754 form of 0.5.
  std::string expected =
      Bytes().Header().U8(16).I32(1).I32(2).U8(8).U8(8).I32(5).U8(8).U8(6).U64(0x3FE0000000000000ull).End();
  EXPECT_EQ(WriteMessage(m), expected);
}

// The shape of a Dictionary<string,string> in a real .NET payload: pairs take negative ids
// around their strings' positive ones, and the second pair reuses the first's class record.
TEST(NrbfWriter, DictionaryIdsFollowDotNet) {
  dotnet::DictionaryTypes types{dotnet::Argument("System.String", dotnet::kMscorlib),
                                dotnet::Argument("System.String", dotnet::kMscorlib), MemberType::String(),
                                MemberType::String(), "Comparer"};
  Message m;
  std::vector<std::pair<Value, Value>> pairs;
  // The text "v" is added twice and stays two objects, which is why four string records are
  // expected below and no reference.
  for (const char* k : {"k1", "k2"}) pairs.emplace_back(Value::Ref(m.AddString(k)), Value::Ref(m.AddString("v")));
  m.root = dotnet::AddDictionary(m, types, pairs);

  std::optional<Message> read = ReadMessage(WriteMessage(m));
  ASSERT_TRUE(read);
  std::vector<std::pair<int32_t, RecordType>> order;
  for (const Object& o : read->objects) order.emplace_back(o.id, o.record);
  // Positive and negative ids share one counter: after pair -4 its strings are 5 and 6, the next
  // pair is -7, and its strings are 8 and 9. Each pair stands before its own strings because they
  // are written inside it.
  const std::vector<std::pair<int32_t, RecordType>> expected = {
      {1, RecordType::SystemClassWithMembersAndTypes}, {2, RecordType::SystemClassWithMembersAndTypes},
      {3, RecordType::BinaryArray},                    {-4, RecordType::SystemClassWithMembersAndTypes},
      {5, RecordType::BinaryObjectString},             {6, RecordType::BinaryObjectString},
      {-7, RecordType::ClassWithId},                   {8, RecordType::BinaryObjectString},
      {9, RecordType::BinaryObjectString}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(read->Root().Find("Version")->primitive.AsInt32(), 2);
  EXPECT_EQ(read->Root().Find("HashSize")->primitive.AsInt32(), 3);
}

TEST(NrbfWriter, HashSizesFollowDotNetGrowth) {
  // A full table grows to the first listed prime not below twice its size: 3, 7, 17, 37, 89, 197.
  // Eight entries therefore give 17, although 11 would hold them.
  const std::pair<size_t, int32_t> cases[] = {{0, 0}, {1, 3}, {3, 3}, {4, 7}, {8, 17}, {18, 37}, {60, 89}, {90, 197}};
  for (auto [count, size] : cases) EXPECT_EQ(dotnet::HashSizeFor(count), size) << count;
}

TEST(NrbfWriter, RejectsGraphsThatCannotBeWritten) {
  auto layout = Layout("C", "", {{"n", MemberType::Of(PrimitiveType::Int32)}});
  auto self = Layout("V", "", {{"v", MemberType::SystemClass("V")}});
  struct Case {
    const char* what;
    std::function<Message()> make;
  };
  // Each graph is built by a function, so every case gets a message of its own. The layouts above
  // are captured by reference and must outlive this table.
  const Case cases[] = {
      {"root out of range", [] { return Message{}; }},
      {"value of the wrong primitive type",
       [&] {
         Message m;
         m.root = m.AddClass(layout, {Value::Of(Primitive::Boolean(true))});
         return m;
       }},
      {"missing member value",
       [&] {
         // The layout declares one member, but no value is given for it.
         Message m;
         m.root = m.AddClass(layout, {});
         return m;
       }},
      {"dangling reference",
       [] {
         Message m;
         m.root = m.AddArray(MemberType::Object(), {Value::Ref(42)});
         return m;
       }},
      {"string in a primitive array",
       [] {
         // Items of a primitive array are written as bare values with no record around them, so a
         // reference has no form there.
         Message m;
         ObjectIndex s = m.AddString("x");
         m.root = m.AddArray(MemberType::Of(PrimitiveType::Int32), {Value::Ref(s)});
         return m;
       }},
      {"value type that contains itself",
       [&] {
         Message m;
         // Filled in by hand because the object has to name its own index, 1, among its values.
         // Value types are written inline where they are used, so this one would never come to an
         // end; an ordinary object could be referenced by id instead.
         m.objects.resize(2);
         m.objects[1].layout = self;
         m.objects[1].valueType = true;
         m.objects[1].values = {Value::Ref(1)};
         m.root = m.AddArray(MemberType::Object(), {Value::Ref(1)});
         return m;
       }},
      {"invalid UTF-8", [] { return StringMessage("\xC3"); }},
  };
  for (const Case& c : cases) EXPECT_THROW(WriteMessage(c.make()), WriteError) << c.what;
}

}  // namespace
}  // namespace korvane::nrbf
