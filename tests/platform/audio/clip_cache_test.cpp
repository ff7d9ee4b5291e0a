/*
 * Checks that rendered clips come back unchanged from a cache file and that a damaged file is
 * replaced. RenderClips is called again and again with the same notes, and each result is compared
 * with the first rendering. The file's write time tells a read from a new rendering, and the tests
 * are skipped where no SoundFont is installed.
 */
#include "platform/audio/clip_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/fluid_setup.h"
#include "support/temp_data_dir.h"

namespace korvane::test {
namespace {

// Only the first clip depends on the note, so two calls with different notes share names, lengths
// and the whole second clip. Its 0.2 s are the 9600 samples expected below.
std::vector<WrittenClip> Clips(int note) {
  return {{"tap", {{0, 115, note, 0.7f, 0.1f}}, 0.2f, false}, {"loop", {{0, 8, 72, 0.6f, 0.2f}}, 0.3f, true}};
}

class ClipCacheTest : public TempDataDirTest {
 protected:
  void SetUp() override {
    if (SoundFontFile().empty()) GTEST_SKIP() << "no SoundFont installed";
  }
  std::filesystem::path file() const { return dir_ / "clips.cache"; }
};

// The cache gives back what the renderer made, and anything it cannot vouch for is rendered again.
TEST_F(ClipCacheTest, ReadsBackWhatWasRenderedAndRendersAgainWhatItCannotVouchFor) {
  const auto rendered = RenderClips(Clips(77));
  ASSERT_EQ(rendered.size(), 2u);
  EXPECT_EQ(rendered[0].size(), 9600u);
  ASSERT_TRUE(std::filesystem::exists(file()));
  const auto written = std::filesystem::last_write_time(file());
  EXPECT_EQ(RenderClips(Clips(77)), rendered);
  EXPECT_EQ(std::filesystem::last_write_time(file()), written);  // read, not made again

  // Each entry damages the file in place; the rendering after it must leave a good file for the
  // next entry to damage.
  struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path&);
  } damages[] = {
      {"cut short", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) - 7); }},
      {"one sample out of range",
       [](const std::filesystem::path& f) {
         // Opening for both reading and writing keeps the existing bytes, so only the last four,
         // one float, are replaced and the file's size stays the same.
         std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
         s.seekp(-4, std::ios::end);
         const float loud = 7;
         s.write(reinterpret_cast<const char*>(&loud), 4);
       }},
      {"not a cache", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc) << "hello"; }},
  };
  for (const Damage& d : damages) {
    d.apply(file());
    // The first call meets the damaged file, the second the one written in its place; both must
    // equal the original rendering.
    EXPECT_EQ(RenderClips(Clips(77)), rendered) << d.name;
    EXPECT_EQ(RenderClips(Clips(77)), rendered) << d.name << ", from the file written again";
  }
  // Other notes are other clips: rendered, not read.
  EXPECT_NE(RenderClips(Clips(79))[0], rendered[0]);
}

}  // namespace
}  // namespace korvane::test
