/*
 * Digests a directory tree or clears a directory; both gather the paths first and only then touch
 * the files.
 */
#include "persistence/utilities_files.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "persistence/libcrypto.h"
#include "platform/core/atomic_file.h"

namespace korvane::Utilities {

std::string CreateDirectoryMd5(const std::filesystem::path& directory) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  // Directory iteration has no specified order; sorting makes an unchanged tree give the same
  // digest again.
  std::sort(files.begin(), files.end());
  Md5Stream md5;
  std::string content;
  for (const std::string& file : files) {
    if (!ReadWholeFile(file, content)) throw std::runtime_error("cannot read " + file);
    md5.Update(file);
    md5.Update(content);
  }
  return ToHex(md5.Finish(), /*upperCase=*/false);
}

void Empty(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> directories;
  // A link to a directory is listed with the files, so the link goes and its target stays. Nothing
  // is deleted while the iterator is still walking the directory.
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    (entry.is_directory() && !entry.is_symlink() ? directories : files).push_back(entry.path());
  for (const auto& file : files) std::filesystem::remove(file);
  for (const auto& dir : directories) std::filesystem::remove_all(dir);
}

}  // namespace korvane::Utilities
