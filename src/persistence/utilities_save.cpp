#include <exception>

#include "persistence/libcrypto.h"
#include "persistence/nrbf_reader.h"
#include "persistence/nrbf_writer.h"
#include "persistence/save_slots.h"
#include "persistence/utilities.h"
#include "platform/core/app_info.h"

namespace korvane::Utilities {
namespace {

// The slots of the last key resolved, kept since the same key is saved every second.
struct ResolvedSlots {
  std::string key;
  bool underDataPath = false;
  std::filesystem::path base;  // the location, or the data path that SavePath() extends
  std::string extension;
  std::optional<SaveSlots> slots;
};

// Valid until the next call; no caller keeps it beyond a save or a load.
const SaveSlots& Resolve(std::string_view key, const Location& location, const Extension& extension) {
  thread_local ResolvedSlots last;
  const std::filesystem::path& base = location ? *location : AppInfo::PersistentDataPath();
  const std::string& ext = extension ? *extension : SaveExtensionName;
  if (!last.slots || last.key != key || last.underDataPath != !location || last.base.native() != base.native() ||
      last.extension != ext) {
    last.slots = SlotsFor(key, location ? *location : SavePath(), ext);
    last.key = key;
    last.underDataPath = !location;
    last.base = base;
    last.extension = ext;
  }
  return *last.slots;
}

std::string Describe(const char* layer, const nrbf::ReadError& e) {
  return std::string(layer) + " message at byte " + std::to_string(e.offset) + ": " + e.reason;
}

// Decodes a file of the binary layout: the inner message and the id its tail carries.
std::optional<nrbf::Message> ParseBinary(std::string_view content, std::string* id, std::string* why) {
  size_t end = 0;
  nrbf::ReadError error;
  std::optional<nrbf::Message> outer = nrbf::ReadMessage(content, &end, &error);
  if (!outer) {
    *why = Describe("outer", error);
    return std::nullopt;
  }
  const nrbf::Object& root = outer->Root();
  if (root.kind != nrbf::ObjectKind::String) {
    *why = "the outer message's root is not a string";
    return std::nullopt;
  }
  std::optional<std::string> innerBytes = Base64Decode(root.text);
  if (!innerBytes) {
    *why = "the outer string is not Base64";
    return std::nullopt;
  }
  std::optional<nrbf::Message> inner = nrbf::ReadMessage(*innerBytes, nullptr, &error);
  if (!inner) {
    *why = Describe("inner", error);
    return std::nullopt;
  }
  *id = IntegrityId(content.substr(end));
  return inner;
}

// What CommitSave and CheckSlot need of the binary layout; keeps the decoded message when the
// caller can use it. It holds two pointers, which std::function stores without allocating.
ContentId BinaryId(std::optional<nrbf::Message>* decoded = nullptr, const Accept* accept = nullptr) {
  return [decoded, accept](std::string_view content, std::string* why) -> std::optional<std::string> {
    std::string id;
    std::optional<nrbf::Message> inner = ParseBinary(content, &id, why);
    if (!inner || (accept && *accept && !(*accept)(*inner, why))) return std::nullopt;
    if (decoded) *decoded = std::move(inner);
    return id;
  };
}

ContentId WholeFileId() {
  return [](std::string_view content, std::string*) -> std::optional<std::string> { return IntegrityId(content); };
}

// What a save builds, kept from one save to the next: a save of a size seen before then
// allocates nothing.
struct SaveBuffers {
  nrbf::MessageWriter writer;
  nrbf::Message outer;  // its root string holds the Base64 of the inner message
  std::string content;  // the outer message's bytes
};

// The id's digest message and its writer, apart from SaveBuffers since a save computes ids
// while its buffers are in use.
struct IdBuffers {
  nrbf::MessageWriter writer;
  nrbf::Message digest;
};

IdBuffers& Ids() {
  thread_local IdBuffers buffers;
  return buffers;
}

// The id of a file that holds nothing behind its message: every file a save writes.
const std::string& IdOfNoTail() {
  thread_local const std::string id = IntegrityId("");
  return id;
}

// Writes the outer message as the whole file: bytes an older file held behind its message are
// dropped, so that no save carries them on.
void SaveBinary(const nrbf::Message& inner, const SaveSlots& slots, std::string* base64) {
  thread_local SaveBuffers b;
  b.outer.Clear();
  b.outer.root = b.outer.AddString({});
  Base64Encode(b.writer.Write(inner), b.outer.objects[b.outer.root].text);
  b.content.assign(b.writer.Write(b.outer));
  CommitSave(slots, b.content, IdOfNoTail(), BinaryId());
  if (base64) *base64 = b.outer.Root().text;
}

bool Loaded(SlotLoad load, LoadReport& report) {
  report.failure = std::move(load.failure);
  report.fromLastGoodCopy = load.fromLastGoodCopy;
  report.movedAside = std::move(load.movedAside);
  return load.ok;
}

std::string StripByteOrderMarks(std::string text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  size_t begin = 0;
  while (text.compare(begin, kBom.size(), kBom) == 0) begin += kBom.size();
  size_t end = text.size();
  while (end >= begin + kBom.size() && text.compare(end - kBom.size(), kBom.size(), kBom) == 0) end -= kBom.size();
  return text.substr(begin, end - begin);
}

}  // namespace

std::filesystem::path SavePath() { return AppInfo::PersistentDataPath() / "Save"; }

std::string IntegrityId(std::string_view bytes) {
  const Md5Digest md5 = Md5Bytes(bytes);
  IdBuffers& ids = Ids();
  nrbf::FillByteArrayMessage(ids.digest, std::string_view(md5.data(), md5.size()));
  return GenerateUniqueId(ids.digest);
}

std::string GenerateUniqueId(const nrbf::Message& value) {
  const Sha256Digest digest = Sha256Bytes(Ids().writer.Write(value));
  uint64_t n = 0;
  for (int i = 0; i < 6; ++i) n = (n << 8) | static_cast<uint8_t>(digest[static_cast<size_t>(i)]);
  return std::to_string(n);  // at most 15 digits, short enough to need no allocation
}

std::string GenerateUniqueId() {
  std::string uuid = RandomBytes(16);
  uuid[6] = static_cast<char>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<char>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return GenerateUniqueId(nrbf::ByteArrayMessage(uuid));
}

std::string GetMD5CheckSum(const nrbf::Message& value) { return ToHex(Md5(nrbf::WriteMessage(value)), true); }

std::string ObjectToByteArray(const nrbf::Message& data) { return nrbf::WriteMessage(data); }

std::optional<nrbf::Message> ByteArrayToObject(std::string_view bytes) { return nrbf::ReadMessage(bytes); }

void Save(const nrbf::Message& data, std::string_view key, const Location& location, const Extension& extension) {
  SaveBinary(data, Resolve(key, location, extension), nullptr);
}

void FlushSaves() { FinishSaves(); }

LoadReport LoadWithReport(std::string_view key, const Location& location, const Extension& extension,
                          const LoadOptions& options) {
  LoadReport report;
  try {
    std::optional<nrbf::Message> decoded;
    auto decode = [&](const SaveSlot& slot) { return CheckSlot(slot, BinaryId(&decoded, &options.accept)); };
    if (Loaded(LoadSlots(Resolve(key, location, extension), decode, options.moveAsideDamaged), report))
      report.data = std::move(decoded);
  } catch (const std::exception& e) {
    report.data.reset();
    report.failure = std::string("malformed: ") + e.what();
  }
  return report;
}

std::optional<nrbf::Message> Load(std::string_view key, const Location& location, const Extension& extension) {
  return LoadWithReport(key, location, extension).data;
}

std::string SaveJson(std::string_view data, std::string_view key, const Location& location,
                     const Extension& extension) {
  const SaveSlots& slots = Resolve(key, location, extension);
  if (DataSaveType == ESaveTypes::Unreadable) {
    std::string base64;
    SaveBinary(nrbf::StringMessage(data), slots, &base64);
    return base64;
  }
  CommitSave(slots, data, IntegrityId(data), WholeFileId());
  return std::string(data);
}

std::optional<std::string> LoadJsonData(std::string_view key, const Location& location, const Extension& extension) {
  try {
    const SaveSlots& slots = Resolve(key, location, extension);
    LoadReport report;
    constexpr bool kMoveAside = true;
    std::optional<std::string> text;
    if (DataSaveType == ESaveTypes::Readable) {
      auto decode = [&](const SaveSlot& slot) {
        SlotCheck check = CheckSlot(slot, WholeFileId());
        if (check.ok) text = std::move(check.content);
        return check;
      };
      if (!Loaded(LoadSlots(slots, decode, kMoveAside), report)) return std::nullopt;
    } else {
      std::optional<nrbf::Message> decoded;
      // A text was stored as the root string; any other root holds no text.
      const Accept isText = [](const nrbf::Message& m, std::string* why) {
        if (m.Root().kind == nrbf::ObjectKind::String) return true;
        *why = "the stored root is not a text";
        return false;
      };
      auto decode = [&](const SaveSlot& slot) { return CheckSlot(slot, BinaryId(&decoded, &isText)); };
      if (!Loaded(LoadSlots(slots, decode, kMoveAside), report)) return std::nullopt;
      text = decoded->Root().text;
    }
    return StripByteOrderMarks(std::move(*text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace korvane::Utilities
