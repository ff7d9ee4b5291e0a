#pragma once
// The persistent data directory a run holds for its whole life. Claiming it creates it when
// missing, proves it writable and locks it (flock on DIR/.lock), so that a second game on the
// same directory is refused instead of the two overwriting each other's saves. The lock goes
// with the process, however it ends: a killed game leaves nothing that blocks the next start.
// A temporary directory (headless runs without --data-dir) is removed when released.
#include <filesystem>
#include <memory>
#include <string>

namespace korvane {

class DataDirectory {
 public:
  // Nullptr, with a one-line reason in `error`, when the directory cannot be created or
  // written, or another process holds it.
  static std::unique_ptr<DataDirectory> Claim(const std::filesystem::path& dir, std::string& error);
  // A fresh, empty directory under the system's temporary folder, removed when released.
  static std::unique_ptr<DataDirectory> ClaimTemporary(std::string& error);

  ~DataDirectory();
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool temporary() const { return temporary_; }

 private:
  DataDirectory(std::filesystem::path path, int lockFd, bool temporary)
      : path_(std::move(path)), lockFd_(lockFd), temporary_(temporary) {}

  std::filesystem::path path_;
  int lockFd_;
  bool temporary_;
};

}  // namespace korvane
