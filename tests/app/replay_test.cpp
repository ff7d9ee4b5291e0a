// A recorded run plays back to the same game, frame by frame; a damaged, cut or foreign file
// says so in one line.
#include "app/replay.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/headless_game_fixture.h"
#include "app/state_hash.h"
#include "platform/runtime/headless_runner.h"
#include "scene/main_scene.h"
#include "support/temp_data_dir.h"

namespace korvane {
namespace {

constexpr long long kMinute = 60 * 60;  // frames at 60 a second

// The fields go by position. The rate and the size repeat the runner's 60 in Record and the 540 by
// 960 that HeadlessGame sets, and must change with them, or the file would describe another run.
// The second 60 spaces the checkpoints.
ReplayHeader Header(uint64_t seed) { return {"test", DataDigest(DefaultDataDir()), seed, 60, 540, 960, 60, {}, "unavailable", ""}; }

struct Played {
  // Entry i belongs to frame i both in Record and in Play, so two runs compare with one vector
  // equality.
  std::vector<uint64_t> hashes;  // after each frame
  // Only Play fills this; Record leaves it empty.
  std::optional<Divergence> divergence;
};

// The base class is built first, so the scene is already loaded when the hash member is
// constructed.
struct Game : test::HeadlessGame {
  using HeadlessGame::HeadlessGame;
  StateHash hash;
};

// `korvane --headless --bot --seed S --frames N --record FILE`; a run without Finish is a killed one.
Played Record(const std::filesystem::path& file, uint64_t seed, long long frames, bool finish = true) {
  Game game(seed);
  ReplayRecorder recorder;
  std::string error;
  // Starts before the first frame, with the game's own data directory as the profile to store, so
  // that the file holds the run from its beginning.
  EXPECT_TRUE(recorder.Start(file, Header(seed), game.data.dir, error)) << error;
  HeadlessRunner runner(game.engine, {60, frames, -1});
  Bot bot;
  Played played;
  runner.SetAfterFrame([&] {
    // Play has no bot: what the bot does here must reach the replay through the recorded input, or
    // the hashes would part.
    bot.AfterFrame();
    game.hash.Fold();
    played.hashes.push_back(game.hash.value());
    // The recorder gets the same value as the list, so the hashes in the file can be held against
    // those that Play computes.
    recorder.EndFrame(game.hash.value());
    return true;
  });
  runner.Run();
  // Skipping this leaves the frames in the file but no end record, which the reader reports in
  // cutShort and not as an error.
  if (finish) recorder.Finish(game.hash.value());
  return played;
}

// `korvane --headless --replay FILE`.
Played Play(Replay replay) {
  // The seed is read here because the next line moves the replay away. Play restores no profile,
  // which suits what Record makes: its runs begin in a fresh data directory too.
  Game game(replay.header.seed);
  ReplayPlayer player(std::move(replay));
  Played played;
  while (!player.done()) {
    // BeginFrame comes first, since its result is the frame time the engine plays, and EndFrame
    // last, since it takes the hash folded after that frame.
    game.engine.Frame(player.BeginFrame());
    game.hash.Fold();
    played.hashes.push_back(game.hash.value());
    player.EndFrame(game.hash.value());
  }
  played.divergence = player.divergence();
  return played;
}

// Binary mode and stream-buffer iterators keep zero bytes and white space as they are. A file that
// cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the caller may read the file
// at once. An older file of the same name is emptied first, which lets the loops below reuse one
// name.
void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Replay files of a test's own making, record by record, for what the writer never writes.
std::string U32(uint32_t v) {
  std::string out;
  // Lowest byte first, whatever the machine: 0x0102 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
// Goes through the bit pattern, so infinity and NaN reach the file unchanged; 1.0f is 0x3F800000
// and becomes 00 00 80 3F.
std::string F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
// A frame record's payload: its time, then optionally a size, a pointer, and steps unchanged.
std::string FramePayload(float delta, uint32_t steps = 0) {
  // The first byte says which parts follow: 1 for the time, 2 for a size and 4 for a pointer,
  // added up, so the two builders below start with 3 and 5. The step count comes last, with one
  // zero byte per step: 64 steps make 1 + 4 + 4 + 64 = 73 bytes.
  return "\x01" + F32(delta) + U32(steps) + std::string(steps, '\0');
}
std::string SizedFrame(uint32_t width, uint32_t height) {
  return "\x03" + F32(1 / 60.0f) + U32(width) + U32(height) + U32(0);
}
std::string PointerFrame(float x) { return "\x05" + F32(1 / 60.0f) + "\x01" + F32(x) + F32(10) + U32(0); }
// Parsing and dumping puts the text on one line without spaces and with its keys in alphabetical
// order, so width comes last.
std::string HeaderJson() {
  return nlohmann::json::parse(R"({"version": "test", "data_digest": "d", "seed": 1, "frame_rate": 60,
      "width": 540, "height": 960, "checkpoint_frames": 60, "overrides": [], "ads": "unavailable"})")
      .dump();
}
// Puts a proper start and end around the given records, so that a test's odd value is the one
// thing left for the reader to object to.
std::string Crafted(const std::string& header, const std::vector<std::pair<char, std::string>>& records) {
  std::string out = std::string("KREC") + static_cast<char>(kReplayFormat);
  AppendReplayRecord(out, 'H', header);
  long long frames = 0;
  for (const auto& [type, payload] : records) {
    AppendReplayRecord(out, type, payload);
    // The comparison adds one for a frame record and nothing for another type, so the end record
    // states the true number of frames.
    frames += type == 'F';
  }
  AppendReplayRecord(out, 'E', U32(static_cast<uint32_t>(frames)) + U32(0) + U32(0) + U32(0));
  return out;
}

class ReplayTest : public test::TempDataDirTest {
 protected:
  std::filesystem::path File(const char* name) const { return dir_ / name; }
};

// The untouched copy must play to equal hashes with no divergence first; that is what ties the
// later difference to the moved finger and not to the replay itself.
TEST_F(ReplayTest, ABotMinuteReplaysToTheSameHashOnEveryFrameAndOtherInputDiverges) {
  const std::filesystem::path file = File("bot.krec");
  const Played recorded = Record(file, 5, kMinute);
  ReplayRead read = ReadReplay(file);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_EQ(read.replay->cutShort, "");
  ASSERT_EQ(read.replay->frames.size(), static_cast<size_t>(kMinute));
  EXPECT_EQ(read.replay->endHash, recorded.hashes.back());
  EXPECT_EQ(read.replay->checkpoints.size(), static_cast<size_t>(kMinute / 60));

  // Play takes its replay by value, so this one stays whole for the changed copy below.
  const Played replayed = Play(*read.replay);
  EXPECT_FALSE(replayed.divergence) << replayed.divergence->what;
  EXPECT_EQ(replayed.hashes, recorded.hashes);

  // The steps' input drives the replay: the finger 50 pixels further right from one step of a
  // held stretch on (after ten seconds, in a run) moves the head once, for good (an offset in
  // one step alone would be taken back by the next), and the first checkpoint after it says so.
  Replay changed = *read.replay;
  size_t step = 1200;  // two steps a frame
  while (step < changed.steps.size() && !(changed.steps[step].down && changed.steps[step - 1].down)) ++step;
  // The search stops at the end of the list when the finger is not held across two steps in a row;
  // the test then has nothing to move.
  ASSERT_LT(step, changed.steps.size());
  for (size_t i = step; i < changed.steps.size(); ++i) changed.steps[i].position.x += 50;
  const Played other = Play(changed);
  ASSERT_TRUE(other.divergence);
  EXPECT_NE(other.hashes.back(), recorded.hashes.back());
  // The steps of the whole run lie in one list, two to a frame, so step 1301 belongs to frame 650.
  // With a checkpoint every 60 frames, a change there must be noticed from frame 650 to frame 709.
  const long long frame = static_cast<long long>(step / 2);
  EXPECT_GE(other.divergence->frame, frame);
  EXPECT_LT(other.divergence->frame, frame + 60);
}

TEST_F(ReplayTest, AKilledRunPlaysUpToItsLastFrame) {
  const std::filesystem::path file = File("killed.krec");
  const Played recorded = Record(file, 6, 300, /*finish=*/false);
  ReplayRead read = ReadReplay(file);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_NE(read.replay->cutShort.find("stops after frame 300 without the run's end"), std::string::npos)
      << read.replay->cutShort;
  // A missing end is no divergence: the frames that were written play to the hashes of the killed
  // run.
  const Played replayed = Play(*read.replay);
  EXPECT_FALSE(replayed.divergence);
  EXPECT_EQ(replayed.hashes, recorded.hashes);
}

TEST_F(ReplayTest, DamagedAndForeignFilesSayWhatIsWrong) {
  const std::filesystem::path good = File("good.krec");
  Record(good, 5, 240);
  const std::string bytes = Bytes(good);
  // Guards the cuts below, which take the middle of the file and count back from its end.
  ASSERT_GT(bytes.size(), 1000u);

  struct Case {
    const char* name;
    std::string bytes;
    const char* error;     // empty: the file reads
    const char* cutShort;  // and ends early, saying this,
    size_t frames;         // with this many frames
  };
  std::string flipped = bytes;
  // Exclusive or with one set bit changes the byte whatever it holds, which writing a fixed value
  // would not ensure.
  flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
  std::string otherFormat = bytes;
  // Byte 4 is the format, right behind the four letters KREC.
  otherFormat[4] = 9;
  // Half the file ends inside a record for this very recording. Another seed or length could put
  // the cut between two records, and the message would then be the one about the missing end, as
  // in the case after it.
  const Case cases[] = {
      {"flipped", flipped, "is damaged: a record fails its checksum at byte", "", 0},
      {"cut", bytes.substr(0, bytes.size() / 2), "", "in the middle of a record", 0},
      {"no end", bytes.substr(0, bytes.size() - 25), "", "without the run's end", 240},  // the end is 25 bytes
      {"header cut", bytes.substr(0, 20), "is cut short before its header ends", "", 0},
      {"not a replay", "{\"frames\": 3}", "is not a Korvane replay", "", 0},
      {"other format", otherFormat, "is a replay of format 9; this game reads format 1", "", 0},
      {"empty", "", "is not a Korvane replay", "", 0},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = File("case.krec");
    Write(file, c.bytes);
    ReplayRead read = ReadReplay(file);
    // An empty error text means that the file must read; its message is then looked for in
    // cutShort.
    if (*c.error) {
      EXPECT_FALSE(read.replay) << c.name;
      EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
      EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.name;
    } else {
      ASSERT_TRUE(read.replay) << c.name << ": " << read.error;
      EXPECT_NE(read.replay->cutShort.find(c.cutShort), std::string::npos) << c.name << ": " << read.replay->cutShort;
      // Zero stands for a number not known beforehand: the cut file must merely hold fewer than
      // the 240 recorded frames.
      if (c.frames) EXPECT_EQ(read.replay->frames.size(), c.frames) << c.name;
      else EXPECT_LT(read.replay->frames.size(), 240u) << c.name;
    }
  }
  EXPECT_NE(ReadReplay(File("missing.krec")).error.find("cannot read the replay"), std::string::npos);
}

// A replay starts from the profile the run found, so a player's coins and lives come with it; a
// name that would leave the fresh data directory is refused.
TEST_F(ReplayTest, TheProfileTravelsWithTheReplayAndStaysInsideTheDataDirectory) {
  const std::filesystem::path from = File("player"), to = File("fresh");
  std::filesystem::create_directories(from / "Save");
  std::filesystem::create_directories(to);
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end: two control bytes and seven letters make 9.
  Write(from / "Save" / "PlayerData.slash", std::string("\0\1profile", 9));
  Write(from / "prefs.json", "{\"BestScore\": 12}");
  Write(from / ".lock", "");
  Write(from / "last_run.krec", "an older replay");
  Write(from / "leaderboard_token.json", "{\"players\": {}}");  // the player's secret
  // Everyone's names and scores on this machine, and SQLite's journal beside them.
  Write(from / "leaderboard.db", "SQLite format 3");
  Write(from / "leaderboard.db-journal", "journal");
  // Two folders down, one more than a profile name may have; a/b/c is refused for the same depth
  // below.
  std::filesystem::create_directories(from / "a" / "b");
  Write(from / "a" / "b" / "deep.json", "{}");
  {
    ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(File("p.krec"), Header(1), from, error)) << error;
    // No frame was recorded, but the end record makes this a complete file, unlike the ones that
    // stop before their first frame in a later test.
    recorder.Finish(0);
  }
  ReplayRead read = ReadReplay(File("p.krec"));
  ASSERT_TRUE(read.replay) << read.error;
  // Not the lock, the replay, the token, the local leaderboard, a deep name.
  ASSERT_EQ(read.replay->profile.size(), 2u);
  // The indexes hold the profile to one order, with S (0x53) before p (0x70), although a directory
  // listing by itself promises none.
  EXPECT_EQ(read.replay->profile[0].name, "Save/PlayerData.slash");
  EXPECT_EQ(read.replay->profile[1].name, "prefs.json");
  std::string error;
  // The target has no Save folder yet, so restoring has to create it.
  ASSERT_TRUE(RestoreProfile(*read.replay, to, error)) << error;
  EXPECT_EQ(Bytes(to / "Save" / "PlayerData.slash"), Bytes(from / "Save" / "PlayerData.slash"));
  EXPECT_EQ(Bytes(to / "prefs.json"), "{\"BestScore\": 12}");

  // Some names climb out or start at the root. Others would stay inside but are refused in the
  // same words: hidden or dotted names, a trailing slash, a folder too many, a backslash, a
  // control character.
  for (const char* name : {"../outside", "/etc/passwd", "Save/../../x", "", ".lock", "Save/.hidden", "./prefs.json",
                           "Save/", "a/b/c", "Save\\PlayerData.slash", "Save/x\x01", "prefs.json\n"}) {
    {
      // The writer takes the name as given, so it is the reader that refuses it. The inner scope
      // ends the writer before the file is read.
      ReplayWriter writer;
      ASSERT_TRUE(writer.Open(File("evil.krec"), Header(1), error));
      writer.WriteProfileFile({name, "x"});
      writer.WriteEnd(0, 0);
    }
    ReplayRead evil = ReadReplay(File("evil.krec"));
    EXPECT_FALSE(evil.replay) << name;
    EXPECT_NE(evil.error.find("a profile file named outside the data directory"), std::string::npos) << evil.error;
  }
  {
    ReplayWriter writer;
    ASSERT_TRUE(writer.Open(File("twice.krec"), Header(1), error));
    writer.WriteProfileFile({"prefs.json", "{}"});
    // The second copy differs from the first, so neither could be dropped without choosing between
    // them; the file is refused instead.
    writer.WriteProfileFile({"prefs.json", "{\"BestScore\": 99}"});
    writer.WriteEnd(0, 0);
  }
  EXPECT_NE(ReadReplay(File("twice.krec")).error.find("a profile file given twice"), std::string::npos);
}

// A replay is outside input: its header and its frames are held to the command line's ranges,
// so that no field can make the game spin, allocate gigabytes or meet undefined behaviour.
TEST_F(ReplayTest, FieldsOutsideTheCommandLinesRangesAreRefused) {
  const std::string header = HeaderJson();
  // Edits the text and not a parsed value, so that 1e3 or 2^64 reaches the reader spelled just so.
  // The old value ends at the next comma or, for width as the last key, at the closing brace; this
  // holds because no value in the base header contains either.
  auto with = [&header](const std::string& field, const std::string& value) {
    std::string h = header;
    const size_t at = h.find("\"" + field + "\":");
    const size_t end = h.find_first_of(",}", at);
    return h.replace(at, end - at, "\"" + field + "\":" + value);
  };
  // For a field that the base header lacks: it goes in before the last brace, where with would
  // find nothing to replace.
  auto plus = [&header](const std::string& field, const std::string& value) {
    return header.substr(0, header.rfind('}')) + ",\"" + field + "\":" + value + "}";
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::string header;
    std::string frame;
    const char* error;  // empty: the file reads, with its one frame
  };
  // Limits are tried from both sides: a frame time of 1 reads and 1.5 does not, 64 steps read and
  // 65 do not. The frame rate 2^40 has 32 zero low bits, so narrowing it to 32 bits before the
  // check would give 0, which a window's replay may have. A side of 0xFFFFFFFF must be reported as
  // 4294967295, so it may not pass through a signed type as -1.
  const Case cases[] = {
      {"width 100000", with("width", "100000"), FramePayload(0.1f), "a header without a width from 16 to 16384"},
      {"height 8", with("height", "8"), FramePayload(0.1f), "a header without a height from 16 to 16384"},
      {"width as text", with("width", "\"540\""), FramePayload(0.1f), "a header without a width"},
      {"width 16384", with("width", "16384"), FramePayload(0.1f), ""},
      {"frame rate 2^40", with("frame_rate", "1099511627776"), FramePayload(0.1f), "a frame rate from 1 to 1000"},
      {"frame rate -1", with("frame_rate", "-1"), FramePayload(0.1f), "a frame rate from 1 to 1000"},
      {"frame rate 1000", with("frame_rate", "1000"), FramePayload(0.001f), ""},
      {"a window's frame rate", with("frame_rate", "0"), FramePayload(0.1f), ""},
      {"seed 2^64", with("seed", "18446744073709551616"), FramePayload(0.1f), "a seed from 0 to 18446744073709551615"},
      {"seed -1", with("seed", "-1"), FramePayload(0.1f), "a seed from 0"},
      {"seed 1.5", with("seed", "1.5"), FramePayload(0.1f), "a seed from 0"},
      {"seed 1e3", with("seed", "1e3"), FramePayload(0.1f), "a seed from 0"},
      {"seed 2^64-1", with("seed", "18446744073709551615"), FramePayload(0.1f), ""},
      {"checkpoints every 0 frames", with("checkpoint_frames", "0"), FramePayload(0.1f), "a checkpoint interval"},
      {"an override", with("overrides", "[\"SpawnManager\"]"), FramePayload(0.1f), "an override that is not"},
      {"a version of two lines", with("version", "\"1.0\\nkorvane: fine\""), FramePayload(0.1f), "a version of at most 64"},
      {"a digest of 65 characters", with("data_digest", "\"" + std::string(65, 'a') + "\""), FramePayload(0.1f),
       "a data digest of at most 64"},
      {"a challenge day", plus("challenge", "\"2027-01-02\""), FramePayload(0.1f), ""},
      {"a challenge on 30 February", plus("challenge", "\"2027-02-30\""), FramePayload(0.1f),
       "a header whose challenge is no date YYYY-MM-DD"},
      {"a challenge as a number", plus("challenge", "20270102"), FramePayload(0.1f), "a header whose challenge"},
      {"frame time inf", header, FramePayload(inf), "a frame time of inf s (a frame takes more than 0 and at most 1 s)"},
      {"frame time 1e30", header, FramePayload(1e30f), "a frame time of 1e+30 s"},
      {"frame time 1e9", header, FramePayload(1e9f), "a frame time of 1e+09 s"},
      {"frame time 3.4e38", header, FramePayload(3.4e38f), "a frame time of 3.4e+38 s"},
      {"frame time NaN", header, FramePayload(nan), "a frame time of nan s"},
      {"frame time 0", header, FramePayload(0), "a frame time of 0 s"},
      {"frame time -1", header, FramePayload(-1), "a frame time of -1 s"},
      {"frame time 1.5", header, FramePayload(1.5f), "a frame time of 1.5 s"},
      {"frame time 1", header, FramePayload(1), ""},
      {"a frame 100000 wide", header, SizedFrame(100000, 960), "a frame of 100000x960 pixels (each side from 16 to 16384)"},
      {"a frame of -1 pixels", header, SizedFrame(0xFFFFFFFF, 960), "a frame of 4294967295x960 pixels"},
      {"65 steps", header, FramePayload(0.1f, 65), "a frame of 65 physics steps (at most 64)"},
      {"64 steps", header, FramePayload(0.1f, 64), ""},
      {"a pointer at NaN", header, PointerFrame(nan), "a frame that does not read"},
      {"a pointer at inf", header, PointerFrame(inf), "a frame that does not read"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = File("case.krec");
    Write(file, Crafted(c.header, {{'F', c.frame}}));
    const ReplayRead read = ReadReplay(file);
    if (*c.error) {
      EXPECT_FALSE(read.replay) << c.name;
      EXPECT_NE(read.error.find("is damaged: "), std::string::npos) << c.name << ": " << read.error;
      EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
      // The version of two lines is what puts this to the test: its line break must not get into
      // the message.
      EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.name;
    } else {
      ASSERT_TRUE(read.replay) << c.name << ": " << read.error;
      EXPECT_EQ(read.replay->frames.size(), 1u) << c.name;
    }
  }
}

// Only a regular file of at most the cap is read, and nothing blocks: a FIFO with no writer or
// an endless device is refused at once.
TEST_F(ReplayTest, OnlyARegularFileOfBoundedSizeIsRead) {
  const std::filesystem::path fifo = File("fifo.krec"), big = File("big.krec"), folder = File("folder.krec");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(folder);
  Write(big, Crafted(HeaderJson(), {{'F', FramePayload(0.1f)}}));
  // Grows a readable replay to one byte over the cap, 16777217 bytes, so that its beginning gives
  // no reason to refuse it.
  std::filesystem::resize_file(big, kMaxReplayBytes + 1);
  struct Case {
    std::filesystem::path file;
    const char* error;
  };
  const Case cases[] = {
      {"/dev/zero", "is not a regular file"},
      {fifo, "is not a regular file"},
      {folder, "is not a regular file"},
      {big, "holds more than the 16 MiB a replay may hold"},
  };
  for (const Case& c : cases) {
    const ReplayRead read = ReadReplay(c.file);
    EXPECT_FALSE(read.replay) << c.file;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.file << ": " << read.error;
  }
  // The recorder stops at the cap, so that what it writes is always a file the reader takes.
  ReplayWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Open(File("long.krec"), Header(1), error)) << error;
  // As many steps as a frame may have, so that the file fills in few frames.
  const std::vector<PointerSample> steps(64);
  // A failed write would end this loop as well as a full file does; the check of full() after it
  // tells the two apart.
  for (int i = 0; writer.ok(); ++i) {
    std::vector<PointerSample> moving = steps;
    // No two steps share a position: step 3 of frame 2 is at 2 * 64 + 3 = 131. A step takes a byte
    // or more, so fewer than 2^24 fit under the cap and the floats stay exact.
    for (size_t k = 0; k < moving.size(); ++k) moving[k].position.x = static_cast<float>(i * 64 + static_cast<int>(k));
    writer.WriteFrame(1 / 60.0f, 540, 960, {}, moving);
  }
  EXPECT_TRUE(writer.full());
  // Asking for the end on a full file must not push it past the cap. The end is left out, and the
  // file then reads like that of a killed run.
  writer.WriteEnd(0, 0);
  EXPECT_LE(std::filesystem::file_size(File("long.krec")), kMaxReplayBytes);
  const ReplayRead read = ReadReplay(File("long.krec"));
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_NE(read.replay->cutShort.find("without the run's end"), std::string::npos) << read.replay->cutShort;
}

// A profile cut in the middle, or a file that ends before its first frame, would start a run
// from half a profile: damaged, not a run of no frames.
TEST_F(ReplayTest, AFileCutBeforeItsFirstFrameIsDamaged) {
  // Put together by hand because Crafted would add an end record, and with it the file would no
  // longer stop short.
  std::string file = std::string("KREC") + static_cast<char>(kReplayFormat);
  AppendReplayRecord(file, 'H', HeaderJson());
  // The number is the length of the name, which tells where the name stops and the contents begin:
  // 10 for prefs.json, 21 for Save/PlayerData.slash.
  AppendReplayRecord(file, 'P', U32(10) + "prefs.json" + "{\"BestScore\": 12}");
  std::string secondProfile;
  AppendReplayRecord(secondProfile, 'P', U32(21) + "Save/PlayerData.slash" + std::string(300, 'x'));
  // The first file breaks off inside its second profile record, the second ends cleanly after one
  // profile file; neither has a frame, and both get the same answer.
  for (const std::string& bytes : {file + secondProfile.substr(0, 100), file}) {
    Write(File("cut.krec"), bytes);
    const ReplayRead read = ReadReplay(File("cut.krec"));
    EXPECT_FALSE(read.replay);
    EXPECT_NE(read.error.find("is damaged: the file stops before its first frame"), std::string::npos) << read.error;
  }
}

TEST_F(ReplayTest, AnotherVersionOrOtherDataIsToldApart) {
  const ReplayHeader h = Header(1);
  EXPECT_EQ(ReplaySourceMismatch(h, "test", h.dataDigest), "");
  // Version and data are varied one at a time, so that each message is tied to its own cause.
  EXPECT_EQ(ReplaySourceMismatch(h, "0.2.0", h.dataDigest), "the replay was recorded by Korvane test, this is 0.2.0");
  EXPECT_NE(ReplaySourceMismatch(h, "test", std::string(64, '0')).find("recorded with other data"), std::string::npos);
}

// The digest covers every file's name and bytes: an edit, a rename and a new file each change it.
TEST_F(ReplayTest, TheDataDigestChangesWithAnyFile) {
  const std::filesystem::path data = File("data");
  std::filesystem::create_directories(data / "sub");
  Write(data / "a.json", "{\"A\": {\"x\": 1}}");
  Write(data / "sub" / "b.json", "{}");
  const std::string digest = DataDigest(data);
  // 64 characters is also the longest digest that a replay's header may carry.
  ASSERT_EQ(digest.size(), 64u);
  EXPECT_EQ(DataDigest(data), digest);
  // The edit keeps the file's length, so a digest of names and sizes alone would miss it.
  Write(data / "a.json", "{\"A\": {\"x\": 2}}");
  const std::string edited = DataDigest(data);
  EXPECT_NE(edited, digest);
  std::filesystem::rename(data / "sub" / "b.json", data / "sub" / "c.json");
  const std::string renamed = DataDigest(data);
  EXPECT_NE(renamed, edited);
  // An empty file adds no bytes, so its name alone has to change the digest.
  Write(data / "d.json", "");
  EXPECT_NE(DataDigest(data), renamed);
  // A folder that does not exist gives an empty digest and no exception.
  EXPECT_EQ(DataDigest(File("no such folder")), "");
}

}  // namespace
}  // namespace korvane
