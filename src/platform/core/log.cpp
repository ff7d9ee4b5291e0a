/*
 * Filters each line by the on/off switch, then hands it either to the innermost live capture or to
 * standard error. Captures form a stack through their outer pointers, and the switch and the stack
 * top are plain globals without locking.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace korvane {
namespace {
bool gEnabled = true;
LogCapture* gCapture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
  if (!gEnabled && level != LogLevel::Error) return;
  // Comes after the switch, so a capture misses infos and warnings while the log is off.
  if (gCapture) {
    gCapture->entries_.push_back({level, std::string(text)});
    return;
  }
  // The explicit length is needed because a string_view need not end in a null.
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
void SetEnabled(bool enabled) { gEnabled = enabled; }
bool Enabled() { return gEnabled; }
}  // namespace Log

// Captures must end in reverse order of creation, or gCapture is left on the wrong one.
LogCapture::LogCapture() : outer_(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = outer_; }

int LogCapture::Count(LogLevel level, std::string_view text) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.level == level && e.text.find(text) != std::string::npos) ++n;
  return n;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace korvane
