#pragma once
// One audio event of the controller: a named sound (played, stopped and muted by its tag) or,
// without a tag, a UI sound that listeners on the record's UI objects play.
#include <memory>
#include <string>
#include <vector>

#include "persistence/audio_layer.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_event.h"

namespace korvane {

struct AudioComponent {
  bool NeedSource = true;  // a source of its own (a child of the controller), else the controller's
  bool PlayOnAwake = true;  // played when the controller initializes
  bool DoLoop = true;
  bool WaitForPrevSoundToFinish = true;  // a named trigger is ignored while the source plays
  std::string AudioTriggerTag;  // "" makes it a UI event
  EAudioLayer AudioLayer = EAudioLayer::Sound;
  std::vector<std::shared_ptr<const AudioClip>> ClipToPlay;  // each play picks one
  float AudioTriggerChance = 100;  // percent
  Ref<AudioSource> Source;
  UIEventType Event = UIEventType::PointerEnter;
  float Volume = 1;  // reached after the fade-in, 0..1
  float AudioFadeInDelay = 0;  // seconds
  float AudioFadeOutDelay = 0;  // seconds
  float AudioStartTime = 0;  // seconds into the clip
  std::vector<Ref<GameObject>> TargetObjects;
  // The event's own source lives on across scene loads, so that a sound that starts one (the
  // continue chime) plays to its end; each controller after takes the same source up again.
  bool PlaysThroughLoads = false;
};

// The chance test shared by named and UI events: r drawn from 1 to 99, played when the chance
// is above it (100 always, 1 or less never).
bool PassesTriggerChance(float chancePercent);
// A clip drawn uniformly from the record's list; none when the list is empty.
std::shared_ptr<const AudioClip> PickClip(const AudioComponent& record);
// A button's sound is noted, so that a page's cue of the same frame (the page that button
// opened) stays silent rather than sounding over it; the controller takes the note at the
// end of each frame.
void NoteInterfaceSound();
bool TakeInterfaceSound();
// The source's volume to `to` over `seconds` (at once for 0), then `done` if given.
void FadeVolume(AudioSource& source, float to, float seconds, TweenCallback done = {});

}  // namespace korvane
