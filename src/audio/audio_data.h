#pragma once
// data/audio.json: the clips the game makes for itself (written notes rendered with the
// synthesizer at start-up), the note manager's scale and patch, and the audio events.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_component.h"
#include "foundation/tuning_file.h"
#include "platform/audio/note_renderer.h"

namespace korvane {

class AudioManager;
class MusicScore;
class Synthesizer;

class AudioClips {
 public:
  // Renders every clip of the record's "clips" list (silent ones, of the same lengths, when
  // no output is open). Throws TuningError for a malformed clip, or clips longer than 300 s
  // together.
  static AudioClips Render(TuningRecord& record);
  // Null for a name no clip has.
  std::shared_ptr<const AudioClip> Find(std::string_view name) const;

 private:
  std::vector<std::shared_ptr<const AudioClip>> clips_;
};

// One track of a clip, as written, appended to `out`: a note number 0..127 starts a note
// (ending the one before), "-" holds it a step longer, "." is a step of silence. False, with
// the reason, for anything else.
bool ParseTrack(std::string_view notes, const WrittenNote& style, float stepSeconds, std::vector<WrittenNote>& out,
                std::string& error);

// An event of the controller, with the names of its UI objects, resolved by the scene.
struct AudioEventData {
  std::shared_ptr<AudioComponent> record;
  std::vector<std::string> targetNames;
};
// The record's "AudioFiles" list. Throws TuningError for an unknown clip or layer, a field out
// of range, or UI objects for an event kind that has no listener.
std::vector<AudioEventData> ReadAudioEvents(TuningRecord& record, const AudioClips& clips);

// The music's score, its gain and fade-in, for the music component. Throws TuningError for a
// malformed track, an unknown section or a playlist that is missing.
void ReadMusic(TuningRecord& record, MusicScore& music);

// The output's gains and limiter ceiling, applied at once.
void ReadMastering(TuningRecord& record);

// The scale, the octave-0 note and the synthesizer's patch.
void ReadNoteTuning(TuningRecord& record, AudioManager& manager, Synthesizer& synthesizer);

}  // namespace korvane
