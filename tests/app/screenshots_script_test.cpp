// scripts/screenshots in its quick form: every screen of its list is drawn, at the size asked,
// and shows more than an empty sky.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_data_dir.h"

namespace korvane {
namespace {

struct Picture {
  int width = 0, height = 0;
  int rows = 0, rowsWithDetail = 0;  // rows sampled, and those of more than one colour
};

Picture Read(const std::string& path) {
  Picture p;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
  if (!loaded) return p;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  if (!s) return p;
  p.width = s->w;
  p.height = s->h;
  // The sky is one colour a row: a row of several colours has something drawn on it.
  for (int y = 0; y < s->h; y += 8, ++p.rows) {
    const uint32_t* row = static_cast<const uint32_t*>(s->pixels) + y * (s->pitch / 4);
    for (int x = 8; x < s->w; x += 8)
      if (row[x] != row[0]) {
        ++p.rowsWithDetail;
        break;
      }
  }
  return p;
}

// The script's own output: the pictures it wrote, one a line.
std::vector<std::string> RunScript(const std::string& out, int& status) {
  const std::string command = std::string("'") + KORVANE_SOURCE_DIR + "/scripts/screenshots' --quick --game '" +
                              KORVANE_GAME + "' --out '" + out + "' 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return lines;
  }
  std::array<char, 4096> buffer;
  std::string text;
  while (fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  status = pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScreenshotsScript, DrawsEveryScreenAtTheSmallSize) {
  test::TempDataDir scratch;
  int status = 0;
  const std::vector<std::string> written = RunScript(scratch.dir.string(), status);
  ASSERT_EQ(status, 0) << ::testing::PrintToString(written);
  // The menu, runs, the star, game over, the house video, the offline reward, the pause.
  ASSERT_GE(written.size(), 8u);
  for (const std::string& file : written) {
    SCOPED_TRACE(file);
    ASSERT_EQ(file.rfind(scratch.dir.string(), 0), 0u) << "written outside --out";
    const Picture p = Read(file);
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);
    EXPECT_GT(p.rowsWithDetail, p.rows / 5) << "no more than the sky";
  }
}

}  // namespace
}  // namespace korvane
