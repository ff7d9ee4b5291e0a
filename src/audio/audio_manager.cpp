/*
 * Turns game events into notes on a synthesizer. The first manager to awake registers itself, sets
 * the mix and subscribes to the events; its handlers choose pitches and send them to separate
 * buses for hits, breaks and accents. The sound switch is asked when a sound is triggered, after
 * any random draw. OnDestroy undoes the subscriptions and frees the place for another manager.
 */
#include "audio/audio_manager.h"

#include <algorithm>

#include "audio/audio_layers.h"
#include "platform/core/game_object.h"
#include "platform/audio/synth_stream.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/tween/sequence.h"
#include "session/game_events.h"
#include "session/main_loop.h"

namespace korvane {
namespace {

Ref<AudioManager> registered;

}  // namespace

AudioManager* AudioManager::Instance() { return registered.Get(); }

// Without a profile, or without the switch in it, the sound counts as on.
bool AudioManager::AudioOn() { return AudioLayerSwitch(EAudioLayer::Sound).value_or(true); }

void AudioManager::Awake() {
  // A second manager stays unregistered and says nothing: the first one plays.
  if (registered.IsMissing()) registered = this;
  synthesizer_ = gameObject()->GetComponent<Synthesizer>();
  if (registered.Get() != this) return;
  ApplyMix();
  Ref<AudioManager> self = this;
  // Wraps a call so that the handler holds a Ref instead of `this`: an event that comes after the
  // manager has gone does nothing.
  auto with = [self](auto call) {
    return [self, call](auto... args) {
      if (AudioManager* m = self.Get()) call(*m, args...);
    };
  };
  onHit_ = GameEvents::OnBlockHit.Add(with([](AudioManager& m, int32_t, Vector3) { m.playBlockHitSound(0); }));
  onBreak_ = GameEvents::OnBlockBroken.Add(with([](AudioManager& m, int32_t, Vector3) { m.playBlockKillSound(0); }));
  onPickup_ = GameEvents::OnBallPickupCollected.Add(with([](AudioManager& m, int32_t) { m.playCollectItem(); }));
  onStar_ = GameEvents::OnStarCollected.Add(with([](AudioManager& m) { m.playCollectStar(); }));
  onCountStep_ = GameEvents::OnScoreCountStep.Add(with([](AudioManager& m, int32_t i) { m.playScoreNote(i); }));
  onCounted_ = GameEvents::OnScoreCounted.Add(with([](AudioManager& m) { m.playCollectStar(); }));
  onShop_ = GameEvents::OnShopSound.Add(with([](AudioManager& m, ShopSound sound) {
    if (sound == ShopSound::Tap) m.playBlockHitSound(0);
    else if (sound == ShopSound::Unlock) m.playBlockKillSound(0);
    else m.playCollectStar();
  }));
}

void AudioManager::OnDestroy() {
  // An unregistered manager has subscribed to nothing and must not clear the registration of the
  // one that plays.
  if (registered.Get() != this) return;
  GameEvents::OnBlockHit.Remove(onHit_);
  GameEvents::OnBlockBroken.Remove(onBreak_);
  GameEvents::OnBallPickupCollected.Remove(onPickup_);
  GameEvents::OnStarCollected.Remove(onStar_);
  GameEvents::OnScoreCountStep.Remove(onCountStep_);
  GameEvents::OnScoreCounted.Remove(onCounted_);
  GameEvents::OnShopSound.Remove(onShop_);
  registered.Reset();
}

// Copies the fields to the buses, so a gain or `hitsYield` changed later has no effect until this
// is called again.
void AudioManager::ApplyMix() const {
  SynthStream::SetBus(kHitBus, {hitGainDb, hitsYield, false});
  SynthStream::SetBus(kBreakBus, {breakGainDb, false, true});
  SynthStream::SetBus(kAccentBus, {accentGainDb, false, false});
}

// With minNote 48 and the scale 0, 2, 4, 7, 9, octave 1 and degree 3 give 48 + 12 + 7 = 67. A
// degree past the end is held to the last one, so degree 6 gives 69.
int32_t AudioManager::getNote(int32_t playOctave, int32_t scaleNote) const {
  if (scale.empty()) return minNote + 12 * playOctave;
  const auto last = static_cast<int32_t>(scale.size()) - 1;
  return minNote + 12 * playOctave + scale[static_cast<size_t>(std::clamp(scaleNote, 0, last))];
}

int32_t AudioManager::randomNote(int32_t playOctave) const {
  // The upper bound is exclusive: the last degree is never drawn.
  return getNote(playOctave, Random::Range(0, static_cast<int>(scale.size()) - 1));
}

// The notes are drawn whether they sound or not, so that the sound switch never changes what
// the rest of a seeded run draws.
Synthesizer* AudioManager::Audible() const { return AudioOn() ? synthesizer_.Get() : nullptr; }

void AudioManager::Note(int32_t note, float velocity, float lengthSeconds, int bus) const {
  if (Synthesizer* synth = Audible()) synth->NoteOn(note, velocity, lengthSeconds, bus);
}

// Keeps a set of 128 bits, one for each pitch: note 70 is bit 6 of word 1. A pitch outside 0 to
// 127 has no bit and so always counts as first, as does every hit when merging is off.
bool AudioManager::FirstHitOfFrame(int32_t note) {
  if (!mergeHitsOfAFrame || note < 0 || note > 127) return true;
  // The set is cleared by the first hit of a new frame, so nothing has to run on frames without
  // hits.
  if (hitFrame_ != Time::frameCount()) {
    hitFrame_ = Time::frameCount();
    hitPitches_[0] = hitPitches_[1] = 0;
  }
  uint64_t& word = hitPitches_[note / 64];
  const uint64_t bit = uint64_t{1} << (note % 64);
  const bool first = !(word & bit);
  word |= bit;
  return first;
}

void AudioManager::playBlockHitSound(float) {
  // Drawn before the merge test, so a hit that stays silent uses up its random number all the
  // same.
  const int32_t note = randomNote(MainLoop::IsInvincible() ? 3 : 2);
  // One stroke sounds for the frame's hits of a pitch: fifty at once are one volley, not a roar.
  if (FirstHitOfFrame(note)) Note(note, 0.5f, 0.1f, kHitBus);
}

void AudioManager::playBlockKillSound(float) { Note(randomNote(Random::RangeInclusive(3, 5)), 0.6f, 0.5f, kBreakBus); }

// Climbs by semitones and ignores the scale: with minNote 24, step 5 plays note 53.
void AudioManager::playScoreNote(int32_t i) { Note(i + 2 * minNote, 0.2f, 0.05f, kAccentBus); }

void AudioManager::playCollectItem() { Note(randomNote(1), 1.0f, 1.5f, kAccentBus); }

// Draws nothing at random, so returning early with the sound off does not shift a seeded run.
void AudioManager::playCollectStar() {
  Synthesizer* synth = Audible();
  if (!synth) return;
  // Decided now: the arpeggio plays to its end even if the sound is switched off meanwhile.
  Ref<Synthesizer> target = synth;
  Sequence arpeggio = Tweens::Sequence();
  // getNote clamps the degree, so a scale of five degrees plays its last one three times, for 4, 5
  // and 6.
  for (int32_t s = 2; s <= 6; ++s) {
    const int32_t note = getNote(1, s);
    // Grows louder along the way, from about 0.51 at the first note to about 0.74 at the last.
    const float velocity = static_cast<float>(s) * 0.4f / 7.0f + 0.4f;
    arpeggio.AppendCallback([target, note, velocity] {
      if (Synthesizer* t = target.Get()) t->NoteOn(note, velocity, 0.14f, kAccentBus);
    });
    // As long as each note, so the five follow without a gap and take 0.7 s together.
    arpeggio.AppendInterval(0.14f);
  }
}

// The note is drawn before the switch is asked, which keeps the random sequence the same either
// way. The switch must already be on for this to be heard.
void AudioManager::playSetSoundOn() {
  const int32_t note = randomNote(4);
  if (!Audible()) return;
  playCollectStar();
  Note(note, 1.0f, 1.5f, kAccentBus);
}

}  // namespace korvane
