/*
 * Checks how the text in audio.json becomes sound, from the parsing of a single track to the
 * samples heard. Small JSON snippets go through TuningFile, whose records are handed to the clip
 * renderer, the event reader or the music reader. Malformed input has to fail with a message that
 * names the place or the value. The game's own score is loaded from the data directory and held to
 * musical rules, and the last test plays rendered clips and measures what comes out.
 */
#include "audio/audio_data.h"

#include <filesystem>
#include <set>

#include "audio/audio_fixture.h"
#include "audio/music_score.h"

namespace korvane::test {
namespace {

struct TrackCase {
  const char* notes;
  // One pair for each note expected, in the order written; rests leave no entry.
  std::vector<std::pair<float, float>> startAndLength;  // seconds, at a step of 0.5 s
  const char* error;  // "" for none
};

class TrackTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackTest, NotesHoldsAndRests) {
  std::vector<WrittenNote> out;
  std::string error;
  const bool ok = ParseTrack(GetParam().notes, WrittenNote{0, 12, 0, 0.5f, 0}, 0.5f, out, error);
  EXPECT_EQ(ok, std::string(GetParam().error).empty());
  // An empty expected error is found in any string, so for the good tracks it is the check of `ok`
  // that counts.
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  std::vector<std::pair<float, float>> got;
  for (const WrittenNote& n : out) got.emplace_back(n.atSeconds, n.lengthSeconds);
  if (ok) {
    EXPECT_EQ(got, GetParam().startAndLength);
  }
}

// With steps of 0.5 s, "60 - . 62" reads as follows: 60 starts at 0 and the hold stretches it to 1
// s, the third step rests, and 62 starts at 1.5 s. Errors count steps from 1, and a rest ends the
// note before it, so the '-' in "60 . -" has nothing to hold.
INSTANTIATE_TEST_SUITE_P(Tracks, TrackTest,
                         ::testing::Values(TrackCase{"60 - . 62", {{0, 1}, {1.5f, 0.5f}}, ""},
                                           TrackCase{"  60  64 -  ", {{0, 0.5f}, {0.5f, 1}}, ""},
                                           TrackCase{"", {}, ""},
                                           TrackCase{"- 60", {}, "'-' at step 1 holds no note"},
                                           TrackCase{"60 . -", {}, "'-' at step 3 holds no note"},
                                           TrackCase{"60 128", {}, "'128' at step 2 is not a note"},
                                           TrackCase{"60 6x", {}, "'6x' at step 2 is not a note"}));

struct EventCase {
  const char* json;
  const char* error;
};

class AudioEventsTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(AudioEventsTest, AMalformedEventNamesItsFieldAndValue) {
  // Each case's event is set into an otherwise good file whose only clip is "tap", which is why
  // "boom" cannot be found.
  const std::string text = std::string(R"({"Clips": {"clips": [{"name": "tap", "seconds": 0.2}]},
                                           "KorvaneAudioController": {"AudioFiles": [)") + GetParam().json + "]}}";
  TuningFile file = TuningFile::Parse(text, "audio.json");
  try {
    AudioClips clips = AudioClips::Render(file.Record("Clips"));
    ReadAudioEvents(file.Record("KorvaneAudioController"), clips);
    // Finish stands inside the try as well, so a complaint it raises is checked like one from the
    // event reader.
    file.Finish();
    FAIL() << "accepted";
  } catch (const TuningError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Events, AudioEventsTest,
    ::testing::Values(EventCase{R"({"ClipToPlay": ["boom"]})", "ClipToPlay"},
                      EventCase{R"({"AudioLayer": "Voice"})", "\"Sound\" or \"Music\""},
                      EventCase{R"({"Event": 12, "ClipToPlay": ["tap"], "TargetObjects": ["Play"]})", "12"},
                      EventCase{R"({"Event": 17})", "Event"},
                      EventCase{R"({"Volume": 2})", "Volume"},
                      EventCase{R"({"Loudness": 1})", "Loudness"}));

TEST(AudioClipsTest, ClipsWithoutAnOutputKeepTheirLengthsAndNamesAreUnique) {
  TuningFile file = TuningFile::Parse(
      R"({"Clips": {"clips": [{"name": "a", "seconds": 0.5, "tracks": [{"program": 0, "step": 0.1, "notes": "60"}]}]}})",
      "audio.json");
  AudioClips clips = AudioClips::Render(file.Record("Clips"));
  ASSERT_NE(clips.Find("a"), nullptr);
  // The length is the clip's "seconds", not the 0.1 s that its single note takes up.
  EXPECT_FLOAT_EQ(clips.Find("a")->lengthSeconds(), 0.5f);
  EXPECT_EQ(clips.Find("b"), nullptr);
  TuningFile twice = TuningFile::Parse(R"({"Clips": {"clips": [{"name": "a", "seconds": 1}, {"name": "a", "seconds": 1}]}})",
                                       "audio.json");
  EXPECT_THROW(AudioClips::Render(twice.Record("Clips")), TuningError);
  std::string many = R"({"Clips": {"clips": [)";
  // Six clips of 60 s make 360 s. The error has to name clips[5], the sixth, so the limit is on
  // the total: the first five, 300 s together, still pass.
  for (int i = 0; i < 6; ++i) many += std::string(i ? "," : "") + R"({"name": "c)" + std::to_string(i) + R"(", "seconds": 60})";
  TuningFile tooLong = TuningFile::Parse(many + "]}}", "audio.json");
  try {
    AudioClips::Render(tooLong.Record("Clips"));
    ADD_FAILURE() << "six minutes of clips accepted";
  } catch (const TuningError& e) {
    EXPECT_NE(std::string(e.what()).find("clips[5].seconds"), std::string::npos) << e.what();
  }
}

TEST(MusicTest, TheGamesScorePlaysAMinuteBeforeRepeatingEachSectionOpensOnItsFirstStepAllInTheScale) {
  TuningFile file = TuningFile::Load(std::filesystem::path(KORVANE_DATA_DIR) / "audio.json");
  MusicScore music;
  ReadMusic(file.Record("Music"), music);
  ASSERT_NE(music.score, nullptr);
  const SynthStream::Score& score = *music.score;
  ASSERT_EQ(score.playlists.size(), 3u);
  for (int list : {MusicScore::kMenu, MusicScore::kPlay}) {
    int64_t frames = 0;
    // Adds up one pass through the playlist; a minute is 60 times the sample rate in frames.
    for (int section : score.playlists[static_cast<size_t>(list)].sections) frames += score.sections[static_cast<size_t>(section)].frames;
    EXPECT_GE(frames, 60 * Audio::kSampleRate) << list;
  }
  for (const SynthStream::ScoreSection& section : score.sections) {
    ASSERT_FALSE(section.notes.empty());
    EXPECT_EQ(section.notes.front().at, 0);  // it opens at once, on its first step
    EXPECT_EQ(section.frames % section.barFrames, 0);
    for (const SynthStream::ScoreNote& n : section.notes) {
      // Notes of program 128 are left out of the scale check.
      if (n.program == 128) continue;
      // The remainder by 12 drops the octave and leaves the step above C, so the set is C, D, E, G
      // and A. Note 64 gives 4 and passes; 65 would give 5 and fail.
      EXPECT_TRUE(std::set<int>({0, 2, 4, 7, 9}).contains(n.note % 12)) << int{n.note};
    }
  }
  // The track fills three steps where a bar has eight.
  TuningFile bad = TuningFile::Parse(R"({"Music": {"step": 0.3, "barSteps": 8, "sections": [{"name": "a", "tracks": [{"program": 0, "notes": "60 - -"}]}]}})",
                                     "audio.json");
  EXPECT_THROW(ReadMusic(bad.Record("Music"), music), TuningError);  // not whole bars
}

class RenderedClipTest : public GameAudioTest {};

TEST_F(RenderedClipTest, AWrittenNoteIsRenderedAtItsPitchAndALoopJoinsItself) {
  TuningFile file = TuningFile::Parse(R"({"Clips": {"clips": [
      {"name": "c", "seconds": 1, "tracks": [{"program": 12, "step": 0.2, "notes": "72 -"}]},
      {"name": "loop", "seconds": 1, "loop": true, "tracks": [{"program": 12, "step": 0.2, "notes": ". . . . 60"}]}]}})",
                                      "audio.json");
  AudioClips clips = AudioClips::Render(file.Record("Clips"));
  auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
  source->clip = clips.Find("c");
  source->Play();
  const std::vector<float> heard = Listen(1.0);
  const size_t start = FirstSound(heard);
  EXPECT_LT(Seconds(start), 0.02);
  // The pitch is measured from 480 samples after the first sound, which keeps the onset out of the
  // window.
  EXPECT_EQ(StrongestNote(std::span<const float>(heard).subspan(start + 480, 8192), Audio::kSampleRate), 72);
  // The loop's last note rings on past its end, into the clip's start.
  source->clip = clips.Find("loop");
  source->Play();
  const std::vector<float> loop = Listen(0.1);
  // The clip opens with four rests of 0.2 s and its note fills the last step, from 0.8 s to the
  // end at 1 s. Sound this early can only be the note's tail carried round to the start.
  EXPECT_GT(Rms(std::span<const float>(loop).first(2400)), 1e-3);
}

}  // namespace
}  // namespace korvane::test
