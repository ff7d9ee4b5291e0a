#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstring>
#include <limits>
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

FileRead ReadRegularFile(const std::filesystem::path& path, std::string& content, size_t maxBytes) {
  FileRead result;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) result.status = ReadStatus::Missing;
    else Fail(&result.error, "cannot open " + path.string());
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Fail(&result.error, "cannot examine " + path.string());
  } else if (!S_ISREG(st.st_mode)) {
    result.status = ReadStatus::NotRegular;
    result.error = path.string() + " is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    result.status = ReadStatus::TooLarge;
    result.error = path.string() + " holds " + std::to_string(st.st_size) + " bytes, more than the " +
                   std::to_string(maxBytes) + " allowed";
  } else {
    // Read to the end, since the file may have grown since fstat, but never far past the limit.
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    char more[4096];
    while (got <= maxBytes) {
      const bool intoBytes = got < bytes.size();
      ssize_t n = intoBytes ? ::read(fd, bytes.data() + got, bytes.size() - got) : ::read(fd, more, sizeof more);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Fail(&result.error, "cannot read " + path.string());
        ::close(fd);
        return result;
      }
      if (n == 0) break;
      if (!intoBytes) bytes.append(more, static_cast<size_t>(n));
      got += static_cast<size_t>(n);
    }
    if (got > maxBytes) {
      result.status = ReadStatus::TooLarge;
      result.error = path.string() + " holds more than the " + std::to_string(maxBytes) + " bytes allowed";
    } else {
      bytes.resize(got);
      content = std::move(bytes);
      result.status = ReadStatus::Ok;
    }
  }
  ::close(fd);
  return result;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& content) {
  return ReadRegularFile(path, content, std::numeric_limits<size_t>::max()).status == ReadStatus::Ok;
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string* error) {
  constexpr int kMostCopies = 1000;
  for (int n = 1; n <= kMostCopies; ++n) {
    std::filesystem::path target = path.string() + ".unreadable-" + std::to_string(n);
    // RENAME_NOREPLACE makes "is the name free" and the rename one step; file systems without
    // it get the two steps, which is enough for the game being the directory's only writer.
    int rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      std::error_code ec;
      if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) continue;
      rc = ::rename(path.c_str(), target.c_str());
    }
    if (rc == 0) return target;
    if (errno != EEXIST) {
      Fail(error, "cannot move " + path.string() + " to " + target.string());
      return std::nullopt;
    }
  }
  if (error) *error = "cannot move " + path.string() + " aside: " + std::to_string(kMostCopies) + " copies are there";
  return std::nullopt;
}

}  // namespace korvane
