#pragma once
// The physics layers by name. A scene object's layer is an index 0..31. The engine names no
// layer: the game names its layers once at start-up, then looks them up by name ("Water" →
// 4) and keeps the numbers.
#include <initializer_list>
#include <string_view>

namespace korvane {

struct LayerMask {
  static constexpr int kLayerCount = 32;
  static constexpr int kDefault = 0;

  // Names a layer, replacing its earlier name; an empty name leaves it unnamed. Logs an error
  // and changes nothing for a layer outside 0..31 or a name another layer already has.
  static void SetLayerName(int layer, std::string_view name);
  // -1 when no layer has this name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string_view LayerToName(int layer);
  // One bit per named layer; an unknown name logs an error and adds no bit.
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace korvane
