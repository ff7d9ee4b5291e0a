/*
 * Keeps colours and floats in two separate lists searched by exact name, so one name may hold both
 * a colour and a float. Setters overwrite in place or append.
 */
#include "platform/render/material.h"

#include <algorithm>

namespace korvane {
namespace {
// A template so that const getters receive a const iterator and setters a writable one; an absent
// name yields end().
template <typename V>
auto FindProperty(V& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}
}  // namespace

Color Material::GetColor(std::string_view property) const {
  auto it = FindProperty(colors_, property);
  return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
  auto it = FindProperty(colors_, property);
  if (it == colors_.end()) colors_.emplace_back(std::string(property), value);
  else it->second = value;
}

bool Material::HasColor(std::string_view property) const { return FindProperty(colors_, property) != colors_.end(); }

// A stored 0 looks the same as a missing property here; HasFloat tells them apart.
float Material::GetFloat(std::string_view property) const {
  auto it = FindProperty(floats_, property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  auto it = FindProperty(floats_, property);
  if (it == floats_.end()) floats_.emplace_back(std::string(property), value);
  else it->second = value;
}

bool Material::HasFloat(std::string_view property) const { return FindProperty(floats_, property) != floats_.end(); }

}  // namespace korvane
