/*
 * Drives each clip in one of two ways, chosen afresh by Live() on each call. With a live OpenAL
 * source, OpenAL keeps the position and state; without one, the position is worked out from the
 * output's frame counter. Volume, pitch and start time are kept in fields either way, and Play()
 * hands them to the source again.
 */
#include "platform/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"

namespace korvane {

// Leaves out the OpenAL name and the silent playback state, so two objects never delete the same
// source.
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

// Runs from both OnDestroy and the destructor; the second run finds source_ at 0 and does nothing.
void AudioSource::Release() {
  if (unsigned s = Live()) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    Audio::UnregisterSource(s);
    alDeleteSources(1, &source_);
  }
  source_ = 0;
}

// A source made under generation 1 counts as absent once generation 2 opens, since its number may
// by then name another object's source.
unsigned AudioSource::Live() const { return source_ && generation_ == Audio::Generation() ? source_ : 0; }

// Not wrapped or capped at the clip's length: from 1000, at pitch 2, 4800 clock frames later gives
// 10600. Callers compare or wrap it.
double AudioSource::SilentFrames() const {
  if (!silentPlaying_ || silentPaused_) return silentFrom_;
  return silentFrom_ + static_cast<double>(Audio::RenderedFrames() - silentAt_) * pitch_;
}

// Banks the frames played so far at the current pitch, so it must run before pitch_ or
// silentPaused_ changes.
void AudioSource::SilentRebase() {
  silentFrom_ = SilentFrames();
  silentAt_ = Audio::RenderedFrames();
}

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
  SilentRebase();
  pitch_ = std::max(pitch, 0.01f);
  if (unsigned s = Live()) alSourcef(s, AL_PITCH, pitch_);
}

float AudioSource::time() const {
  unsigned s = Live();
  if (!isPlaying()) return startSeconds_;
  if (!s) {
    const double frames = SilentFrames();
    // A looped clip of 48000 frames that has run 60000 is at 12000, or 0.25 s.
    return static_cast<float>((silentLoop_ ? std::fmod(frames, silentLength_) : frames) / Audio::kSampleRate);
  }
  ALfloat seconds = 0;
  alGetSourcef(s, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void AudioSource::SetTime(float seconds) {
  // Without a clip the length is 0, so any position set becomes 0; assign the clip first.
  const float length = clip ? clip->lengthSeconds() : 0;
  startSeconds_ = std::clamp(seconds, 0.0f, length);
  unsigned s = Live();
  ALint state = 0;
  if (s) alGetSourcei(s, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourcef(s, AL_SEC_OFFSET, startSeconds_);
  if (!s && silentPlaying_) {
    silentFrom_ = static_cast<double>(startSeconds_) * Audio::kSampleRate;
    silentAt_ = Audio::RenderedFrames();
  }
}

void AudioSource::Play() {
  unsigned s = Live();
  if (!s) {
    silentPlaying_ = clip && clip->frames() > 0;
    silentPaused_ = false;
    silentLoop_ = loop;
    silentLength_ = clip ? static_cast<double>(clip->frames()) : 0;
    silentFrom_ = static_cast<double>(std::min(startSeconds_, clip ? clip->lengthSeconds() : 0)) * Audio::kSampleRate;
    silentAt_ = Audio::RenderedFrames();
    return;
  }
  // OpenAL refuses a new buffer on a playing or paused source, so the stop comes first.
  alSourceStop(s);
  const unsigned buffer = clip ? clip->buffer() : 0;
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  if (!buffer) return;
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  ApplyGain();
  alSourcef(s, AL_PITCH, pitch_);
  alSourcef(s, AL_SEC_OFFSET, std::min(startSeconds_, clip->lengthSeconds()));
  alSourcePlay(s);
}

void AudioSource::Stop() {
  silentPlaying_ = false;
  if (unsigned s = Live()) alSourceStop(s);
}

void AudioSource::Pause() {
  if (isPlaying() && !Live()) {
    SilentRebase();
    silentPaused_ = true;
  }
  if (unsigned s = Live()) alSourcePause(s);
}

void AudioSource::UnPause() {
  unsigned s = Live();
  if (!s && silentPaused_) {
    silentPaused_ = false;
    // Restarts the count from now, so the frames that passed during the pause are not added.
    silentAt_ = Audio::RenderedFrames();
  }
  ALint state = 0;
  if (s) alGetSourcei(s, AL_SOURCE_STATE, &state);
  // Only a paused source resumes; playing a stopped one would start it over.
  if (state == AL_PAUSED) alSourcePlay(s);
}

bool AudioSource::isPlaying() const {
  unsigned s = Live();
  if (!s) return silentPlaying_ && !silentPaused_ && (silentLoop_ || SilentFrames() < silentLength_);
  ALint state = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace korvane
