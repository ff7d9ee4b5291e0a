#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <vector>

#include "nrbf_bytes.h"
#include "persistence/libcrypto.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"
#include "persistence/save_slots.h"
#include "persistence/utilities.h"
#include "persistence/utilities_json.h"
#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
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

// The test reads and changes the files itself, so it does that once the saves handed to the
// background writer are on disk.
class UtilitiesSave : public test::TempDataDirTest {
 protected:
  std::filesystem::path File(const char* name = "Key.slash") { return dir_ / "Save" / name; }
  std::string Read(const std::filesystem::path& path) {
    WaitForSaves();
    std::string content;
    ReadWholeFile(path, content);
    return content;
  }
  void Put(const std::filesystem::path& path, std::string_view content) {
    WaitForSaves();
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

// Files of older builds kept the tail of longer content behind the message, and their ids
// digest it: such a file still loads, and the next save writes the message alone.
TEST_F(UtilitiesSave, AnOlderFileWithATailLoadsAndTheNextSaveDropsTheTail) {
  const std::string tail(300, 'T');
  Put(File(), SaveFileOf(Text("old")) + tail);
  Prefs::SetString("KeyMD5", Utilities::IntegrityId(tail));
  EXPECT_EQ(TextOf(Load("Key")), "old");
  Save(Text("new"), "Key");
  EXPECT_EQ(Read(File()), SaveFileOf(Text("new")));
  EXPECT_EQ(Prefs::GetString("KeyMD5"), Utilities::IntegrityId(""));
  EXPECT_EQ(TextOf(Load("Key")), "new");
}

// A file whose tail does not match its id is damaged: it is moved aside, bytes intact, and the
// last good copy loads. A missing id in readable preferences is a reset on purpose: nothing
// loads, the copy included, and nothing is moved.
TEST_F(UtilitiesSave, AppendedBytesLoadTheLastGoodCopyADeletedIdResets) {
  Save(Text("hello"), "Key");
  const std::string damaged = Read(File()) + std::string(1024, 'x');
  Put(File(), damaged);
  Utilities::LoadReport report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), "hello");
  EXPECT_TRUE(report.fromLastGoodCopy);
  EXPECT_EQ(report.failure, "integrity id mismatch");
  ASSERT_EQ(report.movedAside, std::vector<std::filesystem::path>{File("Key.slash.unreadable-1")});
  EXPECT_EQ(Read(File("Key.slash.unreadable-1")), damaged);
  EXPECT_FALSE(std::filesystem::exists(File()));

  Save(Text("hello"), "Key");
  Prefs::DeleteKey("KeyMD5");
  report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), "<nothing>");
  EXPECT_EQ(report.failure, "no integrity id");
  EXPECT_TRUE(report.movedAside.empty());
  EXPECT_TRUE(std::filesystem::exists(File()));
}

std::string Digest(std::string_view content) { return ToHex(Sha256(content), false); }

// The id covers only what lies behind the message; the digest beside the file covers all of it,
// so a change inside the message that still decodes (a flipped bit) is damage.
TEST_F(UtilitiesSave, AChangeInsideTheMessageThatStillDecodesIsCaughtByTheDigest) {
  Save(Text("hello"), "Key");
  const std::string hello = Read(File());
  EXPECT_EQ(Read(File("Key.slash.sha256")), Digest(hello) + "\n");
  const std::string changed = SaveFileOf(Text("jello"));
  ASSERT_EQ(changed.size(), hello.size());
  Put(File(), changed);
  Utilities::LoadReport report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), "hello");
  EXPECT_TRUE(report.fromLastGoodCopy);
  EXPECT_EQ(report.failure, "the digest beside it disagrees (Key.slash.sha256)");
  ASSERT_EQ(report.movedAside.size(), 1u);
  EXPECT_EQ(Read(report.movedAside[0]), changed);
}

// Which file the digest vouches for after a save, after a kill between its two renames, and for
// an older build's file without a side file.
TEST_F(UtilitiesSave, TheDigestVouchesForTheFileAtEveryStepOfASave) {
  Save(Text("hello"), "Key");
  const std::string hello = Read(File()), world = SaveFileOf(Text("world"));
  struct Case {
    const char* what;
    std::string file;
    std::optional<std::string> sideFile;  // none: no side file
    const char* loads;
    bool fromLastGoodCopy;
  };
  const Case cases[] = {
      // Killed after the side file was renamed, before the file was: the old file loads.
      {"killed between the renames", hello, Digest(world) + "\n" + Digest(hello) + "\n", "hello", false},
      {"the new file, both listed", world, Digest(world) + "\n" + Digest(hello) + "\n", "world", false},
      {"an older build's file, no side file", world, std::nullopt, "world", false},
      {"a side file that is no digest", world, std::string("garbage\n"), "world", false},
      {"a file neither digest names", world, Digest(hello) + "\n" + Digest("other") + "\n", "hello", true},
  };
  for (const Case& c : cases) {
    Save(Text("hello"), "Key");  // the main pair and the last good copy hold "hello"
    Put(File(), c.file);
    if (c.sideFile) Put(File("Key.slash.sha256"), *c.sideFile);
    else std::filesystem::remove(File("Key.slash.sha256"));
    Utilities::LoadReport report = Utilities::LoadWithReport("Key");
    EXPECT_EQ(TextOf(report.data), c.loads) << c.what;
    EXPECT_EQ(report.fromLastGoodCopy, c.fromLastGoodCopy) << c.what << ": " << report.failure;
    EXPECT_EQ(report.movedAside.size(), c.fromLastGoodCopy ? 1u : 0u) << c.what;
    // The next save writes the side file again: the new content, and the file it replaced.
    const std::string before = Read(File());
    Save(Text("next"), "Key");
    const std::string next = Read(File());
    EXPECT_EQ(Read(File("Key.slash.sha256")),
              Digest(next) + "\n" + (before.empty() || before == next ? "" : Digest(before) + "\n"))
        << c.what;
  }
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
    ASSERT_EQ(report.movedAside.size(), 1u) << c.what;
    EXPECT_EQ(Read(report.movedAside[0]), c.file) << c.what;
  }
  // Each went to a name of its own.
  EXPECT_TRUE(std::filesystem::exists(File("Key.slash.unreadable-5")));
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
  // A file where the directory should be cannot hold the save. The ids are stored already, so
  // the write runs in the background and the flush raises its failure.
  Put(dir_ / "blocked", "a file, not a directory");
  EXPECT_THROW(
      {
        Save(Text("x"), "Key", dir_ / "blocked");
        Utilities::FlushSaves();
      },
      std::runtime_error);
  EXPECT_EQ(TextOf(Load("Key")), "kept");
}

// Once the ids are stored, a save's file work runs on the writer's thread; every way of reading
// the slots waits for it, so a load right after a save sees that save.
TEST_F(UtilitiesSave, ALoadRightAfterASteadySaveSeesIt) {
  struct Loader {
    const char* what;
    std::function<std::string()> load;
  };
  const Loader loaders[] = {
      {"Load", [] { return TextOf(Load("Key")); }},
      {"LoadWithReport", [] { return TextOf(Utilities::LoadWithReport("Key").data); }},
      {"LoadJsonData", [] { return Utilities::LoadJsonData("Key").value_or("<nothing>"); }},
  };
  Save(Text("first"), "Key");  // stores both ids: the saves after it are steady
  int n = 0;
  for (const Loader& l : loaders) {
    for (int i = 0; i < 20; ++i) {
      const std::string text = std::to_string(++n);
      Save(Text(text), "Key");
      ASSERT_EQ(l.load(), text) << l.what;
    }
  }
}

// A background write that fails (the temporary file's name is taken by a directory, which
// stops root too) leaves the old file as it was, and is raised once: by the flush, or by the
// next save when no flush came first.
TEST_F(UtilitiesSave, AFailedBackgroundWriteIsRaisedOnceAndLeavesTheOldFile) {
  Save(Text("old"), "Key");
  const std::string old = Read(File());
  std::filesystem::create_directory(File("Key.slash.tmp"));

  Save(Text("new"), "Key");
  try {
    Utilities::FlushSaves();
    ADD_FAILURE() << "the flush raised nothing";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Key.slash.tmp"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(Utilities::FlushSaves()) << "raised twice";
  EXPECT_EQ(Read(File()), old);
  EXPECT_EQ(TextOf(Load("Key")), "old");

  Save(Text("new"), "Key");
  EXPECT_EQ(TextOf(Load("Key")), "old");  // the load waits for the write, which fails
  EXPECT_THROW(Save(Text("newer"), "Key"), std::runtime_error);
  EXPECT_THROW(Utilities::FlushSaves(), std::runtime_error) << "the write of \"newer\" failed as well";

  std::filesystem::remove(File("Key.slash.tmp"));
  Save(Text("newest"), "Key");
  EXPECT_NO_THROW(Utilities::FlushSaves());
  EXPECT_EQ(TextOf(Load("Key")), "newest");
}

// A test's teardown resets the engine's class-wide values before its directory goes: the reset
// waits for the saves handed over, so none lands after it (in a directory made again).
TEST_F(UtilitiesSave, TheTeardownResetWritesASaveStillQueued) {
  Save(Text("0"), "Key");
  for (int i = 1; i <= 20; ++i) {
    Save(Text(std::to_string(i)), "Key");
    Engine::ResetStatics();
    std::string content;
    ReadWholeFile(File(), content);  // straight from the disk, without waiting
    ASSERT_EQ(content, SaveFileOf(Text(std::to_string(i)))) << "save " << i;
  }
}

// The id changes when a save replaces an older file with a tail; just before, the good pair is
// copied aside so that the window between the id write and the file write still loads.
TEST_F(UtilitiesSave, TheLastGoodCopyCoversTheWindowWhileTheIdChanges) {
  const std::string tail(300, 'T');
  const std::string old = SaveFileOf(Text("old")) + tail;
  Put(File(), old);
  Prefs::SetString("KeyMD5", Utilities::IntegrityId(tail));
  Save(Text("new"), "Key");
  EXPECT_EQ(Read(File("KeyLastGood.slash")), old);
  EXPECT_EQ(Prefs::GetString("KeyLastGoodMD5"), Utilities::IntegrityId(tail));
  EXPECT_EQ(Read(File("KeyLastGood.slash.id")), Utilities::IntegrityId(tail));

  // A kill after the new id was stored but before the file was replaced leaves this behind.
  Put(File(), old);
  Utilities::LoadReport report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), "old");
  EXPECT_TRUE(report.fromLastGoodCopy);
  EXPECT_EQ(report.failure, "integrity id mismatch");

  // The next save mends the main pair.
  Save(Text("newer"), "Key");
  report = Utilities::LoadWithReport("Key");
  EXPECT_EQ(TextOf(report.data), "newer");
  EXPECT_FALSE(report.fromLastGoodCopy);
}

// The copy is refreshed from what a save writes once it is a minute old, so damage to the main
// file costs at most that minute.
TEST_F(UtilitiesSave, TheLastGoodCopyIsRefreshedWhenAMinuteOld) {
  Save(Text("first"), "Key");
  EXPECT_EQ(Read(File("KeyLastGood.slash")), SaveFileOf(Text("first")));
  Save(Text("second"), "Key");
  EXPECT_EQ(Read(File("KeyLastGood.slash")), SaveFileOf(Text("first")));
  WaitForSaves();  // the copy is aged once the writer no longer looks at it
  std::filesystem::last_write_time(File("KeyLastGood.slash"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::seconds(61));
  Save(Text("third"), "Key");
  EXPECT_EQ(Read(File("KeyLastGood.slash")), SaveFileOf(Text("third")));
  EXPECT_EQ(Read(File("KeyLastGood.slash.id")), Utilities::IntegrityId(""));

  std::string main = Read(File());
  Put(File(), main.substr(0, main.size() / 2));
  EXPECT_EQ(TextOf(Load("Key")), "third");
}

TEST_F(UtilitiesSave, TextVariantInBothModes) {
  Utilities::DataSaveType = Utilities::ESaveTypes::Readable;
  EXPECT_EQ(Utilities::SaveJson("\xEF\xBB\xBF{\"a\":1}", "Doc"), "\xEF\xBB\xBF{\"a\":1}");
  EXPECT_EQ(Read(File("Doc.slash")), "\xEF\xBB\xBF{\"a\":1}");
  EXPECT_EQ(Prefs::GetString("DocMD5"), Utilities::IntegrityId("\xEF\xBB\xBF{\"a\":1}"));
  EXPECT_EQ(Utilities::LoadJsonData("Doc"), "{\"a\":1}");
  // An edited file no longer matches its id: it is moved aside and the copy loads.
  Put(File("Doc.slash"), "{\"a\":2}");
  EXPECT_EQ(Utilities::LoadJsonData("Doc"), "{\"a\":1}");
  EXPECT_EQ(Read(File("Doc.slash.unreadable-1")), "{\"a\":2}");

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
