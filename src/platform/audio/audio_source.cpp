/*
 * Drives one OpenAL source per component and keeps volume, pitch and start position in fields of
 * its own, so the settings hold with no output open. Awake creates the source, Play loads the
 * clip's buffer and the settings into it, and Release frees it. Methods reach the source through
 * Live(), which gives 0 once the output's generation has moved on; they then leave OpenAL alone.
 */
#include "platform/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>

#include "platform/audio/audio_device.h"

namespace korvane {

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      volume_(other.volume_),
      mute_(other.mute_),
      pitch_(other.pitch_),
      startSeconds_(other.startSeconds_) {}

AudioSource::~AudioSource() { Release(); }

void AudioSource::Awake() {
  if (!Audio::IsOpen() || source_) return;
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return;
  }
  generation_ = Audio::Generation();
  // The game is flat: every source plays at the listener, unattenuated.
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source_, AL_ROLLOFF_FACTOR, 0);
  Audio::RegisterSource(source_);
  ApplyGain();
  alSourcef(source_, AL_PITCH, pitch_);
}

// A source its creator has already started (in the frame it was made) plays on.
void AudioSource::Start() {
  if (playOnAwake && clip && !isPlaying()) Play();
}

void AudioSource::OnDestroy() { Release(); }

// Called from both OnDestroy and the destructor: the second call finds source_ at 0 and does
// nothing.
void AudioSource::Release() {
  if (unsigned s = Live()) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    Audio::UnregisterSource(s);
    alDeleteSources(1, &source_);
  }
  source_ = 0;
}

unsigned AudioSource::Live() const { return source_ && generation_ == Audio::Generation() ? source_ : 0; }

void AudioSource::ApplyGain() const {
  if (unsigned s = Live()) alSourcef(s, AL_GAIN, mute_ ? 0.0f : volume_);
}

void AudioSource::SetVolume(float volume0to1) {
  volume_ = std::clamp(volume0to1, 0.0f, 1.0f);
  ApplyGain();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  ApplyGain();
}

void AudioSource::SetPitch(float pitch) {
  // OpenAL takes no pitch of 0 or below: a source slowed to a stop is held just above it.
  pitch_ = std::max(pitch, 0.01f);
  if (unsigned s = Live()) alSourcef(s, AL_PITCH, pitch_);
}

float AudioSource::time() const {
  unsigned s = Live();
  if (!s || !isPlaying()) return startSeconds_;
  ALfloat seconds = 0;
  alGetSourcef(s, AL_SEC_OFFSET, &seconds);
  return seconds;
}

// Without a clip the length is 0 and every position becomes 0, so the clip must be assigned first.
// With no live source the state stays 0, which skips the seek.
void AudioSource::SetTime(float seconds) {
  const float length = clip ? clip->lengthSeconds() : 0;
  startSeconds_ = std::clamp(seconds, 0.0f, length);
  unsigned s = Live();
  ALint state = 0;
  if (s) alGetSourcei(s, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourcef(s, AL_SEC_OFFSET, startSeconds_);
}

void AudioSource::Play() {
  unsigned s = Live();
  if (!s) return;
  // OpenAL refuses a new buffer on a playing or paused source, so it is stopped first. Play on a
  // paused source therefore begins at startSeconds_, not where it paused.
  alSourceStop(s);
  const unsigned buffer = clip ? clip->buffer() : 0;
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  if (!buffer) return;
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  ApplyGain();
  alSourcef(s, AL_PITCH, pitch_);
  // The clip may have been swapped for a shorter one since SetTime: 3 s set on a 5 s clip becomes
  // 2 s on a 2 s clip.
  alSourcef(s, AL_SEC_OFFSET, std::min(startSeconds_, clip->lengthSeconds()));
  alSourcePlay(s);
}

void AudioSource::Stop() {
  if (unsigned s = Live()) alSourceStop(s);
}

void AudioSource::Pause() {
  if (unsigned s = Live()) alSourcePause(s);
}

void AudioSource::UnPause() {
  unsigned s = Live();
  ALint state = 0;
  if (s) alGetSourcei(s, AL_SOURCE_STATE, &state);
  // Playing a source that is already playing would restart it, and a stopped one would begin, so
  // only a paused one is resumed.
  if (state == AL_PAUSED) alSourcePlay(s);
}

bool AudioSource::isPlaying() const {
  unsigned s = Live();
  if (!s) return false;
  ALint state = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace korvane
