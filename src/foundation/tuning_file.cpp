#include "foundation/tuning_file.h"

#include <algorithm>

#include "platform/core/atomic_file.h"

namespace korvane {
namespace {

// The offending value as it stands in the file, cut short so that a long list stays readable.
std::string Shown(const nlohmann::json& value) {
  if (value.is_null()) return "nothing";
  std::string text = value.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

}  // namespace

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
      throw TuningError(file_ + ": " + path_ + "." + it.key() + ": unknown field (value " + Shown(it.value()) + ")");
  }
  for (const auto& c : children_) c.RejectUnread();
}

void TuningRecord::Fail(std::string_view field, const nlohmann::json& value, std::string_view expected) const {
  throw TuningError(file_ + ": " + path_ + "." + std::string(field) + ": expected " + std::string(expected) +
                    ", got " + Shown(value));
}

TuningFile TuningFile::Load(const std::filesystem::path& file) {
  std::string text;
  if (!ReadWholeFile(file, text)) throw TuningError(file.string() + ": cannot read the file");
  return Parse(text, file.string());
}

TuningFile TuningFile::Parse(std::string_view text, std::string name) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    throw TuningError(name + ": not valid JSON (" + e.what() + ")");
  }
  if (!root.is_object()) throw TuningError(name + ": expected an object of records, got " + Shown(root));
  for (auto it = root.begin(); it != root.end(); ++it)
    if (!it.value().is_object())
      throw TuningError(name + ": " + it.key() + ": expected a record { \"field\": value, ... }, got " +
                        Shown(it.value()));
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
    if (!known) throw TuningError(name_ + ": " + it.key() + ": unknown record");
  }
  for (const auto& r : records_) r.RejectUnread();
}

}  // namespace korvane
