#pragma once
// The files and ids behind one save key, the ordered write that keeps a loadable pair on disk
// at every instant, and the load that falls back to the last good copy.
//
// A key has a main slot (its file and the preference key + "MD5" holding the file's integrity
// id) and a last good slot (key + "LastGood", same directory and extension), a copy of the main
// file refreshed by a save when it is a minute old. The copy's id is also kept in a side file
// next to it ("<file>.id"), so that a damaged preferences file cannot take both ids. A slot whose
// file is damaged is moved aside ("<file>.unreadable-N") before anything can overwrite it.
//
// The integrity id covers only bytes behind the message (the format's own rule), so the main
// file also has a digest beside it ("<file>.sha256"): the SHA-256 of the whole file. The side
// file lists the digest of the content being written and of the file it replaces, and is
// written before the file, so that a process killed between the two renames leaves a file the
// side file still vouches for. A file that matches neither is damaged. A file without a side
// file (an older build's) loads as before; the next save writes one.
// In steady play a save's file work runs on a background thread (save_writer.h); whatever reads
// or moves the slots here waits for it first.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct SaveSlot {
  std::filesystem::path file;
  std::string idKey;
  std::filesystem::path idFile;      // empty for the main slot
  std::filesystem::path digestFile;  // the main slot's alone
};

struct SaveSlots {
  SaveSlot main;
  SaveSlot lastGood;
};

SaveSlots SlotsFor(std::string_view key, const std::filesystem::path& directory, std::string_view extension);

// A save file is a few kilobytes; anything beyond this is not one we wrote.
inline constexpr size_t kMaxSaveFileBytes = 16u << 20;
// How old the last good copy may grow before a save refreshes it: what damage to the main file
// can cost at most.
inline constexpr std::chrono::seconds kLastGoodCopyAge{60};

// Works out the integrity id that a file's content carries; nothing (and why) when the content
// does not parse or holds nothing the caller can use.
using ContentId = std::function<std::optional<std::string>(std::string_view content, std::string* why)>;

struct SlotCheck {
  bool ok = false;
  // The file is there but cannot be used: it is to be moved aside, not overwritten.
  bool damaged = false;
  std::string content;  // the file's bytes, when it could be read
  // Why it failed: "no save file", "no integrity id", "integrity id mismatch", "unreadable: ...",
  // "malformed: ...", "the digest beside it disagrees".
  std::string failure;
};

// Reads a slot's file and checks it against its stored id, once the writes handed to the
// background are done.
SlotCheck CheckSlot(const SaveSlot& slot, const ContentId& contentId);

struct SlotLoad {
  bool ok = false;
  bool fromLastGoodCopy = false;
  std::string failure;  // why the main slot failed
  std::vector<std::filesystem::path> movedAside;
};

// Tries the main slot, then, unless the main id was removed on purpose (readable preferences
// without it: a reset), the last good copy. `check` is CheckSlot with the caller's decoder.
// With `moveAside`, each damaged file is moved aside with one log line. Waits for the writes
// handed to the background first, so that it loads the latest save.
SlotLoad LoadSlots(const SaveSlots& slots, const std::function<SlotCheck(const SaveSlot&)>& check, bool moveAside);

// Makes `content`, whose integrity id is `id`, the main slot's content, and refreshes the last
// good copy with it when the copy is missing or a minute old.
//
// In steady play both stored ids already equal `id` (every save but the first, the first over
// an older file with a tail, or one after an id was lost): then the content is copied and the
// file work runs on the save writer's thread (save_writer.h), a newer save of the same file
// replacing one still waiting. Otherwise the preferences change, and everything runs here,
// after the writes handed over.
//
// Throws std::runtime_error when a write fails: this save's own, or a background write handed
// over by an earlier call and not yet reported. What is on disk then still loads.
void CommitSave(const SaveSlots& slots, std::string_view content, const std::string& id,
                const ContentId& contentId);

// Whether the latest save whose writes are done (on this thread or the writer's) wrote all its
// files; a save handed over and still waiting does not count. How a failing disk is known to
// work again.
bool LastSaveWritten();

// Returns once every write handed to the background is done.
void WaitForSaves();
// The same, then throws std::runtime_error for a background write that failed and that no
// CommitSave has reported yet.
void FinishSaves();

}  // namespace korvane
