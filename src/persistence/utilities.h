#pragma once
// Save files: one object graph per key, stored under the persistent data directory with a
// companion integrity id in the preferences (key + "MD5"). A file whose id does not match is
// treated as missing.
//
// Binary layout (always for Save/Load): an outer MS-NRBF message whose root string is the
// Base64 of the inner message (the stored graph). A file keeps, behind the outer message, the
// tail of any longer content it held before, and the id digests exactly that tail: the decimal
// 48-bit big-endian prefix of SHA-256 over the MS-NRBF byte[] message of the tail's MD5.
// Every save is atomic and keeps a last good copy (see save_slots.h).
#include <filesystem>
#include <optional>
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
void Save(const nrbf::Message& data, std::string_view key, const Location& location = {},
          const Extension& extension = {});
// Nothing for every kind of failure; never throws, logs nothing.
std::optional<nrbf::Message> Load(std::string_view key, const Location& location = {},
                                  const Extension& extension = {});

// The same load with its reasons, for tools: why the main file failed, and whether the last
// good copy stood in.
struct LoadReport {
  std::optional<nrbf::Message> data;
  std::string failure;  // "no save file", "no integrity id", "integrity id mismatch", "malformed: ..."
  bool fromLastGoodCopy = false;
};
LoadReport LoadWithReport(std::string_view key, const Location& location = {}, const Extension& extension = {});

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
