#include "foundation/tuning_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <system_error>
#include <unordered_set>

#include "platform/core/atomic_file.h"

namespace korvane {
namespace {

constexpr size_t kShownLength = 80;

// A text of the file as a message quotes it: cut after `length` bytes (never inside a UTF-8
// sequence), so that a huge value or key keeps the message one readable line.
std::string Cut(std::string text, size_t length = kShownLength) {
  if (text.size() <= length) return text;
  size_t end = length;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text + "\u2026";
}

// The offending value as it stands in the file.
std::string Shown(const nlohmann::json& value) {
  if (value.is_null()) return "nothing";
  return Cut(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Watches the parse as it goes: refuses a nesting deeper than TuningFile::kMaxDepth (a deep
// enough one would exhaust the stack of whatever walks it) and a key given twice in one
// object (the parser would silently keep only the last), and knows where it is, so that an
// error the parser raises can name the field.
class ParseWatch {
 public:
  explicit ParseWatch(const std::string& name) : name_(name) {}

  bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        StartElement();
        if (depth >= TuningFile::kMaxDepth)
          throw TuningError(Where() + "nested deeper than " + std::to_string(TuningFile::kMaxDepth) + " levels");
        frames_.push_back({event == Event::object_start, false, {}, {}, 0});
        break;
      case Event::key: {
        Frame& object = frames_.back();
        object.inValue = true;
        object.key = parsed.get<std::string>();
        if (!object.keys.insert(object.key).second) throw TuningError(Where() + "given twice in one record");
        break;
      }
      case Event::object_end:
      case Event::array_end:
        frames_.pop_back();
        EndElement();
        break;
      case Event::value:
        StartElement();
        EndElement();
        break;
    }
    return true;
  }

  // "snake.json: Paddle.spacing: ", or "snake.json: " at the top level; the path is cut short
  // like a value.
  std::string Where() const {
    std::string path;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (f.object) {
        if (!f.inValue) break;
        if (!path.empty()) path += '.';
        path += f.key;
      } else {
        // An element the parser failed on was not counted yet; one it is inside of was.
        size_t index = i + 1 == frames_.size() ? f.elements : f.elements - 1;
        path += "[" + std::to_string(index) + "]";
      }
    }
    return name_ + ": " + (path.empty() ? "" : Cut(path) + ": ");
  }

 private:
  struct Frame {
    bool object;
    bool inValue;                     // an object's current key is read, its value not yet
    std::string key;                  // an object's current key
    std::unordered_set<std::string> keys;  // and all its keys so far
    size_t elements;                  // an array's elements so far
  };

  void StartElement() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
  }
  void EndElement() {
    if (!frames_.empty()) frames_.back().inValue = false;
  }

  const std::string& name_;
  std::vector<Frame> frames_;
};

// The parser's message without its "[json.exception.parse_error.101] " tag, and the text it
// quotes as last read (which can be a whole long value) cut short like a value.
std::string ParserMessage(const nlohmann::json::exception& e) {
  std::string text = e.what();
  size_t tag = text.find("] ");
  if (text.starts_with("[json.exception.") && tag != std::string::npos) text.erase(0, tag + 2);
  for (std::string_view quote : {"last read: '", "parsing '"}) {
    size_t start = text.find(quote);
    size_t end = text.rfind('\'');
    if (start == std::string::npos || end == std::string::npos || end < start + quote.size()) continue;
    start += quote.size();
    text = text.substr(0, start) + Cut(text.substr(start, end - start)) + text.substr(end);
  }
  return Cut(text, 4 * kShownLength);
}

// The shortest text that reads back as the same number: 0.05, not 0.050000.
template <typename F>
std::string ShortestText(F v) {
  std::array<char, 32> buffer;
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::to_string(v);
}

struct Override {
  std::string text;               // as given, for messages
  std::vector<std::string> path;  // record, then fields
  nlohmann::json value;
  bool matched = false;
};

std::vector<Override>& Overrides() {
  static std::vector<Override> overrides;
  return overrides;
}

// Puts each override whose record the file has into it, making nested records on the way.
void ApplyOverrides(nlohmann::json& root, const std::string& name) {
  for (Override& o : Overrides()) {
    auto record = root.find(o.path[0]);
    if (record == root.end()) continue;
    o.matched = true;
    nlohmann::json* at = &*record;
    for (size_t i = 1; i + 1 < o.path.size(); ++i) {
      at = &(*at)[o.path[i]];
      if (at->is_null()) *at = nlohmann::json::object();
      if (!at->is_object()) throw TuningError(name + ": --set " + Cut(o.text) + ": " + o.path[i] + " is not a record");
    }
    (*at)[o.path.back()] = o.value;
  }
}

}  // namespace

void TuningFile::SetOverrides(const std::vector<std::string>& assignments) {
  std::vector<Override> overrides;
  for (const std::string& a : assignments) {
    Override o{a, {}, {}, false};
    const size_t eq = a.find('=');
    if (eq == std::string::npos) throw TuningError("--set " + Cut(a) + ": expected Record.field=value");
    for (size_t start = 0; start <= eq;) {
      size_t dot = std::min(a.find('.', start), eq);
      o.path.push_back(a.substr(start, dot - start));
      start = dot + 1;
    }
    if (o.path.size() < 2 || std::any_of(o.path.begin(), o.path.end(), [](const std::string& p) { return p.empty(); }))
      throw TuningError("--set " + Cut(a) + ": expected Record.field=value");
    const std::string value = a.substr(eq + 1);
    o.value = nlohmann::json::parse(value, nullptr, /*allow_exceptions=*/false);
    if (o.value.is_discarded()) o.value = value;
    overrides.push_back(std::move(o));
  }
  Overrides() = std::move(overrides);
}

std::vector<std::string> TuningFile::UnmatchedOverrides() {
  std::vector<std::string> out;
  for (const Override& o : Overrides())
    if (!o.matched) out.push_back(o.text);
  return out;
}

std::string detail::NumberText(double v) { return ShortestText(v); }
std::string detail::NumberText(float v) { return ShortestText(v); }

bool detail::ParseFloats(const nlohmann::json& j, float* out, size_t minCount, size_t maxCount) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!TuningValue<float>::Parse(j[i], out[i])) return false;
  }
  return true;
}

TuningRecord::TuningRecord(std::string file, std::string path, const nlohmann::json* value)
    : file_(std::move(file)), path_(std::move(path)), value_(value) {}

bool TuningRecord::Has(std::string_view field) const {
  return value_ && value_->find(field) != value_->end();
}

const nlohmann::json* TuningRecord::Take(std::string_view field) {
  if (!value_) return nullptr;
  auto it = value_->find(field);
  if (it == value_->end()) return nullptr;
  if (std::find(read_.begin(), read_.end(), field) == read_.end()) read_.emplace_back(field);
  return &*it;
}

TuningRecord& TuningRecord::Sub(std::string_view field) {
  std::string path = path_ + "." + std::string(field);
  for (auto& c : children_)
    if (c.path_ == path) return c;
  const nlohmann::json* v = Take(field);
  if (v && !v->is_object()) Fail(field, *v, "a record { \"field\": value, ... }");
  return children_.emplace_back(file_, std::move(path), v);
}

std::vector<TuningRecord*> TuningRecord::List(std::string_view field) {
  const nlohmann::json* v = Take(field);
  std::vector<TuningRecord*> out;
  if (!v) return out;
  if (!v->is_array()) Fail(field, *v, "a list of records [ { ... }, ... ]");
  for (size_t i = 0; i < v->size(); ++i) {
    std::string path = path_ + "." + std::string(field) + "[" + std::to_string(i) + "]";
    const nlohmann::json& item = (*v)[i];
    if (!item.is_object()) Fail(std::string(field) + "[" + std::to_string(i) + "]", item, "a record { ... }");
    TuningRecord* found = nullptr;
    for (auto& c : children_)
      if (c.path_ == path) found = &c;
    out.push_back(found ? found : &children_.emplace_back(file_, std::move(path), &item));
  }
  return out;
}

void TuningRecord::RejectUnread() const {
  if (!value_) return;
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    if (std::find(read_.begin(), read_.end(), it.key()) == read_.end())
      throw TuningError(file_ + ": " + path_ + "." + Cut(it.key()) + ": unknown field (value " + Shown(it.value()) + ")");
  }
  for (const auto& c : children_) c.RejectUnread();
}

void TuningRecord::Fail(std::string_view field, const nlohmann::json& value, std::string_view expected) const {
  throw TuningError(file_ + ": " + path_ + "." + std::string(field) + ": expected " + std::string(expected) +
                    ", got " + Shown(value));
}

TuningFile TuningFile::Load(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw TuningError(file.string() + ": not a regular file");
  std::string text;
  if (!ReadWholeFile(file, text)) throw TuningError(file.string() + ": cannot read the file");
  return Parse(text, file.string());
}

TuningFile TuningFile::Parse(std::string_view text, std::string name) {
  nlohmann::json root;
  ParseWatch watch(name);
  try {
    root = nlohmann::json::parse(text, std::ref(watch), /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    throw TuningError(watch.Where() + "not valid JSON (" + ParserMessage(e) + ")");
  } catch (const nlohmann::json::exception& e) {  // a number too large for a double: 1e400
    throw TuningError(watch.Where() + "a value out of reach (" + ParserMessage(e) + ")");
  }
  if (!root.is_object()) throw TuningError(name + ": expected an object of records, got " + Shown(root));
  for (auto it = root.begin(); it != root.end(); ++it)
    if (!it.value().is_object())
      throw TuningError(name + ": " + Cut(it.key()) + ": expected a record { \"field\": value, ... }, got " +
                        Shown(it.value()));
  ApplyOverrides(root, name);
  return TuningFile(std::move(name), std::move(root));
}

TuningRecord& TuningFile::Record(std::string_view name) {
  for (auto& r : records_)
    if (r.path() == name) return r;
  auto it = root_.find(name);
  return records_.emplace_back(name_, std::string(name), it == root_.end() ? nullptr : &*it);
}

void TuningFile::Finish() {
  for (auto it = root_.begin(); it != root_.end(); ++it) {
    bool known = std::any_of(records_.begin(), records_.end(), [&](const TuningRecord& r) { return r.path() == it.key(); });
    if (!known) throw TuningError(name_ + ": " + Cut(it.key()) + ": unknown record");
  }
  for (const auto& r : records_) r.RejectUnread();
}

}  // namespace korvane
