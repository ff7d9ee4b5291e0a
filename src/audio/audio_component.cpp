/*
 * Supplies the random draws, the volume fade and the once-read note of a button's sound that
 * playing a record relies on.
 */
#include "audio/audio_component.h"

#include <utility>

#include "platform/core/random.h"
#include "platform/tween/value_tweens.h"

namespace korvane {

// The comparison is strict: a chance of 50 passes for draws 1 to 49, which is 49 cases in 99.
bool PassesTriggerChance(float chancePercent) {
  return chancePercent > static_cast<float>(Random::RangeInclusive(1, 99));
}

std::shared_ptr<const AudioClip> PickClip(const AudioComponent& record) {
  // Returns before the draw, so an empty list uses up no random number.
  if (record.ClipToPlay.empty()) return nullptr;
  return record.ClipToPlay[static_cast<size_t>(Random::Range(0, static_cast<int>(record.ClipToPlay.size())))];
}

namespace {
bool interfaceSounded = false;
}  // namespace

void NoteInterfaceSound() { interfaceSounded = true; }
// Reading clears the note, so one sound is reported once, however many buttons noted it.
bool TakeInterfaceSound() { return std::exchange(interfaceSounded, false); }

void FadeVolume(AudioSource& source, float to, float seconds, TweenCallback done) {
  if (seconds <= 0) {
    source.SetVolume(to);
    if (done) done();
    return;
  }
  // The tween may outlive the source, so it holds a Ref: once the source is gone, the getter gives
  // 0 and the setter does nothing.
  Ref<AudioSource> target = &source;
  auto get = [target] { return target.Get() ? target.Get()->volume() : 0.0f; };
  auto set = [target](float v) {
    if (AudioSource* s = target.Get()) s->SetVolume(v);
  };
  Tween fade = Tweens::To(get, set, to, seconds).SetTarget(source);
  if (done) fade.OnComplete(std::move(done));
}

}  // namespace korvane
