/*
 * Keeps one process-wide table of layer names and searches it in index order. SetLayerName and
 * GetMask both resolve names through NameToLayer, so uniqueness and masks follow the same exact
 * match.
 */
#include "platform/physics/layer_mask.h"

#include <array>
#include <string>

#include "platform/core/log.h"

namespace korvane {
namespace {

// Like the collision matrix, the names are settings of the whole process.
std::array<std::string, LayerMask::kLayerCount>& Names() {
  // Built on the first call, so it is ready even for another file's static initialiser.
  static std::array<std::string, LayerMask::kLayerCount> names;
  return names;
}

}  // namespace

void LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("LayerMask::SetLayerName: layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  // An empty name finds no holder, so several layers can be unnamed.
  const int holder = NameToLayer(name);
  if (holder >= 0 && holder != layer) {
    Log::Error("LayerMask::SetLayerName: '" + std::string(name) + "' already names layer " + std::to_string(holder));
    return;
  }
  Names()[static_cast<size_t>(layer)] = name;
}

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings and would match here.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (Names()[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  // The view points into the table; renaming the layer can invalidate it.
  return Names()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer < 0) {
      Log::Error("LayerMask::GetMask: no layer is named '" + std::string(n) + "'");
      continue;
    }
    // Layers 0 and 4 give 1 | 16 = 17. Layer 31 sets the sign bit, so that mask is a negative int.
    mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

}  // namespace korvane
