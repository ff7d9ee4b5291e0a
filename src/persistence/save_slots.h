#pragma once
// The files and preference ids behind one save key, and the ordered write that keeps a loadable
// pair on disk at every instant.
//
// A key has a main slot (its file and the preference key + "MD5" holding the file's integrity
// id) and a last good slot (key + "LastGood", same directory and extension). The file and its id
// are two separate atomic writes, so while the id changes they briefly disagree; just before
// that, the current main pair, if it checks out, is copied to the last good slot, and loading
// falls back to that copy when the main pair fails.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

struct SaveSlot {
  std::filesystem::path file;
  std::string idKey;
};

struct SaveSlots {
  SaveSlot main;
  SaveSlot lastGood;
};

SaveSlots SlotsFor(std::string_view key, const std::filesystem::path& directory, std::string_view extension);

// Works out the integrity id that a file's content carries; nothing (and why) when the content
// does not parse.
using ContentId = std::function<std::optional<std::string>(std::string_view content, std::string* why)>;

struct SlotCheck {
  bool ok = false;
  std::string content;  // the file's bytes, when it could be read
  // Why it failed: "no save file", "no integrity id", "integrity id mismatch", "malformed: ...".
  std::string failure;
};

// Reads a slot's file and checks it against the id stored in the preferences.
SlotCheck CheckSlot(const SaveSlot& slot, const ContentId& contentId);

// Makes `content`, whose integrity id is `id`, the main slot's content. Throws
// std::runtime_error when a write fails; what is on disk then still loads.
void CommitSave(const SaveSlots& slots, std::string_view content, const std::string& id,
                const ContentId& contentId);

// Replaces `tail` with the bytes of a file from `offset` to its end; empty when the file is
// shorter or missing. `tail` keeps its storage, for the regular save.
void ReadTail(const std::filesystem::path& file, size_t offset, std::string& tail);

}  // namespace korvane
