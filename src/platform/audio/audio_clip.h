#pragma once
// A sound held in memory: mono samples at the output's rate, in an OpenAL buffer. Clips are
// made by the game (rendered notes, simple waveforms), shared by the sources that play them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace korvane {

class AudioClip {
 public:
  // Samples in -1..1 at `sampleRate`. Without an open output the clip keeps only its length.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::span<const float> samples, int sampleRate);
  // A clip of that length that never sounds (what a clip is without an output).
  static std::shared_ptr<AudioClip> Silent(std::string name, float lengthSeconds);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  float lengthSeconds() const { return length_; }
  // Samples long, at the output's rate (also for a silent clip).
  int64_t frames() const { return frames_; }
  // The OpenAL buffer, 0 when silent or made under an output since closed.
  unsigned buffer() const;

 private:
  AudioClip() = default;
  std::string name_;
  float length_ = 0;
  int64_t frames_ = 0;
  unsigned buffer_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace korvane
