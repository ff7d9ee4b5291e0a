#pragma once
// Hits, breaks and pickups as notes: each event picks notes from one scale, so that any run
// of events sounds melodic, and hands them to the synthesizer on the same scene object.
#include <cstdint>
#include <vector>

#include "platform/audio/synthesizer.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace korvane {

class AudioManager : public Component {
  KORVANE_COMPONENT(AudioManager)

 public:
  // Semitone offsets of the scale's degrees in one octave (major pentatonic), and the note
  // number of octave 0, degree 0.
  std::vector<int32_t> scale{0, 2, 4, 7, 9};
  int32_t minNote = 24;

  // The mix of the notes: hits are the bed, breaks, pickups, the star and the count-up stand
  // on it. Gains in dB on the synthesizer's buses (the velocities stay as they are).
  float hitGainDb = 0;
  float breakGainDb = 0;
  float accentGainDb = 0;  // pickups, the star arpeggio, the count-up and the sound switch
  // A volley strikes dozens of hits in one frame: those of one pitch sound as one note.
  bool mergeHitsOfAFrame = true;
  // Hits give their voices up to the other notes, which are then never stolen.
  bool hitsYield = true;
  // The synthesizer's buses.
  static constexpr int kHitBus = 0, kBreakBus = 1, kAccentBus = 2;
  // Applies the gains and the yielding to the synthesizer's buses (also done when it wakes).
  void ApplyMix() const;

  // The registered manager, or none (also once it is gone).
  static AudioManager* Instance();
  // The player's sound switch (the profile's Sound layer); on without a profile.
  static bool AudioOn();

  // A note of the octave, any degree of the scale but its last.
  int32_t randomNote(int32_t playOctave) const;
  // The note of the octave and degree; degrees above the scale take its last.
  int32_t getNote(int32_t playOctave, int32_t scaleNote) const;

  void playBlockHitSound(float percent);
  void playBlockKillSound(float percent);
  // One step of the game-over count-up.
  void playScoreNote(int32_t i);
  void playCollectItem();
  // A rising arpeggio of five notes, 0.14 s apart.
  void playCollectStar();
  // The sound switch was changed: heard only when it is now on.
  void playSetSoundOn();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The synthesizer when sound may play now, else none.
  Synthesizer* Audible() const;
  void Note(int32_t note, float velocity, float lengthSeconds, int bus) const;
  // False for a hit of a pitch already struck in this frame.
  bool FirstHitOfFrame(int32_t note);

  Ref<Synthesizer> synthesizer_;
  int hitFrame_ = -1;
  uint64_t hitPitches_[2] = {};  // pitches struck by hits this frame, one bit per note number
  int32_t onHit_ = 0, onBreak_ = 0, onPickup_ = 0, onStar_ = 0, onCountStep_ = 0, onCounted_ = 0, onShop_ = 0;
};

}  // namespace korvane
