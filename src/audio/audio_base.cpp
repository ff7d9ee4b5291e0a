/*
 * Plays a record's sound through the record's source, and maps UI event kinds to the listener
 * classes. An event arrives in PlayAudio, which sets up the source and leaves the start to
 * FadeInAudio. Listeners that share a record act on the same source, so a stop or a mute through
 * one holds for all of them. Without a record the calls do nothing.
 */
#include "audio/audio_base.h"

#include <array>

#include "platform/core/game_object.h"
#include "platform/tween/value_tweens.h"

namespace korvane {

// A non-null result also means that Audio is set, so the fades read the record without a check of
// their own.
AudioSource* AudioBase::Source() const { return Audio ? Audio->Source.Get() : nullptr; }

void AudioBase::PlayAudio() {
  // The chance is drawn before the active test, so an inactive object still uses up a random
  // number. Swapping the two would shift the later draws of a seeded run.
  if (!Audio || !PassesTriggerChance(Audio->AudioTriggerChance) || !gameObject()->activeInHierarchy()) return;
  AudioSource* source = Source();
  if (!source) return;
  source->clip = PickClip(*Audio);
  source->loop = Audio->DoLoop;
  source->playOnAwake = Audio->PlayOnAwake;
  source->SetVolume(Audio->Volume);
  source->SetTime(Audio->AudioStartTime);
  FadeInAudio();
  NoteInterfaceSound();
}

void AudioBase::FadeInAudio() {
  AudioSource* source = Source();
  if (!source) return;
  // A source that is already playing fades from its present volume, without a restart or a dip to
  // silence.
  if (!source->isPlaying()) {
    source->SetVolume(0);
    source->Play();
  }
  FadeVolume(*source, Audio->Volume, Audio->AudioFadeInDelay);
}

void AudioBase::FadeOutAudio() {
  // The record's Volume is left alone, so a later fade-in still knows its goal.
  if (AudioSource* source = Source()) FadeVolume(*source, 0, Audio->AudioFadeOutDelay);
}

void AudioBase::SetAudioVolume(float Volume0to1) {
  if (!Audio) return;
  // Stored even when there is no source, so that the next play or fade-in uses it.
  Audio->Volume = Volume0to1;
  if (AudioSource* source = Source()) source->SetVolume(Volume0to1);
}

void AudioBase::StopAudio() {
  if (AudioSource* source = Source()) source->Stop();
}
void AudioBase::PauseAudio() {
  if (AudioSource* source = Source()) source->Pause();
}
void AudioBase::ResumeAudio() {
  if (AudioSource* source = Source()) source->UnPause();
}
void AudioBase::MuteAudio(bool isMute) {
  if (AudioSource* source = Source()) source->SetMute(isMute);
}

namespace {

// The lambdas capture nothing, so they convert to the plain function pointers of ListenerType and
// the table can be constexpr.
template <typename T>
constexpr ListenerType Entry() {
  return {[](GameObject& o) -> AudioBase* { return o.AddComponent<T>(); },
          [](const GameObject& o) -> AudioBase* { return o.GetComponent<T>(); }};
}

// Indexed by the numeric value of the kind, so the rows must keep the enum's order. Kind 12 lands
// on the row of nulls.
constexpr std::array<ListenerType, kUIEventTypeCount> kListenerTypes = {
    Entry<AudioOnPointerEnter>(), Entry<AudioOnPointerExit>(), Entry<AudioOnPointerDown>(),
    Entry<AudioOnPointerUp>(),    Entry<AudioOnPointerClick>(), Entry<AudioOnDrag>(),
    Entry<AudioOnDrop>(),         Entry<AudioOnScroll>(),       Entry<AudioOnUpdateSelected>(),
    Entry<AudioOnSelect>(),       Entry<AudioOnDeselect>(),     Entry<AudioOnMove>(),
    ListenerType{nullptr, nullptr},  // the start of a possible drag has no listener
    Entry<AudioOnBeginDrag>(),    Entry<AudioOnEndDrag>(),      Entry<AudioOnSubmit>(),
    Entry<AudioOnCancel>(),
};

}  // namespace

const ListenerType* ListenerTypeFor(UIEventType kind) {
  // A negative kind becomes a huge index here, so one comparison covers both ends of the table.
  const auto i = static_cast<size_t>(kind);
  if (i >= kListenerTypes.size() || !kListenerTypes[i].add) return nullptr;
  return &kListenerTypes[i];
}

}  // namespace korvane
