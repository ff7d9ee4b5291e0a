#pragma once
// The typed form of the text variant: the stored text read as a JSON document into a T (through
// nlohmann's from_json for T). T's empty value when nothing is stored; a text that is not such a
// document throws nlohmann::json::exception.
#include <nlohmann/json.hpp>

#include "persistence/utilities.h"

namespace korvane::Utilities {

template <class T>
T LoadJsonData(std::string_view key, const Location& location = {}, const Extension& extension = {}) {
  std::optional<std::string> text = LoadJsonData(key, location, extension);
  if (!text) return T{};
  return nlohmann::json::parse(*text).get<T>();
}

}  // namespace korvane::Utilities
