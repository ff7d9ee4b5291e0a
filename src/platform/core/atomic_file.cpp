#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace korvane {
namespace {
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::string* error) {
  // One fixed temporary name per target: a write cut short by a kill leaves at most one
  // stale temporary file, which the next write replaces. The game is the file's only writer.
  // The name is built on the stack: the profile is written every second, without allocating.
  constexpr std::string_view kSuffix = ".tmp";
  char tmp[PATH_MAX];
  const std::string& target = path.native();
  if (target.size() + kSuffix.size() >= sizeof tmp) {
    errno = ENAMETOOLONG;
    return Fail(error, "cannot create " + target + std::string(kSuffix));
  }
  std::memcpy(tmp, target.data(), target.size());
  std::memcpy(tmp + target.size(), kSuffix.data(), kSuffix.size());
  tmp[target.size() + kSuffix.size()] = '\0';
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  int fd = ::open(tmp, kFlags, 0644);
  if (fd < 0 && errno == ENOENT && path.has_parent_path()) {
    // The directory is missing (a first save, or one deleted behind our back).
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    fd = ::open(tmp, kFlags, 0644);
  }
  if (fd < 0) return Fail(error, std::string("cannot create ") + tmp);
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(error, std::string("cannot write ") + tmp);
      ::close(fd);
      ::unlink(tmp);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    Fail(error, std::string("cannot close ") + tmp);
    ::unlink(tmp);
    return false;
  }
  if (::rename(tmp, path.c_str()) != 0) {
    Fail(error, std::string("cannot rename ") + tmp);
    ::unlink(tmp);
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  content = std::move(ss).str();
  return true;
}

}  // namespace korvane
