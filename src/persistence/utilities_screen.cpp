#include "persistence/utilities_screen.h"

#include <charconv>
#include <string_view>

#include "platform/core/app_info.h"
#include "platform/core/log.h"

namespace korvane::Utilities {
namespace {

struct Known {
  std::string_view text;
  EAspectRatio ratio;
  std::string_view label;
};

constexpr Known kKnown[] = {
    {"1.33", EAspectRatio::Aspect_3_4, "4:3"},     {"0.75", EAspectRatio::Aspect_3_4, "4:3"},
    {"0.67", EAspectRatio::Aspect_2_3, "3:2"},     {"1.50", EAspectRatio::Aspect_2_3, "3:2"},
    {"0.62", EAspectRatio::Aspect_10_16, "10:16"}, {"1.60", EAspectRatio::Aspect_10_16, "10:16"},
    {"0.56", EAspectRatio::Aspect_9_16, "9:16"},   {"1.77", EAspectRatio::Aspect_9_16, "9:16"},
    {"0.46", EAspectRatio::Aspect_9_195, "9:19.5"}, {"2.16", EAspectRatio::Aspect_9_195, "9:19.5"},
};

// The first four characters of the ratio written with `decimals` decimals, in the invariant
// format (a comma locale would otherwise match nothing).
std::string_view Prefix(float ratio, int decimals, char (&buffer)[32]) {
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, ratio, std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  return std::string_view(buffer, static_cast<size_t>(end - buffer)).substr(0, 4);
}

}  // namespace

EAspectRatio AspectRatioOf(int width, int height) {
  float ratio = static_cast<float>(width) / static_cast<float>(height);
  // Rounded to two decimals first; the table's 1.77, 2.16 and 0.62 are the truncated forms of
  // 16:9, 19.5:9 and 10:16, which rounding never yields, so truncation is tried second.
  char buffer[32];
  for (int decimals : {2, 6}) {
    std::string_view text = Prefix(ratio, decimals, buffer);
    for (const Known& k : kKnown) {
      if (k.text == text) {
        Log::Info(k.label);
        return k.ratio;
      }
    }
  }
  return EAspectRatio::AspectUnkown;
}

EAspectRatio GetAspectRatio() { return AspectRatioOf(AppInfo::ScreenWidth(), AppInfo::ScreenHeight()); }

bool IsGameServicesAvailable() { return true; }

}  // namespace korvane::Utilities
