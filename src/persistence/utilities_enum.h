#pragma once
// Parsing enumeration values from text, as .NET's Enum.Parse does: a member's name (case
// sensitive) or a number. Each enum that is parsed lists its names in EnumNames.
#include <array>
#include <charconv>
#include <string_view>
#include <type_traits>
#include <utility>

#include "persistence/audio_layer.h"
#include "persistence/utilities.h"
#include "persistence/utilities_screen.h"

namespace korvane {

template <class T>
struct EnumNames;

template <>
struct EnumNames<EAudioLayer> {
  static constexpr std::array<std::pair<std::string_view, EAudioLayer>, 2> kNames{
      {{"Sound", EAudioLayer::Sound}, {"Music", EAudioLayer::Music}}};
};

template <>
struct EnumNames<Utilities::ESaveTypes> {
  static constexpr std::array<std::pair<std::string_view, Utilities::ESaveTypes>, 2> kNames{
      {{"Readable", Utilities::ESaveTypes::Readable}, {"Unreadable", Utilities::ESaveTypes::Unreadable}}};
};

template <>
struct EnumNames<Utilities::EAspectRatio> {
  using E = Utilities::EAspectRatio;
  static constexpr std::array<std::pair<std::string_view, E>, 6> kNames{{{"Aspect_3_4", E::Aspect_3_4},
                                                                         {"Aspect_9_16", E::Aspect_9_16},
                                                                         {"Aspect_10_16", E::Aspect_10_16},
                                                                         {"Aspect_2_3", E::Aspect_2_3},
                                                                         {"Aspect_9_195", E::Aspect_9_195},
                                                                         {"AspectUnkown", E::AspectUnkown}}};
};

namespace Utilities {

// The default for an empty text or one that names no member and is no number.
template <class T>
T ToEnum(std::string_view text, T defaultValue) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  if (text.empty()) return defaultValue;
  for (const auto& [name, value] : EnumNames<T>::kNames)
    if (name == text) return value;
  std::underlying_type_t<T> n{};
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error == std::errc() && end == digits.data() + digits.size()) return static_cast<T>(n);
  return defaultValue;
}

}  // namespace Utilities
}  // namespace korvane
