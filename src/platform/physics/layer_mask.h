#pragma once
// The physics layers by name. A scene object's layer is an index 0..31; the game looks its
// layers up by name once ("Player" → 2) and keeps the numbers.
#include <initializer_list>
#include <string_view>

namespace korvane {

struct LayerMask {
  static constexpr int kLayerCount = 32;
  static constexpr int kDefault = 0;

  // -1 when no layer has this name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string_view LayerToName(int layer);
  // One bit per named layer; an unknown name logs an error and adds no bit.
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace korvane
