#pragma once
// A scene component that plays clips through one OpenAL source: clip, looping, volume, mute,
// pitch, playback position, whether it is playing, and play-on-start. Without an open output
// it plays silently: its position runs on the blocks the mix would have made (the output's
// clock), so that a one-shot ends, and the game reads the same state, as in the mix.
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace korvane {

class AudioSource : public Component {
  KORVANE_COMPONENT(AudioSource)

 public:
  AudioSource() = default;
  // Copies the fields; the copy gets a source of its own when it wakes.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool playOnAwake = true;  // plays its clip when the component starts

  float volume() const { return volume_; }
  void SetVolume(float volume0to1);
  bool mute() const { return mute_; }
  void SetMute(bool mute);
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  // Seconds into the clip: where it is while playing, where the next Play starts otherwise.
  float time() const;
  void SetTime(float seconds);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  unsigned Live() const;
  void ApplyGain() const;
  void Release();
  // The silent playback without an output: frames into the clip, at the output's clock.
  double SilentFrames() const;
  void SilentRebase();

  float volume_ = 1;
  bool mute_ = false;
  float pitch_ = 1;
  float startSeconds_ = 0;
  unsigned source_ = 0;
  uint32_t generation_ = 0;
  bool silentPlaying_ = false;
  bool silentPaused_ = false;
  bool silentLoop_ = false;
  double silentLength_ = 0;  // the clip's frames, as it was played
  double silentFrom_ = 0;    // frames into the clip at silentAt_
  int64_t silentAt_ = 0;     // the output's clock then
};

}  // namespace korvane
