#include "persistence/save_slots.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <stdexcept>

#include "persistence/libcrypto.h"
#include "persistence/save_writer.h"
#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace korvane {
namespace {

void WriteOrThrow(const std::filesystem::path& file, std::string_view content) {
  std::string error;
  if (!WriteFileAtomically(file, content, &error)) throw std::runtime_error(error);
}

void StoreIdOrThrow(const std::string& key, const std::string& id) {
  Prefs::SetString(key, id);
  // Confirmed: a failed write would leave the old id on disk behind our back.
  if (!Prefs::Save()) throw std::runtime_error("cannot store the preference " + key);
}

// The id stored for a slot: the side file's, which a damaged preferences file cannot take,
// then the preference's.
std::optional<std::string> StoredId(const SaveSlot& slot) {
  if (!slot.idFile.empty()) {
    std::string id;
    constexpr size_t kMostDigits = 20;
    if (ReadRegularFile(slot.idFile, id, kMostDigits).status == ReadStatus::Ok && !id.empty() &&
        id.find_first_not_of("0123456789") == std::string::npos)
      return id;
  }
  if (Prefs::HasKey(slot.idKey)) return Prefs::GetString(slot.idKey);
  return std::nullopt;
}

// Whether the latest save whose writes are done wrote all its files, on either thread.
std::atomic<bool>& LastWritten() {
  static std::atomic<bool> written{true};
  return written;
}
void Written(bool written) { LastWritten().store(written, std::memory_order_release); }

std::string DigestOf(std::string_view content) { return ToHex(Sha256(content), false); }

// The digests the side file vouches for: one or two lines of 64 hex digits. None when there is
// no side file, or one that is not of that form (the file is then taken on its id alone, as an
// older build's).
std::optional<std::vector<std::string>> VouchedDigests(const SaveSlot& slot) {
  constexpr size_t kDigitsPerLine = 64, kMostBytes = 2 * (kDigitsPerLine + 1);
  std::string text;
  if (slot.digestFile.empty() || ReadRegularFile(slot.digestFile, text, kMostBytes).status != ReadStatus::Ok)
    return std::nullopt;
  std::vector<std::string> digests;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = text.substr(at, end - at);
    if (line.size() != kDigitsPerLine || line.find_first_not_of("0123456789abcdef") != std::string::npos)
      return std::nullopt;
    digests.push_back(line);
    at = end + 1;
  }
  if (digests.empty()) return std::nullopt;
  return digests;
}

// Whether the side file, when there is one, names the digest of `content`.
bool Vouched(const SaveSlot& slot, std::string_view content) {
  const std::optional<std::vector<std::string>> digests = VouchedDigests(slot);
  return !digests || std::find(digests->begin(), digests->end(), DigestOf(content)) != digests->end();
}

// The main file, its digest beside it first: the side file lists the new content's digest and
// that of the file on disk, so whichever of the two the rename leaves, the side file names it.
void WriteMainFile(const SaveSlot& slot, std::string_view content) {
  std::string lines = DigestOf(content) + "\n";
  std::string onDisk;
  if (ReadRegularFile(slot.file, onDisk, kMaxSaveFileBytes).status == ReadStatus::Ok && onDisk != content)
    lines += DigestOf(onDisk) + "\n";
  WriteOrThrow(slot.digestFile, lines);
  WriteOrThrow(slot.file, content);
}

// File first, then its ids: until they are stored, the main pair is what loads.
void WriteLastGoodFiles(const SaveSlot& slot, std::string_view content, const std::string& id) {
  WriteOrThrow(slot.file, content);
  WriteOrThrow(slot.idFile, id);
}

void WriteLastGood(const SaveSlot& slot, std::string_view content, const std::string& id) {
  WriteLastGoodFiles(slot, content, id);
  StoreIdOrThrow(slot.idKey, id);
}

bool LastGoodIsDue(const SaveSlot& slot) {
  struct stat st {};
  if (::stat(slot.file.c_str(), &st) != 0) return true;
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto age = std::chrono::seconds(now.tv_sec - st.st_mtim.tv_sec);
  // A clock set back makes the copy look young for ever; a copy from the future is due too.
  return age >= kLastGoodCopyAge || age <= -kLastGoodCopyAge;
}

// A steady save's file work, on the writer's thread: what CommitSave does once the ids are
// stored. The copy's preference already holds the id (checked at the hand-over), so its refresh
// writes only its file and its side file. It reads no slot: a read waits for this thread.
void WriteSteadySave(const SaveSlots& slots, std::string_view content, const std::string& id) {
  Written(false);
  WriteMainFile(slots.main, content);
  if (LastGoodIsDue(slots.lastGood)) WriteLastGoodFiles(slots.lastGood, content, id);
  Written(true);
}

SaveWriter& Writer() {
  static SaveWriter writer(&WriteSteadySave);
  // A test's data directory is removed after the engine's class-wide values are reset: no
  // write of it may still be waiting, nor its failure reach the next test.
  static const bool registered = (Engine::RegisterStaticReset([] {
                                    writer.Wait();
                                    writer.TakeFailure();
                                  }),
                                  true);
  (void)registered;
  return writer;
}

void ThrowIfFailed(const std::string& failure) {
  if (!failure.empty()) throw std::runtime_error(failure);
}

// Both ids already stored as `id`: the save touches no preference, and its files can be
// written behind the caller's back.
bool IsSteady(const SaveSlots& slots, const std::string& id) {
  return Prefs::HasKey(slots.main.idKey) && Prefs::GetString(slots.main.idKey) == id &&
         Prefs::HasKey(slots.lastGood.idKey) && Prefs::GetString(slots.lastGood.idKey) == id;
}

void SetAside(const SaveSlot& slot, const SlotCheck& check, SlotLoad& load) {
  std::string error;
  std::optional<std::filesystem::path> moved = MoveAside(slot.file, &error);
  if (!moved) {
    Log::Error("save file " + slot.file.string() + " cannot be used (" + check.failure + ") nor moved aside: " + error);
    return;
  }
  Log::Warning("save file " + slot.file.string() + " cannot be used (" + check.failure + "); moved it to " +
               moved->string());
  load.movedAside.push_back(*moved);
}

}  // namespace

SaveSlots SlotsFor(std::string_view key, const std::filesystem::path& directory, std::string_view extension) {
  std::string name(key);
  std::string lastGood = name + "LastGood";
  std::filesystem::path lastGoodFile = directory / (lastGood + std::string(extension));
  std::filesystem::path mainFile = directory / (name + std::string(extension));
  std::filesystem::path digestFile = mainFile.string() + ".sha256";
  return {{std::move(mainFile), name + "MD5", {}, std::move(digestFile)},
          {lastGoodFile, lastGood + "MD5", lastGoodFile.string() + ".id", {}}};
}

SlotCheck CheckSlot(const SaveSlot& slot, const ContentId& contentId) {
  WaitForSaves();
  SlotCheck check;
  FileRead read = ReadRegularFile(slot.file, check.content, kMaxSaveFileBytes);
  if (read.status == ReadStatus::Missing) {
    check.failure = "no save file";
    return check;
  }
  check.damaged = true;
  if (read.status != ReadStatus::Ok) {
    check.failure = "unreadable: " + read.error;
    return check;
  }
  std::optional<std::string> stored = StoredId(slot);
  if (!stored) {
    check.failure = "no integrity id";
    // Readable preferences without the id were cleared on purpose; unreadable ones lost it.
    if (Prefs::UnreadableFileReason().empty()) check.damaged = false;
    else check.failure += " (the preferences file was unreadable)";
    return check;
  }
  std::string why;
  std::optional<std::string> id = contentId(check.content, &why);
  if (!id) {
    check.failure = "malformed: " + why;
  } else if (*id != *stored) {
    check.failure = "integrity id mismatch";
  } else if (!Vouched(slot, check.content)) {
    // The id covers only bytes behind the message; the digest, a flip anywhere.
    check.failure = "the digest beside it disagrees (" + slot.digestFile.filename().string() + ")";
  } else {
    check.ok = true;
    check.damaged = false;
  }
  return check;
}

SlotLoad LoadSlots(const SaveSlots& slots, const std::function<SlotCheck(const SaveSlot&)>& check, bool moveAside) {
  WaitForSaves();  // also before a file is moved aside
  SlotLoad load;
  SlotCheck main = check(slots.main);
  if (main.ok) {
    load.ok = true;
    return load;
  }
  load.failure = main.failure;
  if (main.damaged && moveAside) SetAside(slots.main, main, load);
  const bool reset = !main.damaged && main.failure == "no integrity id";
  if (reset) return load;
  SlotCheck copy = check(slots.lastGood);
  if (copy.ok) {
    load.ok = load.fromLastGoodCopy = true;
  } else if (copy.damaged && moveAside) {
    SetAside(slots.lastGood, copy, load);
  }
  return load;
}

void CommitSave(const SaveSlots& slots, std::string_view content, const std::string& id,
                const ContentId& contentId) {
  if (IsSteady(slots, id)) {
    // Taken first, so that a call reports the earlier writes' failures, never its own.
    const std::string earlier = Writer().TakeFailure();
    Writer().Hand(slots, content, id);
    ThrowIfFailed(earlier);
    return;
  }
  // The preferences change, and the current file may be read: after the writes handed over.
  Writer().Wait();
  const std::string earlier = Writer().TakeFailure();
  // While the id changes, the file and the id briefly disagree; the last good copy covers that
  // window. Files we write hold only their message, so this is the first save over an older
  // file, or the first after the id was lost.
  Written(false);
  if (!Prefs::HasKey(slots.main.idKey) || Prefs::GetString(slots.main.idKey) != id) {
    SlotCheck current = CheckSlot(slots.main, contentId);
    if (current.ok) WriteLastGood(slots.lastGood, current.content, Prefs::GetString(slots.main.idKey));
    StoreIdOrThrow(slots.main.idKey, id);
  }
  WriteMainFile(slots.main, content);
  // The copy is made from what was just written, never from a file that may have been damaged.
  if (LastGoodIsDue(slots.lastGood)) WriteLastGood(slots.lastGood, content, id);
  Written(true);
  ThrowIfFailed(earlier);
}

bool LastSaveWritten() { return LastWritten().load(std::memory_order_acquire); }

void WaitForSaves() { Writer().Wait(); }

void FinishSaves() {
  Writer().Wait();
  ThrowIfFailed(Writer().TakeFailure());
}

}  // namespace korvane
