#pragma once
// Directory helpers of `Utilities`. Both raise file system errors to the caller.
#include <filesystem>
#include <string>

namespace korvane::Utilities {

// One MD5 over every file below `directory`, in order of their path text: each file's path
// (with `directory` as its prefix, in UTF-8) and then its bytes. 32 lower-case hex digits.
std::string CreateDirectoryMd5(const std::filesystem::path& directory);

// Deletes every file in `directory`, then every sub-directory with its content; the directory
// itself stays.
void Empty(const std::filesystem::path& directory);

}  // namespace korvane::Utilities
