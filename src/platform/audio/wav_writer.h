#pragma once
// Writes stereo float samples into a 16-bit PCM WAV file as they come; the header's sizes
// are filled in when the writer closes. Writing a block allocates nothing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace korvane {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with the reason, when the file cannot be created.
  bool Open(const std::filesystem::path& path, int sampleRate, std::string& error);
  void Write(std::span<const float> interleavedStereo);
  // Fills in the sizes; false, with the reason, when the file could not be written whole.
  bool Close(std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  int64_t frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  int64_t frames_ = 0;
  int rate_ = 0;
  bool failed_ = false;
  int16_t scratch_[512] = {};
};

}  // namespace korvane
