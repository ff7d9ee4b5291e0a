#include <gtest/gtest.h>

#include <fstream>

#include "nrbf_bytes.h"
#include "persistence/libcrypto.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"
#include "persistence/utilities.h"
#include "persistence/utilities_json.h"
#include "platform/core/atomic_file.h"
#include "platform/core/prefs.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

using Utilities::Load;
using Utilities::Save;

nrbf::Message Text(std::string text) { return nrbf::StringMessage(std::move(text)); }

std::string TextOf(const std::optional<nrbf::Message>& m) {
  return m && m->Root().kind == nrbf::ObjectKind::String ? m->Root().text : "<nothing>";
}

// The file Save would write for `inner` over an empty or shorter file.
std::string SaveFileOf(const nrbf::Message& inner) {
  return nrbf::WriteMessage(nrbf::StringMessage(Base64Encode(nrbf::WriteMessage(inner))));
}

class UtilitiesSave : public test::TempDataDirTest {
 protected:
  std::filesystem::path File(const char* name = "Key.slash") { return dir_ / "Save" / name; }
  std::string Read(const std::filesystem::path& path) {
    std::string content;
    ReadWholeFile(path, content);
    return content;
  }
  void Put(const std::filesystem::path& path, std::string_view content) {
    ASSERT_TRUE(WriteFileAtomically(path, content));
  }
};

TEST_F(UtilitiesSave, RoundTripsAndStoresADecimalId) {
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Save"));
  EXPECT_EQ(TextOf(Load("Key")), "<nothing>");
  Save(Text("hello"), "Key");
  EXPECT_EQ(TextOf(Load("Key")), "hello");
  std::string id = Prefs::GetString("KeyMD5");
  EXPECT_FALSE(id.empty());
  EXPECT_LE(id.size(), 15u);
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(UtilitiesSave, FileIsAnOuterMessageHoldingTheInnerMessageInBase64) {
  Save(Text("hello"), "Key");
  EXPECT_EQ(Read(File()), nrbf::WriteMessage(nrbf::StringMessage("AAEAAAD/////AQAAAAAAAAAGAQAAAAVoZWxsbws=")));
  // Nothing lies behind the message, so the id is that of the MD5 of no bytes.
  EXPECT_EQ(Prefs::GetString("KeyMD5"), Utilities::IntegrityId(""));
}

// The id digests what lies behind the outer message: a shorter save keeps the old tail, and
// the id is made from that same tail.
TEST_F(UtilitiesSave, AShorterSaveKeepsTheOldTailAndDigestsIt) {
  Save(Text(std::string(300, 'L')), "Key");
  std::string longer = Read(File());
  Save(Text("short"), "Key");
  std::string file = Read(File());
  size_t end = 0;
  ASSERT_TRUE(nrbf::ReadMessage(file, &end));
  ASSERT_EQ(file.size(), longer.size());
  EXPECT_EQ(file.substr(end), longer.substr(end));
  EXPECT_EQ(Prefs::GetString("KeyMD5"), Utilities::IntegrityId(longer.substr(end)));
  EXPECT_EQ(TextOf(Load("Key")), "short");
}

TEST_F(UtilitiesSave, AppendedBytesOrADeletedIdMakeTheFileMissing) {
  Save(Text("hello"), "Key");
  std::string good = Read(File());
  Put(File(), good + "x");
  EXPECT_EQ(TextOf(Load("Key")), "<nothing>");
  EXPECT_EQ(Utilities::LoadWithReport("Key").failure, "integrity id mismatch");
  Put(File(), good);
  EXPECT_EQ(TextOf(Load("Key")), "hello");
  Prefs::DeleteKey("KeyMD5");
  EXPECT_EQ(TextOf(Load("Key")), "<nothing>");
  EXPECT_EQ(Utilities::LoadWithReport("Key").failure, "no integrity id");
}

TEST_F(UtilitiesSave, AChangeInsideTheMessageThatStillDecodesKeepsTheId) {
  Save(Text("hello"), "Key");
  std::string changed = SaveFileOf(Text("jello"));
  ASSERT_EQ(changed.size(), Read(File()).size());
  Put(File(), changed);
  EXPECT_EQ(TextOf(Load("Key")), "jello");
}

TEST_F(UtilitiesSave, MalformedFilesGiveNothingAndSayWhy) {
  struct Case {
    const char* what;
    std::string file;
    const char* failure;
  };
  const Case cases[] = {
      {"outer root not a string", nrbf::WriteMessage(nrbf::ByteArrayMessage("abc")),
       "malformed: the outer message's root is not a string"},
      {"string that is not Base64", nrbf::WriteMessage(nrbf::StringMessage("not base64!")),
       "malformed: the outer string is not Base64"},
      {"Base64 of no message", nrbf::WriteMessage(nrbf::StringMessage(Base64Encode("junk"))),
       "malformed: inner message at byte 0: does not start with a serialization header"},
      {"not a message at all", "hello", "malformed: outer message at byte 0"},
      {"empty file", "", "malformed: outer message at byte 0: empty input"},
  };
  for (const Case& c : cases) {
    Put(File(), c.file);
    // The stored id matches what lies behind (nothing), so only the content can fail.
    Prefs::SetString("KeyMD5", Utilities::IntegrityId(""));
    Utilities::LoadReport report = Utilities::LoadWithReport("Key");
    EXPECT_FALSE(report.data) << c.what;
    EXPECT_EQ(report.failure.substr(0, std::string_view(c.failure).size()), c.failure) << c.what;
  }
}

TEST_F(UtilitiesSave, ExplicitLocationAndExtensionReplaceTheDefaults) {
  std::filesystem::path elsewhere = dir_ / "a" / "b";
  Save(Text("there"), "Other", elsewhere, std::string(".dat"));
  EXPECT_TRUE(std::filesystem::is_regular_file(elsewhere / "Other.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Save"));
  EXPECT_TRUE(Prefs::HasKey("OtherMD5"));
  EXPECT_EQ(TextOf(Load("Other", elsewhere, std::string(".dat"))), "there");
  EXPECT_EQ(TextOf(Load("Other")), "<nothing>");
}

TEST_F(UtilitiesSave, SaveFailuresAreRaisedAndLoseNothing) {
  Save(Text("kept"), "Key");
  // A directory where the file should be cannot be replaced.
  Put(dir_ / "blocked", "a file, not a directory");
  EXPECT_THROW(Save(Text("x"), "Key", dir_ / "blocked"), std::runtime_error);
  EXPECT_EQ(TextOf(Load("Key")), "kept");
}

// The id only changes when the tail does; just before it changes, the good pair is copied aside
// so that the window between the id write and the file write still has a loadable profile.
TEST_F(UtilitiesSave, TheLastGoodCopyCoversTheWindowWhileTheIdChanges) {
  Save(Text(std::string(300, 'L')), "Key");
  std::string old = Read(File());
  EXPECT_FALSE(std::filesystem::exists(File("KeyLastGood.slash")));
  Save(Text("new"), "Key");
  EXPECT_EQ(Read(File("KeyLastGood.slash")), old);
  EXPECT_EQ(Prefs::GetString("KeyLastGoodMD5"), Utilities::IntegrityId(""));

  // A kill after the new id was stored but before the file was replaced leaves this behind.
  Put(File(), old);
  Utilities::LoadReport report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), std::string(300, 'L'));
  EXPECT_TRUE(report.fromLastGoodCopy);
  EXPECT_EQ(report.failure, "integrity id mismatch");

  // The next save mends the main pair.
  Save(Text("newer"), "Key");
  report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), "newer");
  EXPECT_FALSE(report.fromLastGoodCopy);
}

TEST_F(UtilitiesSave, TextVariantInBothModes) {
  Utilities::DataSaveType = Utilities::ESaveTypes::Readable;
  EXPECT_EQ(Utilities::SaveJson("\xEF\xBB\xBF{\"a\":1}", "Doc"), "\xEF\xBB\xBF{\"a\":1}");
  EXPECT_EQ(Read(File("Doc.slash")), "\xEF\xBB\xBF{\"a\":1}");
  EXPECT_EQ(Prefs::GetString("DocMD5"), Utilities::IntegrityId("\xEF\xBB\xBF{\"a\":1}"));
  EXPECT_EQ(Utilities::LoadJsonData("Doc"), "{\"a\":1}");
  Put(File("Doc.slash"), "{\"a\":2}");
  EXPECT_EQ(Utilities::LoadJsonData("Doc"), std::nullopt);

  Utilities::DataSaveType = Utilities::ESaveTypes::Unreadable;
  std::string wrapped = Utilities::SaveJson("{\"b\":2}", "Doc2");
  EXPECT_EQ(wrapped, Base64Encode(nrbf::WriteMessage(Text("{\"b\":2}"))));
  EXPECT_EQ(Utilities::LoadJsonData("Doc2"), "{\"b\":2}");
  EXPECT_EQ(TextOf(Load("Doc2")), "{\"b\":2}");
}

struct Settings {
  int volume = 0;
  std::string name;
};
void from_json(const nlohmann::json& j, Settings& s) {
  j.at("volume").get_to(s.volume);
  j.at("name").get_to(s.name);
}

TEST_F(UtilitiesSave, TypedTextVariantParsesTheStoredJson) {
  EXPECT_EQ(Utilities::LoadJsonData<Settings>("Settings").volume, 0);
  Utilities::SaveJson(R"({"volume": 7, "name": "x"})", "Settings");
  Settings s = Utilities::LoadJsonData<Settings>("Settings");
  EXPECT_EQ(s.volume, 7);
  EXPECT_EQ(s.name, "x");
  Utilities::SaveJson("not json", "Settings");
  EXPECT_THROW(Utilities::LoadJsonData<Settings>("Settings"), nlohmann::json::exception);
}

}  // namespace
}  // namespace korvane
