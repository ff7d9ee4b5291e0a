#pragma once
// The engine's log: plain text lines to standard error, switched on or off as a whole
// (the device tier decides). Tests capture it instead of reading stderr.
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// The on/off switch; errors are written even when the log is off, since they mean lost work.
void SetEnabled(bool enabled);
bool Enabled();
}  // namespace Log

// While alive, every log line is kept here (and not printed). Captures nest; the innermost wins.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // How many lines of this level contain the text.
  int Count(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const;
  void Clear() { entries_.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogEntry> entries_;
  LogCapture* outer_;
};

}  // namespace korvane
