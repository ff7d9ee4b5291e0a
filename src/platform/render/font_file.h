#pragma once
// The game's font (DejaVu Sans Bold, copied into the build tree from its Debian package):
// looked for next to the program, then one folder up (tests and benchmarks live below the
// game), then where the package installs it.
#include <filesystem>

namespace korvane {

// Empty when the font is nowhere to be found.
std::filesystem::path FindFontFile();

}  // namespace korvane
