// A recorded run plays back to the same game, frame by frame; a damaged, cut or foreign file
// says so in one line.
#include "app/replay.h"

#include <gtest/gtest.h>

#include <fstream>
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

ReplayHeader Header(uint64_t seed) { return {"test", DataDigest(DefaultDataDir()), seed, 60, 540, 960, 60, {}}; }

struct Played {
  std::vector<uint64_t> hashes;  // after each frame
  std::optional<Divergence> divergence;
};

struct Game : test::HeadlessGame {
  using HeadlessGame::HeadlessGame;
  StateHash hash;
};

// `korvane --headless --bot --seed S --frames N --record FILE`; a run without Finish is a killed one.
Played Record(const std::filesystem::path& file, uint64_t seed, long long frames, bool finish = true) {
  Game game(seed);
  ReplayRecorder recorder;
  std::string error;
  EXPECT_TRUE(recorder.Start(file, Header(seed), game.data.dir, error)) << error;
  HeadlessRunner runner(game.engine, {60, frames, -1});
  Bot bot;
  Played played;
  runner.SetAfterFrame([&] {
    bot.AfterFrame();
    game.hash.Fold();
    played.hashes.push_back(game.hash.value());
    recorder.EndFrame(game.hash.value());
    return true;
  });
  runner.Run();
  if (finish) recorder.Finish(game.hash.value());
  return played;
}

// `korvane --headless --replay FILE`.
Played Play(Replay replay) {
  Game game(replay.header.seed);
  ReplayPlayer player(std::move(replay));
  Played played;
  while (!player.done()) {
    game.engine.Frame(player.BeginFrame());
    game.hash.Fold();
    played.hashes.push_back(game.hash.value());
    player.EndFrame(game.hash.value());
  }
  played.divergence = player.divergence();
  return played;
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

class ReplayTest : public test::TempDataDirTest {
 protected:
  std::filesystem::path File(const char* name) const { return dir_ / name; }
};

TEST_F(ReplayTest, ABotMinuteReplaysToTheSameHashOnEveryFrameAndOtherInputDiverges) {
  const std::filesystem::path file = File("bot.krec");
  const Played recorded = Record(file, 5, kMinute);
  ReplayRead read = ReadReplay(file);
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_EQ(read.replay->cutShort, "");
  ASSERT_EQ(read.replay->frames.size(), static_cast<size_t>(kMinute));
  EXPECT_EQ(read.replay->endHash, recorded.hashes.back());
  EXPECT_EQ(read.replay->checkpoints.size(), static_cast<size_t>(kMinute / 60));

  const Played replayed = Play(*read.replay);
  EXPECT_FALSE(replayed.divergence) << replayed.divergence->what;
  EXPECT_EQ(replayed.hashes, recorded.hashes);

  // The steps' input drives the replay: the finger 50 pixels further right from one step of a
  // held stretch on (after ten seconds, in a run) moves the head once, for good (an offset in
  // one step alone would be taken back by the next), and the first checkpoint after it says so.
  Replay changed = *read.replay;
  size_t step = 1200;  // two steps a frame
  while (step < changed.steps.size() && !(changed.steps[step].down && changed.steps[step - 1].down)) ++step;
  ASSERT_LT(step, changed.steps.size());
  for (size_t i = step; i < changed.steps.size(); ++i) changed.steps[i].position.x += 50;
  const Played other = Play(changed);
  ASSERT_TRUE(other.divergence);
  EXPECT_NE(other.hashes.back(), recorded.hashes.back());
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
  const Played replayed = Play(*read.replay);
  EXPECT_FALSE(replayed.divergence);
  EXPECT_EQ(replayed.hashes, recorded.hashes);
}

TEST_F(ReplayTest, DamagedAndForeignFilesSayWhatIsWrong) {
  const std::filesystem::path good = File("good.krec");
  Record(good, 5, 240);
  const std::string bytes = Bytes(good);
  ASSERT_GT(bytes.size(), 1000u);

  struct Case {
    const char* name;
    std::string bytes;
    const char* error;     // empty: the file reads
    const char* cutShort;  // and ends early, saying this,
    size_t frames;         // with this many frames
  };
  std::string flipped = bytes;
  flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
  std::string otherFormat = bytes;
  otherFormat[4] = 9;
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
    if (*c.error) {
      EXPECT_FALSE(read.replay) << c.name;
      EXPECT_NE(read.error.find(c.error), std::string::npos) << c.name << ": " << read.error;
      EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.name;
    } else {
      ASSERT_TRUE(read.replay) << c.name << ": " << read.error;
      EXPECT_NE(read.replay->cutShort.find(c.cutShort), std::string::npos) << c.name << ": " << read.replay->cutShort;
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
  Write(from / "Save" / "PlayerData.slash", std::string("\0\1profile", 9));
  Write(from / "prefs.json", "{\"BestScore\": 12}");
  Write(from / ".lock", "");
  Write(from / "last_run.krec", "an older replay");
  {
    ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(File("p.krec"), Header(1), from, error)) << error;
    recorder.Finish(0);
  }
  ReplayRead read = ReadReplay(File("p.krec"));
  ASSERT_TRUE(read.replay) << read.error;
  ASSERT_EQ(read.replay->profile.size(), 2u);  // not the lock, not the replay
  EXPECT_EQ(read.replay->profile[0].name, "Save/PlayerData.slash");
  EXPECT_EQ(read.replay->profile[1].name, "prefs.json");
  std::string error;
  ASSERT_TRUE(RestoreProfile(*read.replay, to, error)) << error;
  EXPECT_EQ(Bytes(to / "Save" / "PlayerData.slash"), Bytes(from / "Save" / "PlayerData.slash"));
  EXPECT_EQ(Bytes(to / "prefs.json"), "{\"BestScore\": 12}");

  for (const char* name : {"../outside", "/etc/passwd", "Save/../../x", ""}) {
    {
      ReplayWriter writer;
      ASSERT_TRUE(writer.Open(File("evil.krec"), Header(1), error));
      writer.WriteProfileFile({name, "x"});
      writer.WriteEnd(0, 0);
    }
    ReplayRead evil = ReadReplay(File("evil.krec"));
    EXPECT_FALSE(evil.replay) << name;
    EXPECT_NE(evil.error.find("a profile file named outside the data directory"), std::string::npos) << evil.error;
  }
}

TEST_F(ReplayTest, AnotherVersionOrOtherDataIsToldApart) {
  const ReplayHeader h = Header(1);
  EXPECT_EQ(ReplaySourceMismatch(h, "test", h.dataDigest), "");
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
  ASSERT_EQ(digest.size(), 64u);
  EXPECT_EQ(DataDigest(data), digest);
  Write(data / "a.json", "{\"A\": {\"x\": 2}}");
  const std::string edited = DataDigest(data);
  EXPECT_NE(edited, digest);
  std::filesystem::rename(data / "sub" / "b.json", data / "sub" / "c.json");
  const std::string renamed = DataDigest(data);
  EXPECT_NE(renamed, edited);
  Write(data / "d.json", "");
  EXPECT_NE(DataDigest(data), renamed);
  EXPECT_EQ(DataDigest(File("no such folder")), "");
}

}  // namespace
}  // namespace korvane
