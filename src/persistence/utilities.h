#pragma once
// Save files: one object graph per key, stored under the persistent data directory with a
// companion integrity id in the preferences (key + "MD5"). A file whose id does not match is
// treated as missing.
//
// Binary layout (always for Save/Load): an outer MS-NRBF message whose root string is the
// Base64 of the inner message (the stored graph). The id digests what lies behind the outer
// message: the decimal 48-bit big-endian prefix of SHA-256 over the MS-NRBF byte[] message of
// the MD5 of those bytes. A save writes the message alone, so its id is that of no bytes; files
// written by older builds may carry a tail, and their ids cover it.
// Every save is atomic and keeps a last good copy; a damaged file is moved aside and the copy
// loads instead (see save_slots.h).
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "persistence/nrbf_message.h"

namespace korvane::Utilities {

enum class ESaveTypes : int32_t { Readable = 0, Unreadable = 1 };

// Storage mode of the text variant; Save and Load always use the binary layout.
inline ESaveTypes DataSaveType = ESaveTypes::Unreadable;
inline std::string SaveExtensionName = ".slash";

using Location = std::optional<std::filesystem::path>;
using Extension = std::optional<std::string>;

// The persistent data directory's "Save" sub-directory.
std::filesystem::path SavePath();

// Throws std::runtime_error (file system) or nrbf::WriteError (a graph that cannot be written).
// In steady play the file work runs on a background thread (CommitSave in save_slots.h): its
// failure is thrown by the next Save or by FlushSaves. Every load waits for it.
void Save(const nrbf::Message& data, std::string_view key, const Location& location = {},
          const Extension& extension = {});
// Returns once every save is on disk. Throws std::runtime_error for a background write that
// failed and that no Save has thrown yet. Before the process ends, and before reading a save
// file by other means than Load.
void FlushSaves();

// Nothing for every kind of failure; never throws. A damaged file is moved aside with one log
// line, and the last good copy loads in its place.
std::optional<nrbf::Message> Load(std::string_view key, const Location& location = {},
                                  const Extension& extension = {});

// Whether the caller can use a decoded message (and why not): a file it cannot use is damaged.
using Accept = std::function<bool(const nrbf::Message&, std::string* why)>;

struct LoadOptions {
  bool moveAsideDamaged = true;  // false for tools that only look
  Accept accept;                 // empty: any message
};

// The same load with its reasons: why the main file failed, whether the last good copy stood
// in, and what was moved aside.
struct LoadReport {
  std::optional<nrbf::Message> data;
  // "no save file", "no integrity id", "integrity id mismatch", "unreadable: ...", "malformed: ..."
  std::string failure;
  bool fromLastGoodCopy = false;
  std::vector<std::filesystem::path> movedAside;
};
LoadReport LoadWithReport(std::string_view key, const Location& location = {}, const Extension& extension = {},
                          const LoadOptions& options = {});

// The text variant. Unreadable mode wraps the text as Save does and returns the Base64 text it
// wrapped; Readable mode writes the text itself as the whole file (id over the whole file) and
// returns it.
std::string SaveJson(std::string_view data, std::string_view key, const Location& location = {},
                     const Extension& extension = {});
// The stored text without leading and trailing byte-order marks, or nothing.
std::optional<std::string> LoadJsonData(std::string_view key, const Location& location = {},
                                        const Extension& extension = {});

std::string ObjectToByteArray(const nrbf::Message& data);
std::optional<nrbf::Message> ByteArrayToObject(std::string_view bytes);

// The decimal id of a value: the 48-bit big-endian prefix of SHA-256 over its MS-NRBF bytes.
std::string GenerateUniqueId(const nrbf::Message& value);
// The integrity id of a file part: GenerateUniqueId of the byte[] holding the part's MD5.
std::string IntegrityId(std::string_view bytes);
// An unpredictable id of the same form, from a random version-4 UUID.
std::string GenerateUniqueId();
// The MD5 of the object's MS-NRBF bytes as 32 upper-case hex digits.
std::string GetMD5CheckSum(const nrbf::Message& value);

// A deep copy through an in-memory MS-NRBF message, for types that convert to and from one.
template <class T>
T Clone(const T& value) {
  std::optional<nrbf::Message> copy = ByteArrayToObject(ObjectToByteArray(value.ToMessage()));
  return T::FromMessage(copy.value()).value();
}

}  // namespace korvane::Utilities
