/*
 * Writes a short WAV through the writer, then reads the raw bytes back to check the header sizes,
 * sample rate and converted samples. Because Close must succeed before the file is read, the
 * checks see the finished sizes. A second test covers a path that cannot be opened.
 */
#include "platform/audio/wav_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/temp_data_dir.h"

namespace korvane::test {
namespace {

// Reads a little-endian value from the highest byte down: 80 BB 00 00 gives 0xBB80, or 48000. The
// unsigned cast keeps bytes above 0x7F from sign-extending into the rest.
uint32_t Read32(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

class WavWriterTest : public TempDataDirTest {};

TEST_F(WavWriterTest, WritesSixteenBitStereoWithTheSizesFilledInAndClipsLoudSamples) {
  WavWriter wav;
  std::string error;
  ASSERT_TRUE(wav.Open(dir_ / "a.wav", 48000, error)) << error;
  std::vector<float> block(2 * 700, 0.25f);
  block[0] = 2.0f;   // beyond full scale: clipped
  block[1] = -2.0f;
  for (int i = 0; i < 3; ++i) wav.Write(block);
  EXPECT_EQ(wav.frames(), 2100);
  ASSERT_TRUE(wav.Close(error)) << error;

  std::ifstream in(dir_ / "a.wav", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  // A 44-byte header, then 2100 frames of two 16-bit samples: 44 + 8400 = 8444 bytes.
  ASSERT_EQ(bytes.size(), 44u + 2100 * 4);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own first 8 bytes, hence 36 rather than 44.
  EXPECT_EQ(Read32(bytes, 4), 36u + 2100 * 4);
  EXPECT_EQ(Read32(bytes, 24), 48000u);
  EXPECT_EQ(Read32(bytes, 40), 2100u * 4);
  int16_t first[3];
  std::memcpy(first, bytes.data() + 44, sizeof first);
  EXPECT_EQ(first[0], 32767);
  EXPECT_EQ(first[1], -32767);
  // 0.25 * 32767 is 8191.75, which rounds to 8192; truncating would give 8191.
  EXPECT_EQ(first[2], 8192);
}

TEST_F(WavWriterTest, AFileThatCannotBeMadeSaysWhy) {
  WavWriter wav;
  std::string error;
  EXPECT_FALSE(wav.Open(dir_ / "missing" / "a.wav", 48000, error));
  EXPECT_NE(error.find("missing/a.wav"), std::string::npos) << error;
  EXPECT_FALSE(wav.isOpen());
}

}  // namespace
}  // namespace korvane::test
