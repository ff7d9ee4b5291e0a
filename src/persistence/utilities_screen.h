#pragma once
// Screen shape classification of `Utilities`.
#include <cstdint>

namespace korvane::Utilities {

enum class EAspectRatio : int32_t {
  Aspect_3_4 = 0,
  Aspect_9_16 = 1,
  Aspect_10_16 = 2,
  Aspect_2_3 = 3,
  Aspect_9_195 = 4,
  AspectUnkown = 5,
};

// Classifies width / height of the screen (either orientation) and logs the label of a known
// class ("4:3", "3:2", "10:16", "9:16", "9:19.5").
EAspectRatio GetAspectRatio();
// The same for a given size in pixels.
EAspectRatio AspectRatioOf(int width, int height);

bool IsGameServicesAvailable();

}  // namespace korvane::Utilities
