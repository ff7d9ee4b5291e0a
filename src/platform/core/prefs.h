#pragma once
// Persistent key-value preferences: integers, floats and texts under text keys, kept in one
// file ("prefs.json") in the persistent data directory. Every change is written through at
// once, atomically, so a kill never loses or tears a stored value.
//
// A file that cannot be used (not a regular file, over 1 MiB, not JSON, nested too deep, not an
// object) gives empty preferences; before the first write replaces it, it is moved aside to
// "prefs.json.unreadable-N" with one log line, so that nothing it held is lost.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::Prefs {

// A missing key, or one holding another type, gives the default.
int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = "");

// Each returns false when the file could not be written (the value is kept in memory and
// the next write retries); an unchanged value writes nothing and returns true.
bool SetInt(std::string_view key, int32_t value);
bool SetFloat(std::string_view key, float value);
bool SetString(std::string_view key, std::string_view value);

bool HasKey(std::string_view key);
bool DeleteKey(std::string_view key);
bool DeleteAll();

// Writes the file now (changes are already written through; this retries a failed write).
bool Save();

// Why the preferences file was unusable when it was read; empty when it was fine or missing.
// The save files, whose ids live here, then know that a missing id is damage, not a reset.
const std::string& UnreadableFileReason();

// Forgets what was read so the next access reads the file of the current data directory.
// Used when the data directory changes and by tests.
void Reload();

}  // namespace korvane::Prefs
