#include "platform/core/prefs.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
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
  // Why the file could not be used, when it could not; it is moved aside before the first
  // write replaces it, so that nothing it held is lost.
  std::string unreadable;
  bool moveAside = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::filesystem::path FilePath() { return AppInfo::PersistentDataPath() / "prefs.json"; }

// A few keys fit in a few hundred bytes, two levels deep; far more is not a file we wrote.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr int kMaxDepth = 16;

struct TooDeep {};

// Why `text` is not a preferences document, or nothing when `doc` now holds it.
std::optional<std::string> Parse(const std::string& text, nlohmann::json& doc) {
  try {
    doc = nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      if (depth > kMaxDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    return "nested deeper than " + std::to_string(kMaxDepth) + " levels";
  } catch (const nlohmann::json::exception& e) {
    return std::string("not JSON: ") + e.what();
  }
  if (!doc.is_object()) return std::string("not a JSON object");
  return std::nullopt;
}

// The file is a JSON object of {"key": {"int": 1}} / {"float": 0.5} / {"string": "x"}.
void LoadFile(Store& s) {
  s.loaded = true;
  s.values.clear();
  s.unreadable.clear();
  s.moveAside = false;
  std::string text;
  FileRead read = ReadRegularFile(FilePath(), text, kMaxFileBytes);
  if (read.status == ReadStatus::Missing) return;
  nlohmann::json doc;
  std::optional<std::string> why = read.status == ReadStatus::Ok ? Parse(text, doc) : read.error;
  if (why) {
    s.unreadable = *why;
    s.moveAside = true;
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

// Moves an unreadable file out of the way of the first write; false when it stays in the way.
bool MoveUnreadableFileAside(Store& s) {
  if (!s.moveAside) return true;
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(FilePath(), ec))) {
    s.moveAside = false;  // gone already: nothing left to keep
    return true;
  }
  std::string error;
  std::optional<std::filesystem::path> moved = MoveAside(FilePath(), &error);
  if (!moved) {
    Log::Error("preferences file " + FilePath().string() + " is unreadable (" + s.unreadable +
               ") and stays, since it cannot be moved aside: " + error);
    return false;
  }
  Log::Warning("preferences file " + FilePath().string() + " is unreadable (" + s.unreadable + "); moved it to " +
               moved->string() + " and started with empty preferences");
  s.moveAside = false;
  return true;
}

Store& Loaded() {
  Store& s = TheStore();
  if (!s.loaded) LoadFile(s);
  return s;
}

bool WriteFile(Store& s) {
  if (!MoveUnreadableFileAside(s)) return false;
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

const std::string& UnreadableFileReason() { return Loaded().unreadable; }

void Reload() {
  Store& s = TheStore();
  s.loaded = false;
  s.values.clear();
  s.unreadable.clear();
  s.moveAside = false;
}

}  // namespace korvane::Prefs
