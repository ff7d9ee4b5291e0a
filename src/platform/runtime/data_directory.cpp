/*
 * Claim goes through create, check, probe and lock in that order, and the object it returns owns
 * the open lock descriptor until its destructor closes it. ClaimTemporary makes a uniquely named
 * folder and passes it through the same Claim. Each failure returns null with the reason in
 * `error`, and no descriptor stays open.
 */
#include "platform/runtime/data_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace korvane {
namespace {

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Creating and removing a file is the only sure test: permissions, a read-only file system and
// root's exemptions all show in it.
bool CanCreateFilesIn(const std::filesystem::path& dir, std::string& why) {
  std::string probe = (dir / ".write-test-XXXXXX").string();
  // mkstemp writes the chosen name over the X's in `probe` itself, so the unlink below removes the
  // file just made.
  int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

std::unique_ptr<DataDirectory> DataDirectory::Claim(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create the data directory " + Quoted(dir) + ": " + ec.message();
    return nullptr;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "the data directory " + Quoted(dir) + " is not a directory";
    return nullptr;
  }
  std::string why;
  if (!CanCreateFilesIn(dir, why)) {
    error = "cannot write in the data directory " + Quoted(dir) + ": " + why;
    return nullptr;
  }
  const std::filesystem::path lockPath = dir / ".lock";
  // Close-on-exec matters because a flock lock lasts while any copy of the descriptor is open: a
  // program started from here would otherwise inherit it and keep the directory locked.
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + Quoted(lockPath) + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno before the message is built.
    const int err = errno;
    ::close(fd);
    error = err == EWOULDBLOCK ? "the data directory " + Quoted(dir) + " is in use by another Korvane process"
                               : "cannot lock " + Quoted(lockPath) + ": " + std::strerror(err);
    return nullptr;
  }
  return std::unique_ptr<DataDirectory>(new DataDirectory(dir, fd, false));
}

std::unique_ptr<DataDirectory> DataDirectory::ClaimTemporary(std::string& error) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = "no temporary folder for the data directory: " + ec.message();
    return nullptr;
  }
  std::string pattern = (base / "korvane-run-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    error = "cannot create a temporary data directory in " + Quoted(base) + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<DataDirectory> claimed = Claim(pattern, error);
  if (!claimed) {
    // No object exists yet whose destructor would remove the new folder.
    std::filesystem::remove_all(pattern, ec);
    return nullptr;
  }
  // Claim builds every directory as permanent; only from here on does the destructor delete the
  // folder.
  claimed->temporary_ = true;
  return claimed;
}

DataDirectory::~DataDirectory() {
  ::close(lockFd_);  // releases the lock
  if (temporary_) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

}  // namespace korvane
