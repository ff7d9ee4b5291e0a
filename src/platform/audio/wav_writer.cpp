/*
 * Streams float samples to disk as 16-bit stereo PCM behind a header that is written twice. Open
 * puts down a header with zero sizes, Write appends samples and counts frames, and Close goes back
 * to overwrite the header with the real count. A failed write only sets failed_, so the caller
 * learns of it from Close.
 */
#include "platform/audio/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace korvane {
namespace {

// Lowest byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void Put32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

// The 44-byte header of a 16-bit stereo PCM file holding `frames` frames.
void Header(unsigned char (&h)[44], int sampleRate, int64_t frames) {
  // A frame takes 4 bytes. The cap keeps 36 + dataBytes within 32 bits, so an overlong recording
  // gets a clamped size, not a wrapped one.
  const auto dataBytes = static_cast<uint32_t>(std::min<int64_t>(frames * 4, UINT32_MAX - 36));
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);
  Put32(h + 24, static_cast<uint32_t>(sampleRate));
  Put32(h + 28, static_cast<uint32_t>(sampleRate) * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() {
  std::string ignored;
  Close(ignored);
}

bool WavWriter::Open(const std::filesystem::path& path, int sampleRate, std::string& error) {
  Close(error);
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  frames_ = 0;
  failed_ = false;
  unsigned char h[44];
  Header(h, sampleRate, 0);
  failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
  rate_ = sampleRate;
  return true;
}

void WavWriter::Write(std::span<const float> stereo) {
  if (!file_) return;
  // Counts samples, not frames: 1200 samples go out as 512, 512 and 176.
  constexpr size_t kChunk = sizeof(scratch_) / sizeof(scratch_[0]);
  for (size_t done = 0; done < stereo.size(); done += kChunk) {
    const size_t n = std::min(kChunk, stereo.size() - done);
    // Clamping comes first so that loud samples cannot overflow 16 bits: 1.5 becomes 32767.
    for (size_t i = 0; i < n; ++i)
      scratch_[i] = static_cast<int16_t>(std::lround(std::clamp(stereo[done + i], -1.0f, 1.0f) * 32767.0f));
    failed_ |= std::fwrite(scratch_, sizeof(int16_t), n, file_) != n;
  }
  frames_ += static_cast<int64_t>(stereo.size() / 2);
}

bool WavWriter::Close(std::string& error) {
  if (!file_) return true;
  unsigned char h[44];
  Header(h, rate_, frames_);
  // When the seek fails the header is not written, since it would land among the samples.
  failed_ |= std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h;
  // fclose flushes buffered samples, so its failure counts as a failed write.
  failed_ |= std::fclose(file_) != 0;
  file_ = nullptr;
  if (failed_) error = "the WAV file could not be written whole";
  return !failed_;
}

}  // namespace korvane
