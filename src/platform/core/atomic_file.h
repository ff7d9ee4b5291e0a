#pragma once
// Whole-file replacement that a kill at any instant cannot tear: the content goes to a
// temporary file beside the target ("<name>.tmp"), which is closed and renamed over the
// target. It is not fsync'ed: a killed process loses nothing, a power cut may lose the
// last writes the system had not yet flushed.
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

// Returns false and fills `error` when the file could not be written; the old file then
// stays as it was. The parent directory is created when missing.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::string* error = nullptr);

// Reads a whole file; false when it is missing or unreadable.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content);

}  // namespace korvane
