/*
 * Builds clips and ties each OpenAL buffer to the output it was made under: the generation noted
 * at upload later decides whether the buffer's number still counts, for callers and for deletion.
 */
#include "platform/audio/audio_clip.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.h"

namespace korvane {

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::span<const float> samples, int sampleRate) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->length_ = sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0;
  // Counted at the output's rate, not the clip's: 11025 samples at 22050 Hz give half of
  // kSampleRate.
  if (sampleRate > 0)
    clip->frames_ = std::llround(static_cast<double>(samples.size()) * Audio::kSampleRate / sampleRate);
  if (Audio::IsOpen() && !samples.empty() && sampleRate > 0) {
    alGenBuffers(1, &clip->buffer_);
    alBufferData(clip->buffer_, AL_FORMAT_MONO_FLOAT32, samples.data(), static_cast<ALsizei>(samples.size_bytes()),
                 sampleRate);
    clip->generation_ = Audio::Generation();
    // Lets Audio::Close() delete the buffer while the clip lives on.
    Audio::RegisterBuffer(clip->buffer_);
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float lengthSeconds) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  // As long as the clip rendered at that length would be.
  clip->frames_ = std::llround(static_cast<double>(std::max(0.0f, lengthSeconds)) * Audio::kSampleRate);
  // Taken from the rounded frame count, so that both agree.
  clip->length_ = static_cast<float>(clip->frames_) / static_cast<float>(Audio::kSampleRate);
  return clip;
}

AudioClip::~AudioClip() {
  // Once the output has closed, the buffer is already deleted and a new output may have reused its
  // number.
  if (buffer()) {
    Audio::UnregisterBuffer(buffer_);
    alDeleteBuffers(1, &buffer_);
  }
}

unsigned AudioClip::buffer() const {
  return buffer_ && generation_ == Audio::Generation() ? buffer_ : 0;
}

}  // namespace korvane
