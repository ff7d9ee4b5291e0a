#include "platform/physics/layer_mask.h"

#include <array>
#include <string>

#include "platform/core/log.h"

namespace korvane {
namespace {

// The game's layers; the rest are unnamed and free for tests and tools.
constexpr std::array<std::string_view, LayerMask::kLayerCount> kNames = {
    "Default", "FireBalls", "Player", "Level", "DefaultBalls"};

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return kNames[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer < 0) {
      Log::Error("LayerMask::GetMask: no layer is named '" + std::string(n) + "'");
      continue;
    }
    mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

}  // namespace korvane
