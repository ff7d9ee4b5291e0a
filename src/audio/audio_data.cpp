/*
 * Turns the audio tuning records into clips, audio events, a music score and mixer and note
 * settings. Clips come first, because the events look up their clips by name among them. Clips and
 * music share ParseTrack, so both are written in the same notation. Bad data ends in Fail on the
 * record that holds it; Fail throws, and the code after each check counts on not being reached
 * with a bad value.
 */
#include "audio/audio_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "audio/audio_base.h"
#include "audio/audio_manager.h"
#include "audio/music_score.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/clip_cache.h"
#include "platform/audio/synthesizer.h"

namespace korvane {

// `step` counts tokens, not characters. With steps of 0.25 s, "60 - . 62" gives note 60 at 0 s
// lasting 0.5 s, and note 62 at 0.75 s lasting 0.25 s. Notes are appended, so several tracks can
// gather in one list; on failure, those read before the bad token stay in `out`.
bool ParseTrack(std::string_view notes, const WrittenNote& style, float stepSeconds, std::vector<WrittenNote>& out,
                std::string& error) {
  // Points at the last note in `out`, whose storage can move when it grows, so it is set again
  // after each push. It starts null, so a track cannot begin by holding the last note of the track
  // before.
  WrittenNote* held = nullptr;
  size_t step = 0;
  for (size_t at = 0; at < notes.size();) {
    if (notes[at] == ' ') {
      ++at;
      continue;
    }
    // The last token has no space after it: find gives npos, and the minimum turns that into the
    // end of the text.
    const size_t end = std::min(notes.find(' ', at), notes.size());
    const std::string_view token = notes.substr(at, end - at);
    at = end;
    if (token == "-") {
      // Also refuses a hold after a rest, since "." has let go of the note.
      if (!held) {
        error = "'-' at step " + std::to_string(step + 1) + " holds no note";
        return false;
      }
      held->lengthSeconds += stepSeconds;
    } else if (token == ".") {
      held = nullptr;
    } else {
      int note = -1;
      auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), note);
      // from_chars stops at the first character that is no digit, so the test of `ptr` is what
      // refuses "60x".
      if (ec != std::errc() || ptr != token.data() + token.size() || note < 0 || note > 127) {
        error = "'" + std::string(token) + "' at step " + std::to_string(step + 1) +
                " is not a note 0..127, '-' or '.'";
        return false;
      }
      WrittenNote n = style;
      // Multiplied out from the step count rather than summed, so rounding errors do not build up
      // along a track.
      n.atSeconds = static_cast<float>(step) * stepSeconds;
      n.note = note;
      n.lengthSeconds = stepSeconds;
      out.push_back(n);
      held = &out.back();
    }
    ++step;
  }
  return true;
}

// Reads and checks all the clips, then renders them in one batch. `clips_` and `written` grow
// together, so one index means the same clip in both.
AudioClips AudioClips::Render(TuningRecord& record) {
  AudioClips clips;
  // Every clip is held in memory: 300 s is about 58 MB.
  constexpr float kMaxTotalSeconds = 300;
  float totalSeconds = 0;
  std::vector<WrittenClip> written;
  for (TuningRecord* clip : record.List("clips")) {
    std::string name;
    float seconds = 1;
    bool loop = false;
    clip->Require("name", name).Require("seconds", seconds, Range{0.01f, 60.0f}).Read("loop", loop);
    // Silent clips are pushed as the loop runs, so this lookup sees the names of all earlier clips
    // and catches a duplicate.
    if (clips.Find(name)) clip->Fail("name", name, "a name no other clip has");
    // Shared by the clip's tracks: each starts again at 0 s, so they sound together.
    std::vector<WrittenNote> notes;
    for (TuningRecord* track : clip->List("tracks")) {
      WrittenNote style{0, 0, 0, 0.5f, 0};
      float step = 0.25f;
      std::string text;
      track->Require("program", style.program, Range{0, 128})
          .Read("velocity", style.velocity, Range{0.0f, 1.0f})
          .Require("step", step, Range{0.01f, 10.0f})
          .Require("notes", text);
      std::string error;
      if (!ParseTrack(text, style, step, notes, error)) track->Fail("notes", text, error);
    }
    totalSeconds += seconds;
    // Tested after adding, so the failure names the clip that crosses the limit: after 290 s, a
    // clip of 10 s passes and one of 11 s fails.
    if (totalSeconds > kMaxTotalSeconds)
      clip->Fail("seconds", seconds, "at most " + std::to_string(static_cast<int>(kMaxTotalSeconds)) +
                                         " seconds for all the clips together");
    clips.clips_.push_back(AudioClip::Silent(name, seconds));
    written.push_back({std::move(name), std::move(notes), seconds, loop});
  }
  // The silent clips go out as they are, so names and lengths are the same with or without an
  // output.
  if (!Audio::IsOpen()) return clips;
  std::vector<std::vector<float>> samples = RenderClips(written);
  for (size_t i = 0; i < written.size(); ++i)
    clips.clips_[i] = AudioClip::FromSamples(written[i].name, samples[i], Audio::kSampleRate);
  return clips;
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) const {
  for (const auto& clip : clips_)
    if (clip->name() == name) return clip;
  return nullptr;
}

// Fills one record per entry. The UI objects stay as names in `targetNames`, since no scene is at
// hand to resolve them.
std::vector<AudioEventData> ReadAudioEvents(TuningRecord& record, const AudioClips& clips) {
  std::vector<AudioEventData> events;
  for (TuningRecord* e : record.List("AudioFiles")) {
    AudioEventData data{std::make_shared<AudioComponent>(), {}};
    AudioComponent& c = *data.record;
    std::string layer = "Sound";
    std::vector<std::string> clipNames;
    // Read as a number, so that its range is checked before the cast to the enum.
    int32_t kind = static_cast<int32_t>(c.Event);
    e->Read("NeedSource", c.NeedSource)
        .Read("PlayOnAwake", c.PlayOnAwake)
        .Read("DoLoop", c.DoLoop)
        .Read("WaitForPrevSoundToFinish", c.WaitForPrevSoundToFinish)
        .Read("AudioTriggerTag", c.AudioTriggerTag)
        .Read("AudioLayer", layer)
        .Read("ClipToPlay", clipNames)
        .Read("AudioTriggerChance", c.AudioTriggerChance, Range{-1000.0f, 1000.0f})
        .Read("Event", kind, Range{0, kUIEventTypeCount - 1})
        .Read("Volume", c.Volume, Range{0.0f, 1.0f})
        .Read("AudioFadeInDelay", c.AudioFadeInDelay, Range{0.0f, 60.0f})
        .Read("AudioFadeOutDelay", c.AudioFadeOutDelay, Range{0.0f, 60.0f})
        .Read("AudioStartTime", c.AudioStartTime, Range{0.0f, 600.0f})
        .Read("TargetObjects", data.targetNames)
        .Read("PlaysThroughLoads", c.PlaysThroughLoads);
    if (layer == "Sound") c.AudioLayer = EAudioLayer::Sound;
    else if (layer == "Music") c.AudioLayer = EAudioLayer::Music;
    else e->Fail("AudioLayer", layer, "\"Sound\" or \"Music\"");
    // A name listed twice is added twice and weighs double in PickClip: with "a", "a", "b", the
    // first clip is drawn two times in three.
    for (const std::string& name : clipNames) {
      std::shared_ptr<const AudioClip> clip = clips.Find(name);
      if (!clip) e->Fail("ClipToPlay", name, "the name of a clip in \"Clips\"");
      c.ClipToPlay.push_back(clip);
    }
    c.Event = static_cast<UIEventType>(kind);
    // Only an untagged event with UI objects needs a listener; a tagged one may carry any kind in
    // range.
    if (c.AudioTriggerTag.empty() && !data.targetNames.empty() && !ListenerTypeFor(c.Event))
      e->Fail("Event", kind, "a UI event kind with a listener (12, the start of a possible drag, has none)");
    events.push_back(std::move(data));
  }
  return events;
}

// The score is built aside and handed over in the last line, so a failure on the way leaves the
// music's earlier score in place. The gain and the fade-in go straight into `music`.
void ReadMusic(TuningRecord& record, MusicScore& music) {
  auto score = std::make_shared<SynthStream::Score>();
  score->bus = MusicScore::kBus;
  float step = 0.3f;
  int barSteps = 8;
  record.Read("gainDb", music.gainDb, Range{-60.0f, 0.0f})
      .Read("fadeInSeconds", music.fadeInSeconds, Range{0.0f, 30.0f})
      .Require("step", step, Range{0.05f, 2.0f})
      .Require("barSteps", barSteps, Range{1, 64});
  // Rounds to the nearest sample frame, where a bare cast would cut every time short.
  auto frames = [](float seconds) { return static_cast<int64_t>(std::lround(seconds * Audio::kSampleRate)); };
  std::vector<std::string> names;
  for (TuningRecord* section : record.List("sections")) {
    std::string name;
    section->Require("name", name);
    if (std::find(names.begin(), names.end(), name) != names.end()) section->Fail("name", name, "a name no other section has");
    names.push_back(name);
    SynthStream::ScoreSection out;
    size_t steps = 0;
    std::vector<WrittenNote> notes;
    for (TuningRecord* track : section->List("tracks")) {
      WrittenNote style{0, 0, 0, 0.5f, 0};
      std::string text;
      track->Require("program", style.program, Range{0, 128}).Read("velocity", style.velocity, Range{0.0f, 1.0f}).Require("notes", text);
      std::string error;
      if (!ParseTrack(text, style, step, notes, error)) track->Fail("notes", text, error);
      size_t count = 0;
      // Counts a token wherever a non-space opens the text or follows a space, as ParseTrack steps
      // through it: "60 - ." counts 3. The longest track sets the section's length, and shorter
      // ones are silent for the rest.
      for (size_t at = 0; at < text.size(); ++at) count += text[at] != ' ' && (at == 0 || text[at - 1] == ' ');
      steps = std::max(steps, count);
    }
    // With bars of 8 steps, 16 steps pass and 20 fail, with 4 left over.
    if (steps % static_cast<size_t>(barSteps) != 0)
      section->Fail("tracks", nlohmann::json(steps), "whole bars of " + std::to_string(barSteps) + " steps");
    // Velocity becomes a whole number from 1 to 127: 0.5 gives 63.5, rounded to 64, and 0 is
    // raised to 1.
    for (const WrittenNote& n : notes)
      out.notes.push_back({frames(n.atSeconds), static_cast<int32_t>(frames(n.lengthSeconds)), static_cast<int16_t>(n.program),
                           static_cast<int8_t>(n.note),
                           static_cast<int8_t>(std::clamp(std::lround(n.velocity * 127.0f), 1L, 127L))});
    // The tracks were appended one after another, so their times overlap. The stable sort puts
    // them in time order and keeps track order among notes that start together.
    std::stable_sort(out.notes.begin(), out.notes.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    out.frames = frames(static_cast<float>(steps) * step);
    out.barFrames = frames(static_cast<float>(barSteps) * step);
    score->sections.push_back(std::move(out));
  }
  TuningRecord& lists = record.Sub("playlists");
  for (const char* which : {"menu", "play", "star"}) {  // in the order of MusicScore's playlists
    TuningRecord& list = lists.Sub(which);
    std::vector<std::string> sections;
    SynthStream::Playlist playlist;
    list.Require("sections", sections).Read("loopFrom", playlist.loopFrom, Range{0, 64});
    if (sections.empty()) list.Fail("sections", nlohmann::json::array(), "at least one section");
    // Names become indices into the score's sections, which were pushed in the same order as
    // `names`. A section may appear in several playlists, or more than once in one.
    for (const std::string& name : sections) {
      auto it = std::find(names.begin(), names.end(), name);
      if (it == names.end()) list.Fail("sections", name, "the name of a section");
      playlist.sections.push_back(static_cast<int>(it - names.begin()));
    }
    // Counted from 0: a playlist of three sections accepts 0 to 2. The range above cannot know the
    // list's length.
    if (static_cast<size_t>(playlist.loopFrom) >= sections.size()) list.Fail("loopFrom", playlist.loopFrom, "a place in the playlist");
    score->playlists.push_back(std::move(playlist));
  }
  music.score = std::move(score);
}

// Gathered in a local first, so a value that fails its range leaves the output's settings
// untouched.
void ReadMastering(TuningRecord& record) {
  Audio::Mastering m;
  record.Read("masterGainDb", m.masterDb, Range{-60.0f, 24.0f})
      .Read("notesGainDb", m.notesDb, Range{-60.0f, 24.0f})
      .Read("ceilingDb", m.ceilingDb, Range{-20.0f, 0.0f});
  Audio::SetMastering(m);
}

// The gains and `hitsYield` are only stored in the manager here; they reach the buses when
// ApplyMix next runs.
void ReadNoteTuning(TuningRecord& record, AudioManager& manager, Synthesizer& synthesizer) {
  record.Read("scale", manager.scale, Range{0, 127})
      .Read("minNote", manager.minNote, Range{0, 127})
      .Read("program", synthesizer.program, Range{0, 127})
      .Read("hitGainDb", manager.hitGainDb, Range{-60.0f, 0.0f})
      .Read("breakGainDb", manager.breakGainDb, Range{-60.0f, 0.0f})
      .Read("accentGainDb", manager.accentGainDb, Range{-60.0f, 0.0f})
      .Read("mergeHitsOfAFrame", manager.mergeHitsOfAFrame)
      .Read("hitsYield", manager.hitsYield);
  if (manager.scale.empty()) record.Fail("scale", nlohmann::json::array(), "at least one degree");
}

}  // namespace korvane
