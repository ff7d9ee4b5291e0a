#include "persistence/save_slots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include "platform/core/atomic_file.h"
#include "platform/core/prefs.h"

namespace korvane {
namespace {

void WriteOrThrow(const std::filesystem::path& file, std::string_view content) {
  std::string error;
  if (!WriteFileAtomically(file, content, &error)) throw std::runtime_error(error);
}

void StoreIdOrThrow(const std::string& key, const std::string& id) {
  Prefs::SetString(key, id);
  // SetString reports nothing; a failed write would leave the old id on disk behind our back.
  if (!Prefs::Save()) throw std::runtime_error("cannot store the preference " + key);
}

}  // namespace

SaveSlots SlotsFor(std::string_view key, const std::filesystem::path& directory, std::string_view extension) {
  std::string name(key);
  std::string lastGood = name + "LastGood";
  return {{directory / (name + std::string(extension)), name + "MD5"},
          {directory / (lastGood + std::string(extension)), lastGood + "MD5"}};
}

SlotCheck CheckSlot(const SaveSlot& slot, const ContentId& contentId) {
  SlotCheck check;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(slot.file, ec) || !ReadWholeFile(slot.file, check.content)) {
    check.failure = "no save file";
    return check;
  }
  if (!Prefs::HasKey(slot.idKey)) {
    check.failure = "no integrity id";
    return check;
  }
  std::string why;
  std::optional<std::string> id = contentId(check.content, &why);
  if (!id) {
    check.failure = "malformed: " + why;
  } else if (*id != Prefs::GetString(slot.idKey)) {
    check.failure = "integrity id mismatch";
  } else {
    check.ok = true;
  }
  return check;
}

void CommitSave(const SaveSlots& slots, std::string_view content, const std::string& id,
                const ContentId& contentId) {
  // The id only changes when the message's length does; otherwise one atomic file write
  // suffices, since the old and the new file both match the stored id.
  if (!Prefs::HasKey(slots.main.idKey) || Prefs::GetString(slots.main.idKey) != id) {
    SlotCheck current = CheckSlot(slots.main, contentId);
    if (current.ok) {
      // File first, then its id: until the id is stored the main pair still loads.
      WriteOrThrow(slots.lastGood.file, current.content);
      StoreIdOrThrow(slots.lastGood.idKey, Prefs::GetString(slots.main.idKey));
    }
    StoreIdOrThrow(slots.main.idKey, id);
  }
  WriteOrThrow(slots.main.file, content);
}

void ReadTail(const std::filesystem::path& file, size_t offset, std::string& tail) {
  tail.clear();
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) > offset) {
    tail.resize(static_cast<size_t>(st.st_size) - offset);
    size_t got = 0;
    while (got < tail.size()) {
      ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    tail.resize(got);
  }
  ::close(fd);
}

}  // namespace korvane
