#include "platform/core/prefs.h"

#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"

namespace korvane::Prefs {
namespace {

using Value = std::variant<int32_t, float, std::string>;

struct Store {
  bool loaded = false;
  std::map<std::string, Value, std::less<>> values;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::filesystem::path FilePath() { return AppInfo::PersistentDataPath() / "prefs.json"; }

// The file is a JSON object of {"key": {"int": 1}} / {"float": 0.5} / {"string": "x"}.
void LoadFile(Store& s) {
  s.loaded = true;
  s.values.clear();
  std::string text;
  if (!ReadWholeFile(FilePath(), text)) return;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Warning("preferences file " + FilePath().string() + " is unreadable; starting with empty preferences");
    return;
  }
  for (auto& [key, entry] : doc.items()) {
    if (!entry.is_object() || entry.size() != 1) continue;
    if (auto i = entry.find("int"); i != entry.end() && i->is_number_integer()) {
      s.values[key] = i->get<int32_t>();
    } else if (auto f = entry.find("float"); f != entry.end() && f->is_number()) {
      s.values[key] = f->get<float>();
    } else if (auto t = entry.find("string"); t != entry.end() && t->is_string()) {
      s.values[key] = t->get<std::string>();
    }
  }
}

Store& Loaded() {
  Store& s = TheStore();
  if (!s.loaded) LoadFile(s);
  return s;
}

bool WriteFile(const Store& s) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : s.values) {
    if (auto i = std::get_if<int32_t>(&value)) doc[key] = {{"int", *i}};
    else if (auto f = std::get_if<float>(&value)) doc[key] = {{"float", *f}};
    else doc[key] = {{"string", std::get<std::string>(value)}};
  }
  std::string error;
  if (!WriteFileAtomically(FilePath(), doc.dump(1), &error)) {
    Log::Error("cannot save preferences: " + error);
    return false;
  }
  return true;
}

template <typename T>
T Get(std::string_view key, T defaultValue) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (auto v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

template <typename T>
bool Set(std::string_view key, T value) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    if (auto v = std::get_if<T>(&it->second); v && *v == value) return true;
    it->second = std::move(value);
  } else {
    s.values.emplace(std::string(key), std::move(value));
  }
  return WriteFile(s);
}

}  // namespace

int32_t GetInt(std::string_view key, int32_t defaultValue) { return Get<int32_t>(key, defaultValue); }
float GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
std::string GetString(std::string_view key, std::string_view defaultValue) {
  return Get<std::string>(key, std::string(defaultValue));
}

bool SetInt(std::string_view key, int32_t value) { return Set<int32_t>(key, value); }
bool SetFloat(std::string_view key, float value) { return Set<float>(key, value); }
bool SetString(std::string_view key, std::string_view value) { return Set<std::string>(key, std::string(value)); }

bool HasKey(std::string_view key) { return Loaded().values.contains(key); }

bool DeleteKey(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return true;
  s.values.erase(it);
  return WriteFile(s);
}

bool DeleteAll() {
  Store& s = Loaded();
  s.values.clear();
  return WriteFile(s);
}

bool Save() { return WriteFile(Loaded()); }

void Reload() {
  TheStore().loaded = false;
  TheStore().values.clear();
}

}  // namespace korvane::Prefs
