#pragma once
// Whole-file replacement that a kill at any instant cannot tear: the content goes to a
// temporary file beside the target ("<name>.tmp"), which is closed and renamed over the
// target. It is not fsync'ed: a killed process loses nothing, a power cut may lose the
// last writes the system had not yet flushed.
//
// Reading takes regular files only: a FIFO or a device in place of a file would block the
// game or feed it without end.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Returns false and fills `error` when the file could not be written; the old file then
// stays as it was. The parent directory is created when missing.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::string* error = nullptr);

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct FileRead {
  ReadStatus status = ReadStatus::Failed;
  std::string error;  // why, for every status but Ok and Missing
};

// Reads a whole regular file of at most `maxBytes` bytes. Anything else is refused without
// blocking: the file is opened non-blocking and checked before a byte is read.
FileRead ReadRegularFile(const std::filesystem::path& path, std::string& content, size_t maxBytes);

// ReadRegularFile without a size limit; false for every failure.
bool ReadWholeFile(const std::filesystem::path& path, std::string& content);

// Renames a file (of any type) to "<name>.unreadable-N" with the first N from 1 up that is
// free, never replacing an earlier one. The new path, or nothing (and why) when it failed.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace korvane
