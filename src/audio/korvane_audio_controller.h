#pragma once
// The game's sampled sounds and music, declared as a list of audio events: named events are
// played, stopped and muted by their tag; UI events get a listener on each of their UI
// objects. The player's layer switches in the profile mute the layers.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_component.h"
#include "platform/core/component.h"

namespace korvane {

class KorvaneAudioController : public Component {
  KORVANE_COMPONENT(KorvaneAudioController)

 public:
  using EAudioLayer = ::korvane::EAudioLayer;
  using Action = std::function<void()>;

  // The declared events, in order; listeners share their record.
  std::vector<std::shared_ptr<AudioComponent>> AudioFiles;
  // Named events by tag, filled at initialization (a later record with a tag wins).
  std::map<std::string, std::shared_ptr<AudioComponent>, std::less<>> AudioEvents;
  // Called at the end of each initialization.
  std::vector<Action> OnInitialize;

  // Rebuilds the sources, the listeners and the tag map; runs each time the controller is enabled.
  void Initialize();
  // Plays a named event; `onComplete` follows after the clip's length (also when it loops).
  // An unknown tag, or one without clips, does nothing and never calls it.
  void TriggerAudio(std::string_view tag, Action onComplete = {});
  // Fades a named event out, then stops it; `onFinish` follows after the clip's length.
  void StopAudio(std::string_view tag, Action onFinish = {});
  void MuteAudio(std::string_view tag);
  void UnmuteAudio(std::string_view tag);
  // Applies the profile's layer switches to every event.
  void UpdateAudioSettings();
  // Lets every event's pitch follow the game's time scale, over 0.2 s.
  void AffectPitch();
  // A low-pass filter at this cutoff (hertz) on the main camera's listener; ≤ 0 removes it.
  void ApplyLowFrequencyCutoff(float frequency);
  // The source on the controller's own object; events without a source of their own play there.
  AudioSource* GetSource();

 protected:
  void OnEnable() override { Initialize(); }
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  AudioComponent* Named(std::string_view tag) const;
  // Plays the clip on the source as the record says, fading in from silence.
  static void StartOn(const AudioComponent& record, AudioSource& source, std::shared_ptr<const AudioClip> clip);
  // A child of the controller, or a source kept across scene loads.
  AudioSource* MakeSource(const std::string& name, bool throughLoads);
  template <typename Each>
  void ForEachListener(const AudioComponent& record, Each each) const;

  // A page's or a switch's cue of this frame (UICues), played at its end unless a button
  // sounded meanwhile: "PageOpen PauseUI" if a record has that tag, else "PageOpen".
  void Cue(std::string_view cue, std::string_view object);
  std::string cue_, cueObject_;

  Ref<AudioSource> ownSource_;
};

}  // namespace korvane
