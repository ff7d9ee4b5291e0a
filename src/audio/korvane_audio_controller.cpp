/*
 * Turns the declared audio records into playing sources and drives them by tag, by UI object or by
 * cue. Initialize must run first: it fills the tag map, assigns the sources and puts listeners on
 * the target objects. Afterwards a tagged record is reached through Named and an untagged one
 * through ForEachListener. TriggerAudio and LateUpdate both end in StartOn, which sets up the
 * source and fades it in. Records without NeedSource share the controller's own source, so what is
 * done to it reaches all of them.
 */
#include "audio/korvane_audio_controller.h"

#include "audio/audio_base.h"
#include "audio/audio_layers.h"
#include "platform/audio/audio_listener.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/tween/sequence.h"
#include "platform/tween/value_tweens.h"
#include "ui/ui_cues.h"

namespace korvane {
namespace {

// Waits `seconds`, then calls the action (nothing at all without one).
void After(float seconds, KorvaneAudioController::Action action) {
  if (!action) return;
  auto shared = std::make_shared<KorvaneAudioController::Action>(std::move(action));
  Tweens::Sequence().AppendInterval(seconds).AppendCallback([shared] { (*shared)(); });
}

void TweenPitch(AudioSource& source, float to) {
  // Both accessors check the reference, so the tween touches nothing once the source is gone.
  Ref<AudioSource> target = &source;
  auto get = [target] { return target.Get() ? target.Get()->pitch() : 1.0f; };
  auto set = [target](float v) {
    if (AudioSource* s = target.Get()) s->SetPitch(v);
  };
  Tweens::To(get, set, to, 0.2f).SetTarget(source);
}

}  // namespace

AudioSource* KorvaneAudioController::GetSource() {
  if (ownSource_.IsMissing()) ownSource_ = gameObject()->GetComponent<AudioSource>();
  return ownSource_.Get();
}

AudioComponent* KorvaneAudioController::Named(std::string_view tag) const {
  auto it = AudioEvents.find(tag);
  return it == AudioEvents.end() ? nullptr : it->second.get();
}

// A kept source is found again by name, so a reload or a second initialization gets the same one
// instead of a double, and kept records with equal names share it. Other sources become children
// of the controller, where Initialize finds and destroys them.
AudioSource* KorvaneAudioController::MakeSource(const std::string& name, bool throughLoads) {
  // Sources kept across loads, by name: class-wide, as they outlive every controller.
  static std::map<std::string, Ref<AudioSource>, std::less<>> kept;
  if (throughLoads)
    if (auto it = kept.find(name); it != kept.end() && it->second.Get()) return it->second.Get();
  GameObject* object = GameObject::Create(name);
  auto* source = object->AddComponent<AudioSource>();
  if (throughLoads) {
    object->SetDontDestroyOnLoad(true);
    kept.insert_or_assign(name, Ref<AudioSource>(source));
  } else {
    object->transform().SetParent(&transform(), true);
  }
  return source;
}

template <typename Each>
void KorvaneAudioController::ForEachListener(const AudioComponent& record, Each each) const {
  const ListenerType* type = ListenerTypeFor(record.Event);
  if (!type) return;
  for (const Ref<GameObject>& target : record.TargetObjects)
    if (GameObject* object = target.Get())
      if (AudioBase* listener = type->find(*object)) each(*listener);
}

void KorvaneAudioController::Initialize() {
  // The sources of an earlier initialization go first.
  for (GameObject* child : transform().children()) Destroy(child);
  AudioEvents.clear();
  for (const std::shared_ptr<AudioComponent>& shared : AudioFiles) {
    AudioComponent& record = *shared;
    const ListenerType* type = ListenerTypeFor(record.Event);
    if (type)
      for (const Ref<GameObject>& target : record.TargetObjects)
        if (GameObject* object = target.Get())
          if (AudioBase* old = type->find(*object)) {
            // Destroy acts only at the end of the frame, so the old listener is switched off now
            // to keep it from answering beside its replacement.
            old->SetEnabled(false);
            Destroy(old);
          }
    record.Source = GetSource();
    const std::optional<bool> audible = AudioLayerSwitch(record.AudioLayer);
    if (!record.AudioTriggerTag.empty()) {
      if (record.NeedSource) record.Source = MakeSource(record.AudioTriggerTag, record.PlaysThroughLoads);
      // The map entry must come before TriggerAudio and MuteAudio, which look the tag up.
      // Comparing with false leaves a layer without a switch (no value) unmuted.
      AudioEvents.insert_or_assign(record.AudioTriggerTag, shared);
      if (record.PlayOnAwake) TriggerAudio(record.AudioTriggerTag);
      if (audible == false) MuteAudio(record.AudioTriggerTag);
      continue;
    }
    // A UI event without clips cannot be played: it gets no source and no listeners.
    if (record.ClipToPlay.empty() || !type) continue;
    if (record.NeedSource) {
      std::shared_ptr<const AudioClip> named = PickClip(record);
      record.Source = MakeSource(named ? named->name() : "UIAudio", record.PlaysThroughLoads);
    }
    for (const Ref<GameObject>& target : record.TargetObjects) {
      GameObject* object = target.Get();
      if (!object) continue;
      AudioBase* listener = type->add(*object);
      listener->Audio = shared;
      if (record.PlayOnAwake) listener->PlayAudio();
      if (audible == false) listener->MuteAudio(true);
    }
  }
  Ref<KorvaneAudioController> self = this;
  UICues::SetPlayer([self](std::string_view cue, std::string_view object) {
    if (KorvaneAudioController* c = self.Get()) c->Cue(cue, object);
  });
  for (const Action& listener : OnInitialize)
    if (listener) listener();
}

void KorvaneAudioController::Cue(std::string_view cue, std::string_view object) {
  if (!cue_.empty()) return;  // the first of a frame
  cue_ = cue;
  cueObject_ = object;
}

void KorvaneAudioController::LateUpdate() {
  // Called on every frame, cue or not, so that a button's sound is not left over to suppress the
  // cue of a later frame.
  const bool buttonSounded = TakeInterfaceSound();
  if (cue_.empty()) return;
  // A cue always plays its first clip: it draws nothing, so that a page or a switch never
  // changes what the rest of a seeded run draws.
  const std::string specific = cue_ + " " + cueObject_;
  AudioComponent* record = Named(specific) ? Named(specific) : Named(cue_);
  // Cleared before the checks: a cue without a record, or one outdone by a button, is dropped and
  // not retried, and Cue can accept a new one.
  cue_.clear();
  if (!record || record->ClipToPlay.empty() || !record->ClipToPlay.front() || buttonSounded) return;
  // Started directly, so neither the trigger chance nor WaitForPrevSoundToFinish applies to a cue.
  if (AudioSource* source = record->Source.Get()) StartOn(*record, *source, record->ClipToPlay.front());
}

void KorvaneAudioController::OnDestroy() { UICues::SetPlayer({}); }

// Each early return also drops onComplete: after a failed chance, or with a source that is missing
// or still busy, it is never called.
void KorvaneAudioController::TriggerAudio(std::string_view tag, Action onComplete) {
  AudioComponent* record = Named(tag);
  if (!record || record->ClipToPlay.empty()) return;
  if (!PassesTriggerChance(record->AudioTriggerChance)) return;
  AudioSource* source = record->Source.Get();
  if (!source) return;
  // On the controller's own source, another event's sound counts as the previous one too.
  if (record->WaitForPrevSoundToFinish && source->isPlaying()) return;
  std::shared_ptr<const AudioClip> clip = PickClip(*record);
  if (!clip) return;
  StartOn(*record, *source, clip);
  After(clip->lengthSeconds(), std::move(onComplete));
}

void KorvaneAudioController::StartOn(const AudioComponent& record, AudioSource& source,
                                     std::shared_ptr<const AudioClip> clip) {
  source.clip = std::move(clip);
  source.loop = record.DoLoop;
  source.playOnAwake = record.PlayOnAwake;
  // Silent before Play, so that no full-volume moment precedes the fade.
  source.SetVolume(0);
  source.SetTime(record.AudioStartTime);
  source.Play();
  FadeVolume(source, record.Volume, record.AudioFadeInDelay);
}

void KorvaneAudioController::StopAudio(std::string_view tag, Action onFinish) {
  AudioComponent* record = Named(tag);
  AudioSource* source = record ? record->Source.Get() : nullptr;
  if (!source || !source->clip) return;
  Ref<AudioSource> target = source;
  FadeVolume(*source, 0, record->AudioFadeOutDelay, [target] {
    if (AudioSource* s = target.Get()) s->Stop();
  });
  // Counted from this call, not from the end of the fade: with a 3 s clip and a 1 s fade, onFinish
  // comes about 2 s after the stop.
  After(source->clip->lengthSeconds(), std::move(onFinish));
}

// StartOn never touches the mute flag, so an event triggered while muted still plays, unheard,
// until UnmuteAudio. On a shared source the flag covers the other events there as well.
void KorvaneAudioController::MuteAudio(std::string_view tag) {
  if (AudioComponent* record = Named(tag))
    if (AudioSource* source = record->Source.Get()) source->SetMute(true);
}

void KorvaneAudioController::UnmuteAudio(std::string_view tag) {
  if (AudioComponent* record = Named(tag))
    if (AudioSource* source = record->Source.Get()) source->SetMute(false);
}

void KorvaneAudioController::UpdateAudioSettings() {
  for (const std::shared_ptr<AudioComponent>& record : AudioFiles) {
    const std::optional<bool> audible = AudioLayerSwitch(record->AudioLayer);
    // No value means the layer has no switch: its events keep their mute state.
    if (!audible) continue;
    if (record->AudioTriggerTag.empty()) {
      ForEachListener(*record, [&](AudioBase& listener) { listener.MuteAudio(!*audible); });
    } else if (*audible) {
      UnmuteAudio(record->AudioTriggerTag);
    } else {
      MuteAudio(record->AudioTriggerTag);
    }
  }
}

void KorvaneAudioController::AffectPitch() {
  const float scale = Time::timeScale();
  for (const std::shared_ptr<AudioComponent>& record : AudioFiles) {
    // This asks whether the layer has a switch, not whether it is on: a muted event's pitch still
    // follows, while a layer without a switch keeps its pitch.
    if (!AudioLayerSwitch(record->AudioLayer)) continue;
    if (record->AudioTriggerTag.empty()) {
      ForEachListener(*record, [&](AudioBase& listener) {
        if (AudioSource* source = listener.Audio ? listener.Audio->Source.Get() : nullptr) TweenPitch(*source, scale);
      });
    } else if (AudioComponent* named = Named(record->AudioTriggerTag)) {
      if (AudioSource* source = named->Source.Get()) TweenPitch(*source, scale);
    }
  }
}

void KorvaneAudioController::ApplyLowFrequencyCutoff(float frequency) {
  Camera* camera = Camera::main();
  if (!camera) return;
  GameObject& ears = *camera->gameObject();
  AudioLowPassFilter* filter = ears.GetComponent<AudioLowPassFilter>();
  if (frequency <= 0) {
    if (filter) {
      filter->SetEnabled(false);  // heard at once; the component goes at the end of the frame
      Destroy(filter);
    }
    return;
  }
  // An existing filter is reused, so repeated calls move one cutoff instead of stacking filters.
  if (!filter) filter = ears.AddComponent<AudioLowPassFilter>();
  filter->SetCutoffFrequency(frequency);
}

}  // namespace korvane
