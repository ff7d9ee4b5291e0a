#pragma once
// The UI sound listeners: a component on a UI object that plays its record's sound when one
// kind of UI event reaches the object. All listeners of a record share it, and so its source.
#include <memory>

#include "audio/audio_component.h"
#include "platform/core/component.h"
#include "platform/ui/ui_event.h"

namespace korvane {

class AudioBase : public Component, public UIEventHandler {
 public:
  std::shared_ptr<AudioComponent> Audio;

  // The chance test, then a newly picked clip from the record's start time, faded in.
  void PlayAudio();
  // Starts the source from silence when it is not playing, then fades it to the record's volume.
  void FadeInAudio();
  // Fades the source to silence; it goes on playing.
  void FadeOutAudio();
  void SetAudioVolume(float Volume0to1);
  void StopAudio();
  void PauseAudio();
  void ResumeAudio();
  void MuteAudio(bool isMute);

  // The one UI event kind this listener answers.
  virtual UIEventType Answers() const = 0;
  UIEventMask HandledUIEvents() const override { return MaskOf(Answers()); }
  void OnUIEvent(UIEventType, PointerEventData&) override { PlayAudio(); }

 private:
  AudioSource* Source() const;
};

template <UIEventType Kind>
class AudioOnUIEvent : public AudioBase {
 public:
  static constexpr UIEventType kKind = Kind;
  UIEventType Answers() const override { return Kind; }
};

#define KORVANE_AUDIO_LISTENER(Name, Kind) \
  class Name final : public AudioOnUIEvent<UIEventType::Kind> { KORVANE_COMPONENT(Name) };
KORVANE_AUDIO_LISTENER(AudioOnPointerEnter, PointerEnter)
KORVANE_AUDIO_LISTENER(AudioOnPointerExit, PointerExit)
KORVANE_AUDIO_LISTENER(AudioOnPointerDown, PointerDown)
KORVANE_AUDIO_LISTENER(AudioOnPointerUp, PointerUp)
KORVANE_AUDIO_LISTENER(AudioOnPointerClick, PointerClick)
KORVANE_AUDIO_LISTENER(AudioOnDrag, Drag)
KORVANE_AUDIO_LISTENER(AudioOnDrop, Drop)
KORVANE_AUDIO_LISTENER(AudioOnScroll, Scroll)
KORVANE_AUDIO_LISTENER(AudioOnUpdateSelected, UpdateSelected)
KORVANE_AUDIO_LISTENER(AudioOnSelect, Select)
KORVANE_AUDIO_LISTENER(AudioOnDeselect, Deselect)
KORVANE_AUDIO_LISTENER(AudioOnMove, Move)
KORVANE_AUDIO_LISTENER(AudioOnBeginDrag, BeginDrag)
KORVANE_AUDIO_LISTENER(AudioOnEndDrag, EndDrag)
KORVANE_AUDIO_LISTENER(AudioOnSubmit, Submit)
KORVANE_AUDIO_LISTENER(AudioOnCancel, Cancel)
#undef KORVANE_AUDIO_LISTENER

// The listener class of each UI event kind (none for the start of a possible drag).
struct ListenerType {
  AudioBase* (*add)(GameObject& object);
  AudioBase* (*find)(const GameObject& object);
};
// Null for a kind without a listener class.
const ListenerType* ListenerTypeFor(UIEventType kind);

}  // namespace korvane
