#include "platform/core/prefs.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"

namespace korvane::Prefs {
namespace {

using Value = std::variant<int32_t, float, std::string>;

using Values = std::map<std::string, Value, std::less<>>;

// Entries made at load for keys first set later (the first best score comes mid-run), so that
// such a set takes no memory in play; a key of up to kSpareKeyChars fits its entry's room.
constexpr size_t kSpareEntries = 8;
constexpr size_t kSpareKeyChars = 31;

struct Store {
  bool loaded = false;
  Values values;
  std::vector<Values::node_type> spares;
  // Why the file could not be used, when it could not; it is moved aside before the first
  // write replaces it, so that nothing it held is lost.
  std::string unreadable;
  bool moveAside = false;
  std::string buffer;  // the document as last written
  std::filesystem::path fileDir, file;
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

void TopUpSpares(Store& s) {
  s.spares.reserve(kSpareEntries);
  while (s.spares.size() < kSpareEntries) {
    std::string key;
    key.reserve(kSpareKeyChars);
    Values one;
    one.emplace(std::move(key), Value{});
    s.spares.push_back(one.extract(one.begin()));
  }
}

// The file is a JSON object of {"key": {"int": 1}} / {"float": 0.5} / {"string": "x"}.
void LoadFile(Store& s) {
  s.loaded = true;
  TopUpSpares(s);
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

// The length of the UTF-8 sequence at text[i], or 0 when it is not one: the reader refuses
// a document with broken UTF-8, and that must not cost every other key.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned lead = at(0);
  size_t n = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range (RFC 3629: no overlongs, no surrogates)
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  if (n == 0 || i + n > text.size() || at(1) < low || at(1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((at(k) & 0xC0) != 0x80) return 0;
  return n;
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      const size_t n = Utf8Length(text, i);
      if (n == 0) {
        out += "\\ufffd";
      } else {
        out.append(text.substr(i, n));
        i += n - 1;
      }
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

template <typename T>
void AppendNumber(std::string& out, T value) {
  char digits[32];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  if (ec != std::errc{}) return;
  out.append(digits, end);
}

// The document is written by hand into one kept buffer, and the file's path is kept too: the
// best score is stored the moment a run ends, and play allocates nothing.
const std::filesystem::path& CachedFilePath(Store& s) {
  if (s.file.empty() || s.fileDir.native() != AppInfo::PersistentDataPath().native()) {
    s.fileDir = AppInfo::PersistentDataPath();
    s.file = FilePath();
  }
  return s.file;
}

bool WriteFile(Store& s) {
  if (!MoveUnreadableFileAside(s)) return false;
  std::string& doc = s.buffer;
  doc.clear();
  doc += '{';
  for (const auto& [key, value] : s.values) {
    if (doc.size() > 1) doc += ',';
    doc += "\n ";
    AppendString(doc, key);
    if (auto i = std::get_if<int32_t>(&value)) {
      doc += ": {\"int\": ";
      AppendNumber(doc, *i);
    } else if (auto f = std::get_if<float>(&value)) {
      doc += ": {\"float\": ";
      // JSON has no infinities: such a value reads back as missing, as before.
      if (std::isfinite(*f)) AppendNumber(doc, *f);
      else doc += "null";
    } else {
      doc += ": {\"string\": ";
      AppendString(doc, std::get<std::string>(value));
    }
    doc += '}';
  }
  doc += "\n}\n";
  std::string error;
  if (!WriteFileAtomically(CachedFilePath(s), doc, &error)) {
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
  } else if (!s.spares.empty()) {
    Values::node_type entry = std::move(s.spares.back());
    s.spares.pop_back();
    entry.key().assign(key);
    entry.mapped() = std::move(value);
    s.values.insert(std::move(entry));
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
