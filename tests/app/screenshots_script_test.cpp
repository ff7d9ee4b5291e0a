// scripts/screenshots in its quick form: every screen of its list is drawn, at the size asked,
// shows more than an empty sky, and its interface reads without the field behind it (each
// pictured run draws its frame again with the field hidden and compares the texts' boxes).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The script's own output: the pictures it wrote, one a line; its error stream (the layers'
// verdicts, and what failed) into `errors`.
std::vector<std::string> RunScript(const std::string& out, const std::string& errors, int& status) {
  const std::string command = std::string("'") + KORVANE_SOURCE_DIR + "/scripts/screenshots' --quick --game '" +
                              KORVANE_GAME + "' --out '" + out + "' 2>'" + errors + "'";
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
  return Lines(text);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScreenshotsScript, DrawsEveryScreenAtTheSmallSize) {
  test::TempDataDir scratch;
  int status = 0;
  const std::string errors = (scratch.dir / "errors.txt").string();
  const std::vector<std::string> written = RunScript((scratch.dir / "pictures").string(), errors, status);
  const std::vector<std::string> verdicts = Lines(ReadAll(errors));
  ASSERT_EQ(status, 0) << ::testing::PrintToString(written) << ReadAll(errors);
  // The menu, runs, the star, game over, the house video, the offline reward, the pause.
  ASSERT_GE(written.size(), 8u);
  for (const std::string& file : written) {
    SCOPED_TRACE(file);
    ASSERT_EQ(file.rfind(scratch.dir.string(), 0), 0u) << "written outside --out";
    const Picture p = Read(file);
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);
    EXPECT_GT(p.rowsWithDetail, p.rows / 5) << "no more than the sky";
    // Its worst text's box, whole against bare: the line names the picture first.
    const std::string name = std::filesystem::path(file).filename().string();
    auto verdict = std::find_if(verdicts.begin(), verdicts.end(),
                                [&](const std::string& line) { return line.rfind(name + " layers: ", 0) == 0; });
    ASSERT_NE(verdict, verdicts.end()) << "no layers verdict";
    EXPECT_NE(verdict->find("reads on its own"), std::string::npos) << *verdict;
  }
}

}  // namespace
}  // namespace korvane
