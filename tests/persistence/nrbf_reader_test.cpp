/*
 * Builds NRBF messages byte by byte, reads them with ReadMessage and checks the resulting object
 * graph or the reported error. Accepted messages are inspected from the root, following references
 * through Target. Rejected ones come from a table that pairs the bytes with a part of the expected
 * error text. The last test takes its bytes from the writer instead, which ties reader and writer
 * together. Records are built by hand so that ids, counts and type codes can be wrong on purpose.
 */
#include "persistence/nrbf_reader.h"

#include <gtest/gtest.h>

#include "nrbf_bytes.h"
#include "persistence/korvane_player_data.h"
#include "persistence/nrbf_writer.h"

namespace korvane::nrbf {
namespace {

using test::Bytes;

// A system class record with members of the given binary types; its values follow.
std::string SystemClass(int32_t id, std::string_view name, std::initializer_list<std::pair<const char*, uint8_t>> members,
                  std::string_view typeInfo = "") {
  // The format keeps names and types in separate runs: all member names first, then one binary
  // type byte for each, then the extra type data in typeInfo. A member of binary type 0 is a
  // primitive and needs its primitive code there, so two Int32 members take "\x08\x08". Values are
  // left for the caller to append.
  Bytes b;
  b.U8(4).I32(id).Text(name).I32(static_cast<int32_t>(members.size()));
  for (auto& m : members) b.Text(m.first);
  for (auto& m : members) b.U8(m.second);
  b.Raw(typeInfo);
  return b.str();
}

TEST(NrbfReader, ResolvesForwardReferencesAndReportsWhereTheMessageEnds) {
  // Both members point to id 2 before its string record appears, so the reader can resolve them
  // only after reading further. The bytes of "tail" follow the end record.
  std::string bytes = Bytes()
                          .Header()
                          .Raw(SystemClass(1, "C", {{"s", 1}, {"o", 2}}))
                          .U8(9).I32(2)
                          .U8(9).I32(2)
                          .U8(6).I32(2).Text("later")
                          .End()
                          .Raw("tail");
  size_t end = 0;
  std::optional<Message> m = ReadMessage(bytes, &end);
  ASSERT_TRUE(m);
  // The end position lies just past the MessageEnd byte, which leaves the four bytes of "tail"
  // unread.
  EXPECT_EQ(end, bytes.size() - 4);
  const Object& root = m->Root();
  const Object* s = m->Target(*root.Find("s"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->text, "later");
  // Both references must lead to the same object, not to two equal copies.
  EXPECT_EQ(m->Target(*root.Find("o")), s);
  EXPECT_TRUE(root.Find("s")->byReference);
}

TEST(NrbfReader, ReadsTheArrayAndNullForms) {
  // The six slots are filled by one Int32, a run of two nulls, the grid, the string array and a
  // single null: 1 + 2 + 1 + 1 + 1 = 6. A run is kept as one value, so the root holds five values,
  // and an index into values is not a slot number once a run has passed.
  std::string bytes = Bytes()
                          .Header()
                          .U8(16).I32(1).I32(6)                           // object[6]
                          .U8(8).U8(8).I32(-5)                            // a typed Int32
                          .U8(13).U8(2)                                   // two nulls
                          .U8(7).I32(2).U8(2).I32(2).I32(2).I32(2).U8(0).U8(8)  // int[2,2]
                          .I32(1).I32(2).I32(3).I32(4)
                          .U8(17).I32(3).I32(300).U8(14).I32(300)          // string[300], all null
                          .U8(10)
                          .End();
  std::optional<Message> m = ReadMessage(bytes);
  ASSERT_TRUE(m);
  const Object& root = m->Root();
  ASSERT_EQ(root.values.size(), 5u);
  EXPECT_EQ(root.values[0].primitive.AsInt32(), -5);
  EXPECT_EQ(root.values[1].nullCount, 2u);
  const Object* grid = m->Target(root.values[2]);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->arrayType, BinaryArrayType::Rectangular);
  EXPECT_EQ(grid->lengths, (std::vector<int32_t>{2, 2}));
  // Items of a rectangular array are stored flat with the last index moving fastest, so values[3]
  // is the item at [1,1].
  EXPECT_EQ(grid->values[3].primitive.AsInt32(), 4);
  const Object* strings = m->Target(root.values[3]);
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->values.size(), 1u);
  EXPECT_EQ(strings->values[0].nullCount, 300u);
  EXPECT_TRUE(root.values[4].IsNull());
}

// A value type from a library first needed inside a member list, as .NET declares it there.
TEST(NrbfReader, AcceptsLibrariesDeclaredBetweenMemberValuesAndReusedMetadata) {
  // Library 2 is declared where the value of "a" is due, so the reader must take it in and still
  // expect that value. "b" then comes as a ClassWithId record: id -4, the metadata of object -3,
  // and only its own value 8.
  std::string bytes = Bytes()
                          .Header()
                          .Raw(SystemClass(1, "Pair", {{"a", 2}, {"b", 2}}))
                          .U8(12).I32(2).Text("Lib")
                          .U8(5).I32(-3).Text("E").I32(1).Text("value__").U8(0).U8(8).I32(2).I32(7)
                          .U8(1).I32(-4).I32(-3).I32(8)
                          .End();
  std::optional<Message> m = ReadMessage(bytes);
  ASSERT_TRUE(m);
  const Object* a = m->Target(*m->Root().Find("a"));
  const Object* b = m->Target(*m->Root().Find("b"));
  ASSERT_TRUE(a && b);
  // Layouts are compared by pointer: the second object must share the first one's layout instead
  // of holding a copy.
  EXPECT_EQ(a->layout, b->layout);
  EXPECT_EQ(a->layout->library, "Lib");
  EXPECT_TRUE(b->valueType);
  EXPECT_EQ(b->record, RecordType::ClassWithId);
  EXPECT_EQ(b->values[0].primitive.AsInt32(), 8);
}

// One null record may stand for 2^31 - 1 slots: it must cost one value, not an allocation.
TEST(NrbfReader, AHugeNullRunCostsNothing) {
  // The array length and the null count are both 2147483647, so the run fills the array exactly
  // and the message is valid.
  std::string bytes = Bytes().Header().U8(16).I32(1).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF).End();
  std::optional<Message> m = ReadMessage(bytes);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Root().values.size(), 1u);
  EXPECT_EQ(m->Root().values[0].nullCount, 0x7FFFFFFFu);
}

struct Hostile {
  const char* what;
  std::string bytes;
  const char* reason;  // a part of the error's text
};

// Ends just where the value of the String member "s" is due, so whatever a caller appends next is
// read as the content of that slot.
Bytes StringSlotHolder() { return Bytes().Header().Raw(SystemClass(1, "C", {{"s", 1}})); }

// Each entry is meant to break one rule in an otherwise plausible message, so that the reason text
// shows which check refused it.
std::vector<Hostile> HostileInputs() {
  std::string deep = Bytes().Header().str();
  // Each Box has one Object member, and the next Box is its value, which gives 100 levels. The
  // first takes id 1 to be the root; the others take -2 to -100, all different, so that the depth
  // limit is met and not the check for repeated ids.
  for (int i = 0; i < 100; ++i) deep += SystemClass(i == 0 ? 1 : -i - 1, "Box", {{"v", 2}});
  // Some entries sit next to a limit. The length prefix FF FF FF FF 07 is a legal 2^31 - 1 and
  // fails only because the text is missing, while a last byte of 7F needs more than 31 bits and is
  // refused as a prefix. Two lengths of 0x10000 multiply to 2^32 items. The bytes ED A0 80 would
  // encode a surrogate, which UTF-8 forbids.
  return {
      {"empty input", "", "empty input"},
      {"not a header", Bytes().U8(6).I32(1).Text("x").End(), "serialization header"},
      {"other format version", Bytes().U8(0).I32(1).I32(-1).I32(2).I32(0).End(), "format version 2.0"},
      {"no message end", Bytes().Header().U8(6).I32(1).Text("x"), "truncated record type"},
      {"root missing", Bytes().Header(5).U8(6).I32(1).Text("x").End(), "root object 5 is missing"},
      {"duplicate id", Bytes().Header().U8(6).I32(1).Text("a").U8(6).I32(1).Text("b").End(), "used twice"},
      {"id 0", Bytes().Header().U8(6).I32(0).Text("a").End(), "object id 0"},
      {"library id reused by an object", Bytes().Header().U8(12).I32(1).Text("L").U8(6).I32(1).Text("a").End(),
       "used twice"},
      {"unresolved reference", StringSlotHolder().U8(9).I32(9).End(), "no object has"},
      {"reference to a value type", StringSlotHolder().U8(9).I32(-1).End(), "reference to id -1"},
      {"reference of the wrong kind",
       StringSlotHolder().U8(9).I32(2).Raw(SystemClass(2, "D", {})).End(), "does not fit a String slot"},
      {"record of the wrong kind", StringSlotHolder().Raw(SystemClass(2, "D", {})).End(),
       "cannot fill a String slot"},
      {"typed primitive in a typed slot", StringSlotHolder().U8(8).U8(8).I32(1).End(), "cannot fill a String slot"},
      {"null run outside an array", StringSlotHolder().U8(13).U8(1).End(), "cannot fill a String slot"},
      {"message end inside a record", StringSlotHolder().End(), "MessageEnd cannot fill"},
      {"unknown metadata", Bytes().Header().U8(1).I32(1).I32(7).End(), "names no earlier class"},
      {"undeclared library", Bytes().Header().U8(5).I32(1).Text("C").I32(0).I32(3).End(), "not declared"},
      {"member declared twice", Bytes().Header().Raw(SystemClass(1, "C", {{"x", 0}, {"x", 0}}, "\x08\x08")).End(),
       "declared twice"},
      {"member count beyond the input", Bytes().Header().U8(4).I32(1).Text("C").I32(0x7FFFFFFF).End(),
       "larger than the input"},
      {"array length beyond the input", Bytes().Header().U8(15).I32(1).I32(0x7FFFFFFF).U8(8).I32(0).End(),
       "longer than the input"},
      {"negative array length", Bytes().Header().U8(16).I32(1).I32(-1).End(), "negative array length"},
      {"string length beyond the input", Bytes().Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07),
       "truncated string"},
      {"overlong length prefix", Bytes().Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F),
       "bad length prefix"},
      {"invalid UTF-8", Bytes().Header().U8(6).I32(1).Text("\xED\xA0\x80").End(), "not valid UTF-8"},
      {"null run longer than the array", Bytes().Header().U8(16).I32(1).I32(2).U8(13).U8(3).End(),
       "does not fit the array"},
      {"empty null run", Bytes().Header().U8(16).I32(1).I32(2).U8(14).I32(0).End(), "does not fit the array"},
      {"unused primitive code", Bytes().Header().U8(15).I32(1).I32(1).U8(4).End(), "primitive type code 4"},
      {"date beyond year 9999", Bytes().Header().U8(15).I32(1).I32(1).U8(13).U64(0x3FFFFFFFFFFFFFFFull).End(),
       "invalid DateTime"},
      {"untyped class record", Bytes().Header().U8(2).I32(1).Text("C").I32(0).End(), "not supported"},
      {"remoting record", Bytes().Header().U8(21).End(), "record type 21"},
      {"array with lower bounds", Bytes().Header().U8(7).I32(1).U8(3).I32(1).I32(1).I32(0).U8(0).U8(8).End(),
       "lower bounds"},
      {"rank that does not suit", Bytes().Header().U8(7).I32(1).U8(2).I32(1).I32(1).U8(0).U8(8).End(),
       "rank 1 does not suit"},
      {"too many items", Bytes().Header().U8(7).I32(1).U8(2).I32(2).I32(0x10000).I32(0x10000).End(),
       "more than 2^31"},
      {"nesting without bound", deep, "nested deeper than 64"},
      {"top-level reference", Bytes().Header().U8(9).I32(1).End(), "cannot stand at the top level"},
  };
}

TEST(NrbfReader, RejectsHostileInputSayingWhy) {
  for (const Hostile& h : HostileInputs()) {
    ReadError error;
    EXPECT_FALSE(ReadMessage(h.bytes, nullptr, &error)) << h.what;
    // Matching the reason keeps an entry from passing because some other check happened to refuse
    // it first.
    EXPECT_NE(error.reason.find(h.reason), std::string::npos) << h.what << ": " << error.reason;
    // The offset may equal the size, as when input runs out at its very end; for empty input it
    // can only be 0.
    EXPECT_LE(error.offset, h.bytes.size()) << h.what;
  }
}

TEST(NrbfReader, BoundsTheRecordCount) {
  std::string bytes = Bytes().Header().U8(17).I32(1).I32(20);
  // The array has id 1, so its strings take ids 2 to 21.
  for (int i = 0; i < 20; ++i) bytes += Bytes().U8(6).I32(i + 2).Text("s").str();
  bytes += Bytes().End().str();
  ASSERT_TRUE(ReadMessage(bytes));
  ReadError error;
  // The same bytes were just accepted under the default limits. Only the record limit is tight
  // here: 20 strings exceed 10, while the nesting stays far below 64.
  EXPECT_FALSE(ReadMessage(bytes, nullptr, &error, {.maxDepth = 64, .maxRecords = 10}));
  EXPECT_NE(error.reason.find("more than 10 records"), std::string::npos) << error.reason;
}

// Every cut of a real message must fail cleanly, and the whole must read back to what was
// written.
TEST(NrbfReader, EveryTruncationOfAProfileFailsAndTheWholeRoundTrips) {
  KorvanePlayerData profile;
  profile.shopValues = std::vector<int32_t>{0, 1, 2};
  profile.RewardedVideosLeft["4"] = 2;
  std::string bytes = WriteMessage(profile.ToMessage());
  // The longest cut drops only the final MessageEnd byte, so even a message with all its objects
  // present must be refused without it.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ReadMessage(bytes.substr(0, n))) << n << " bytes";
  std::optional<Message> whole = ReadMessage(bytes);
  ASSERT_TRUE(whole);
  // Comparing bytes, not fields, also covers ids, record order and null runs, which the writer has
  // to produce again from the graph that was read.
  EXPECT_EQ(WriteMessage(*whole), bytes);
}

}  // namespace
}  // namespace korvane::nrbf
