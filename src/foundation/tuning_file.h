#pragma once
// Designer tuning read from a JSON file of data/: one top-level object whose members are
// records (one per component class, e.g. "Paddle"), each an object of field → value.
//
//   TuningFile file = TuningFile::Load(dataDir / "snake.json");   // throws TuningError
//   TuningRecord& paddle = file.Record("Paddle");
//   paddle.Read("spacing", p.spacing, Range{0.f, 10.f}).Read("startBallCount", p.startBallCount, Range{1, 1000});
//   file.Finish();                                                 // throws TuningError
//
// A field that the file leaves out keeps the value the object already has (its documented
// default). A value of the wrong type, outside the field's range, or a field or record that
// nobody reads is an error naming the file, the field, the value and what was expected: a
// typo in a data file must stop the game instead of silently playing with the default.
//
// Every numeric field (and Vector2, Vector3 and lists of numbers, per item) is read with the
// Range of values it accepts, both ends included, given at its one Read: a size, a count or a
// duration out of all proportion would otherwise make the game allocate or loop without end.
//
// Value types: bool, integers, float and double, std::string, Vector2 and Vector3 ([x, y] /
// [x, y, z]), Color ([r, g, b] or [r, g, b, a], each 0..1), std::vector of any of these, and
// nested records (Sub) and lists of records (List). Other types plug in by specialising
// TuningValue<T> (see below: Expected and Parse), and TuningRange<T> if they are numbers.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <list>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"

namespace korvane {

class TuningError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Conversion of one JSON value: Parse gives false when the value does not fit, Expected
// says what would have.
template <typename T, typename = void>
struct TuningValue;

template <>
struct TuningValue<bool> {
  static std::string Expected() { return "true or false"; }
  static bool Parse(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  }
};

template <typename T>
struct TuningValue<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string Expected() {
    return "a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max());
  }
  static bool Parse(const nlohmann::json& j, T& out) {
    if (j.is_number_unsigned()) {
      auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(v);
      return true;
    }
    if (!j.is_number_integer()) return false;
    auto v = j.get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <typename T>
struct TuningValue<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string Expected() { return "a number"; }
  static bool Parse(const nlohmann::json& j, T& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (v < static_cast<double>(std::numeric_limits<T>::lowest()) ||
        v > static_cast<double>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <>
struct TuningValue<std::string> {
  static std::string Expected() { return "a text"; }
  static bool Parse(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  }
};

namespace detail {
// Fills out[0..n) from an array of minCount to maxCount numbers; the rest of `out` is kept.
bool ParseFloats(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount);
}  // namespace detail

template <>
struct TuningValue<Vector2> {
  static std::string Expected() { return "[x, y]"; }
  static bool Parse(const nlohmann::json& j, Vector2& out) {
    float v[2];
    if (!detail::ParseFloats(j, v, 2, 2)) return false;
    out = {v[0], v[1]};
    return true;
  }
};

template <>
struct TuningValue<Vector3> {
  static std::string Expected() { return "[x, y, z]"; }
  static bool Parse(const nlohmann::json& j, Vector3& out) {
    float v[3];
    if (!detail::ParseFloats(j, v, 3, 3)) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }
};

template <>
struct TuningValue<Color> {
  static std::string Expected() { return "[r, g, b] or [r, g, b, a], each from 0 to 1"; }
  static bool Parse(const nlohmann::json& j, Color& out) {
    float v[4] = {0, 0, 0, 1};
    if (!detail::ParseFloats(j, v, 3, 4)) return false;
    for (float c : v)
      if (!(c >= 0 && c <= 1)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
};

template <typename T>
struct TuningValue<std::vector<T>> {
  static std::string Expected() { return "a list, each item " + TuningValue<T>::Expected(); }
  static bool Parse(const nlohmann::json& j, std::vector<T>& out) {
    if (!j.is_array()) return false;
    std::vector<T> parsed(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (!TuningValue<T>::Parse(j[i], parsed[i])) return false;
    out = std::move(parsed);
    return true;
  }
};

// The values a numeric field accepts, both ends included: Range{0.05f, 50.f}, Range{1, 1000}.
template <typename N>
struct Range {
  N min;
  N max;
};
template <typename N>
Range(N, N) -> Range<N>;

namespace detail {
std::string NumberText(double v);
std::string NumberText(float v);
template <typename N>
std::string NumberText(N v) requires std::is_integral_v<N> {
  return std::to_string(v);
}
template <typename N>
std::string RangeText(Range<N> r) {
  return "from " + NumberText(r.min) + " to " + NumberText(r.max);
}
}  // namespace detail

// Whether a parsed value lies in a range, and how to say which values would have: defined for
// the types that need a range; `needed` is false for the others (bool, text, colours).
template <typename T, typename = void>
struct TuningRange {
  static constexpr bool needed = false;
};

template <typename T>
struct TuningRange<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool needed = true;
  using Number = T;
  static bool Within(T v, Range<T> r) { return v >= r.min && v <= r.max; }
  static std::string Expected(Range<T> r) {
    return std::string(std::is_integral_v<T> ? "a whole number " : "a number ") + detail::RangeText(r);
  }
};

template <>
struct TuningRange<Vector2> {
  static constexpr bool needed = true;
  using Number = float;
  static bool Within(Vector2 v, Range<float> r) {
    return TuningRange<float>::Within(v.x, r) && TuningRange<float>::Within(v.y, r);
  }
  static std::string Expected(Range<float> r) { return "[x, y], each " + detail::RangeText(r); }
};

template <>
struct TuningRange<Vector3> {
  static constexpr bool needed = true;
  using Number = float;
  static bool Within(const Vector3& v, Range<float> r) {
    return TuningRange<float>::Within(v.x, r) && TuningRange<float>::Within(v.y, r) &&
           TuningRange<float>::Within(v.z, r);
  }
  static std::string Expected(Range<float> r) { return "[x, y, z], each " + detail::RangeText(r); }
};

template <typename T>
struct TuningRange<std::vector<T>, std::enable_if_t<TuningRange<T>::needed>> {
  static constexpr bool needed = true;
  using Number = typename TuningRange<T>::Number;
  static bool Within(const std::vector<T>& v, Range<Number> r) {
    for (const T& item : v)
      if (!TuningRange<T>::Within(item, r)) return false;
    return true;
  }
  static std::string Expected(Range<Number> r) { return "a list, each item " + TuningRange<T>::Expected(r); }
};

// One record of a tuning file. Every field read is noted, so that the file can reject the
// fields nobody asked for.
class TuningRecord {
 public:
  TuningRecord(std::string file, std::string path, const nlohmann::json* value);

  // Overwrites `out` when the field is present; throws TuningError when its value does not fit.
  template <typename T>
  TuningRecord& Read(std::string_view field, T& out) {
    static_assert(!TuningRange<T>::needed, "a numeric field is read with its range: Read(field, out, Range{min, max})");
    const nlohmann::json* v = Take(field);
    if (!v) return *this;
    T parsed = out;
    if (!TuningValue<T>::Parse(*v, parsed)) Fail(field, *v, TuningValue<T>::Expected());
    out = std::move(parsed);
    return *this;
  }
  // The same for a number (or numbers): the value must also lie in `range`. So must the value
  // `out` keeps when the file leaves the field out, so that a default can never escape it.
  template <typename T, typename N>
  TuningRecord& Read(std::string_view field, T& out, Range<N> range) {
    using Number = typename TuningRange<T>::Number;
    static_assert(!(std::is_integral_v<Number> && std::is_floating_point_v<N>), "a whole-number field has a whole-number range");
    const Range<Number> r{static_cast<Number>(range.min), static_cast<Number>(range.max)};
    const nlohmann::json* v = Take(field);
    if (!v) {
      if (!TuningRange<T>::Within(out, r)) Fail(field, ToJson(out), TuningRange<T>::Expected(r) + " (the default)");
      return *this;
    }
    T parsed = out;
    if (!TuningValue<T>::Parse(*v, parsed) || !TuningRange<T>::Within(parsed, r))
      Fail(field, *v, TuningRange<T>::Expected(r));
    out = std::move(parsed);
    return *this;
  }
  // Like Read, for a field the file must give.
  template <typename T, typename... R>
  TuningRecord& Require(std::string_view field, T& out, R... range) {
    if (!Has(field)) Fail(field, nlohmann::json(), "a value (the field is missing)");
    return Read(field, out, range...);
  }
  bool Has(std::string_view field) const;

  // A nested record; an absent one reads as empty (every field keeps its value). Throws
  // TuningError when the field holds something else than an object.
  TuningRecord& Sub(std::string_view field);
  // A list of records; absent reads as empty; anything but a list of objects throws.
  std::vector<TuningRecord*> List(std::string_view field);

  const std::string& path() const { return path_; }
  // Throws TuningError naming the first field nobody read, here or in a nested record.
  void RejectUnread() const;
  [[noreturn]] void Fail(std::string_view field, const nlohmann::json& value, std::string_view expected) const;

 private:
  const nlohmann::json* Take(std::string_view field);
  template <typename T>
  static nlohmann::json ToJson(const T& v) {
    if constexpr (std::is_same_v<T, Vector2>) return nlohmann::json::array({v.x, v.y});
    else if constexpr (std::is_same_v<T, Vector3>) return nlohmann::json::array({v.x, v.y, v.z});
    else if constexpr (std::is_arithmetic_v<T>) return v;
    else return nlohmann::json(v);
  }

  std::string file_;
  std::string path_;  // "Paddle", "SpawnManager.lines[2]"
  const nlohmann::json* value_;  // an object, or null for an absent record
  std::vector<std::string> read_;
  std::list<TuningRecord> children_;  // a list keeps the addresses handed out stable
};

class TuningFile {
 public:
  static constexpr int kMaxDepth = 64;

  // Reads and parses the file; throws TuningError when it is missing or not a regular file,
  // is not JSON (or nests deeper than kMaxDepth, or gives a key twice in one object), or is
  // not an object of records.
  static TuningFile Load(const std::filesystem::path& file);
  // The same from text, for tests and tools; `name` stands for the file in messages.
  static TuningFile Parse(std::string_view text, std::string name);

  // Variants of the tuning given on the command line ("Record.field=value", or
  // "Record.sub.field=value" for a nested record): each replaces that field in whichever file
  // holds the record, as the file is parsed, so the value meets the same type and range checks
  // as the file's own. The value is JSON ("40", "0.5", "true", "[2, 2]") or else a text.
  // They hold for every file parsed until they are set again.
  static void SetOverrides(const std::vector<std::string>& assignments);
  // The overrides whose record no file parsed since SetOverrides holds.
  static std::vector<std::string> UnmatchedOverrides();

  TuningFile(TuningFile&&) noexcept = default;
  TuningFile& operator=(TuningFile&&) noexcept = default;

  // The record of that name; an absent one reads as empty. Asking again gives the same record,
  // so that a scene rebuilt from the same file applies it again.
  TuningRecord& Record(std::string_view name);
  // Throws TuningError for a record or field of the file that no Record/Read asked for.
  // Call once every record has been applied.
  void Finish();

  const std::string& name() const { return name_; }

 private:
  TuningFile(std::string name, nlohmann::json root) : name_(std::move(name)), root_(std::move(root)) {}

  std::string name_;
  nlohmann::json root_;
  std::list<TuningRecord> records_;
};

}  // namespace korvane
