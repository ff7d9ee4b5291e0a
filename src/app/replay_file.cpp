/*
 * Writes a run's recording as a stream of checksummed records and reads one back, refusing what
 * does not hold together. The writer emits the magic, a format byte, then header, profile files,
 * frames with checkpoints between them, and an end record. A frame stores only what differs from
 * the frame before, so writer and reader each carry the last values along and must update them in
 * the same order. The reader checks a record's length and checksum before using its payload, and
 * tells a damaged file from one that merely stops early, whose frames still count.
 */
#include "app/replay_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/command_line.h"
#include "persistence/libcrypto.h"
#include "platform/core/atomic_file.h"
#include "services/scripted_ad_provider.h"
#include "session/daily_challenge.h"

namespace korvane {
namespace {

// These four bytes and the format byte after them stand outside the records, so the first record
// starts at byte 5.
constexpr char kMagic[4] = {'K', 'R', 'E', 'C'};
constexpr size_t kMaxPayload = 1 << 20;  // a frame is tens of bytes; more is a damaged length

// Frame flags: what the frame record carries besides its steps.
constexpr uint8_t kHasDelta = 1, kHasSize = 2, kHasPointer = 4;

void PutU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
// Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01, and
// Cursor::U32 puts it together the same way.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
  PutU32(out, static_cast<uint32_t>(v));
  PutU32(out, static_cast<uint32_t>(v >> 32));
}
// The bit pattern is stored, not a decimal text, so playback gets exactly the float the run used.
void PutF32(std::string& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }
// Nine bytes: the button and two floats. The sample's screen is left out, as the frame record
// carries one size for all its samples.
void PutSample(std::string& out, PointerSample s) {
  PutU8(out, s.down ? 1 : 0);
  PutF32(out, s.position.x);
  PutF32(out, s.position.y);
}

// Compares bits instead of values, so that 0.0 and -0.0 count as different and a sample is left
// out only when repeating the last one restores it exactly.
bool Same(PointerSample a, PointerSample b) {
  return a.down == b.down && std::bit_cast<uint32_t>(a.position.x) == std::bit_cast<uint32_t>(b.position.x) &&
         std::bit_cast<uint32_t>(a.position.y) == std::bit_cast<uint32_t>(b.position.y);
}

// Reads a payload; every read past its end sets `bad`.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  uint8_t U8() { return Need(1) ? static_cast<uint8_t>(bytes_[at_++]) : 0; }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * i);
    return v;
  }
  // The low half is read in its own statement because the operands of | have no fixed order of
  // evaluation, and the two reads must happen in file order.
  uint64_t U64() {
    uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
  }
  float F32() { return std::bit_cast<float>(U32()); }
  // Stricter than the writer's format needs: a button byte other than 0 or 1, or a coordinate that
  // is infinite or NaN, marks the whole payload bad.
  PointerSample Sample() {
    PointerSample s;
    uint8_t down = U8();
    if (down > 1) bad = true;
    s.down = down == 1;
    s.position.x = F32();
    s.position.y = F32();
    if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y)) bad = true;
    return s;
  }
  bool done() const { return at_ == bytes_.size(); }
  bool bad = false;

 private:
  // Once `bad` is set it stays set, so later reads give 0 and do not advance; callers may read
  // several fields and test once. `at_` moves only after this check, so it cannot pass the end and
  // the subtraction cannot wrap.
  bool Need(size_t n) {
    if (bytes_.size() - at_ < n) bad = true;
    return !bad;
  }
  std::string_view bytes_;
  size_t at_ = 0;
};

// One entry per byte value, each the result of eight single-bit steps with the reversed
// polynomial. For 128, seven shifts bring the set bit down to 1, and the eighth step gives
// 0xEDB88320.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

// Accepts a file name or one directory and a file: "a" and "a/b" pass, "a/b/c" does not. "/a" and
// "a/" fail on their empty part, and the ban on a leading dot also rules out "..". The recorder
// filters with this same rule, so it writes no name the reader refuses.
bool IsPlainProfileName(const std::string& name) {
  constexpr size_t kMaxPart = 255;
  const size_t slash = name.find('/');
  if (slash != std::string::npos && name.find('/', slash + 1) != std::string::npos) return false;
  auto plain = [](std::string_view part) {
    return !part.empty() && part.size() <= kMaxPart && part.front() != '.' &&
           std::none_of(part.begin(), part.end(), [](char c) {
             // The cast matters where char is signed: without it the bytes of a UTF-8 name from
             // 0x80 up would be negative and be taken for control characters.
             return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\';
           });
  };
  const std::string_view n(name);
  return slash == std::string::npos ? plain(n) : plain(n.substr(0, slash)) && plain(n.substr(slash + 1));
}

namespace {

// A whole number of the header within [low, high], read without a lossy conversion: 2^64 or
// 1e3 are no integers here, and the parser keeps every non-negative integer unsigned.
bool HeaderInteger(const nlohmann::json& j, const char* key, uint64_t low, uint64_t high, uint64_t& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_unsigned()) return false;
  out = it->get<uint64_t>();
  return out >= low && out <= high;
}

// A text of the header, which error lines quote: at most 64 printable ASCII characters.
bool HeaderString(const nlohmann::json& j, const char* key, std::string& out) {
  constexpr size_t kMostCharacters = 64;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  // Bytes from 0x80 up fail on either kind of char: a signed one is below 0x20, an unsigned one
  // above 0x7F.
  return out.size() <= kMostCharacters &&
         std::all_of(out.begin(), out.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The header, held to the command line's ranges; `why` names the first field that is not.
std::optional<ReplayHeader> ParseHeader(std::string_view text, std::string& why) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object, so bad
  // syntax and a wrong top-level type end in the same error.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    why = "a header that is no JSON object";
    return std::nullopt;
  }
  ReplayHeader h;
  uint64_t frameRate = 0, width = 0, height = 0, checkpointFrames = 0;
  const std::string side = " from " + std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide);
  // Every row is evaluated while the array is built, filling `h` and the four wide integers as it
  // goes; the loop below then reports the first that failed, so the order of the rows decides
  // which error is shown.
  const std::pair<bool, std::string> checks[] = {
      {HeaderString(j, "version", h.version), "a version of at most 64 printable characters"},
      {HeaderString(j, "data_digest", h.dataDigest), "a data digest of at most 64 printable characters"},
      {HeaderInteger(j, "seed", 0, UINT64_MAX, h.seed), "a seed from 0 to 18446744073709551615"},
      {HeaderInteger(j, "frame_rate", 0, kMaxFrameRate, frameRate),
       "a frame rate from 1 to " + std::to_string(kMaxFrameRate) + " (0 for a window)"},
      {HeaderInteger(j, "width", kMinScreenSide, kMaxScreenSide, width), "a width" + side},
      {HeaderInteger(j, "height", kMinScreenSide, kMaxScreenSide, height), "a height" + side},
      {HeaderInteger(j, "checkpoint_frames", 1, INT32_MAX, checkpointFrames), "a checkpoint interval from 1 frame"},
      {HeaderString(j, "ads", h.ads) && (h.ads == "house" || ParseScriptedAds(h.ads)),
       "rewarded videos complete, skip, unavailable or house"},
  };
  for (const auto& [ok, wanted] : checks)
    if (!ok) {
      why = "a header without " + wanted;
      return std::nullopt;
    }
  const auto overrides = j.find("overrides");
  if (overrides == j.end() || !overrides->is_array()) {
    why = "a header without its overrides";
    return std::nullopt;
  }
  for (const nlohmann::json& o : *overrides) {
    if (!o.is_string() || !IsTuningOverride(o.get<std::string>())) {
      why = "a header with an override that is not Record.field=value";
      return std::nullopt;
    }
    // Kept in the order of the file, each one already through the override check.
    h.overrides.push_back(o.get<std::string>());
  }
  // Absent in a normal run's file, and in every file from before the daily challenge.
  if (j.contains("challenge") && !(HeaderString(j, "challenge", h.challenge) && ParseChallengeDay(h.challenge))) {
    why = "a header whose challenge is no date YYYY-MM-DD";
    return std::nullopt;
  }
  // Narrowed only now, after the range checks on the 64-bit values; narrowing first could turn a
  // huge number into one that looks in range.
  h.frameRate = static_cast<int>(frameRate);
  h.width = static_cast<int>(width);
  h.height = static_cast<int>(height);
  h.checkpointFrames = static_cast<int>(checkpointFrames);
  return h;
}

std::string SecondsText(float seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
  return text;
}

// Finite, positive and no longer than a live frame: the engine and the mixer take it as it is.
bool ValidFrameTime(float seconds) { return std::isfinite(seconds) && seconds > 0 && seconds <= kMaxFrameSeconds; }

// CRC-32 (IEEE 802.3, as zlib and PNG compute it).
uint32_t Crc32(const void* data, size_t size) {
  // Built on the first call and kept for all later ones.
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  const auto* p = static_cast<const unsigned char*>(data);
  // Starts from all ones and is inverted at the end, as the standard asks; starting from zero,
  // leading zero bytes would leave no trace in the sum.
  uint32_t crc = ~0u;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace

// A record is one type byte, four of length, the payload and four of checksum: 16 bytes of payload
// make 25 in the file. The checksum covers type and length too, and is taken from `start`, so
// `out` may already hold other bytes.
void AppendReplayRecord(std::string& out, char type, std::string_view payload) {
  const size_t start = out.size();
  PutU8(out, static_cast<uint8_t>(type));
  PutU32(out, static_cast<uint32_t>(payload.size()));
  out += payload;
  PutU32(out, Crc32(out.data() + start, out.size() - start));
}

// Closes a file that WriteEnd did not reach. It adds no end record, so a reader sees such a run as
// cut short.
ReplayWriter::~ReplayWriter() {
  if (file_) std::fclose(file_);
}

bool ReplayWriter::Open(const std::filesystem::path& file, const ReplayHeader& header, std::string& error) {
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    error = "cannot write '" + file.string() + "': " + std::strerror(errno);
    return false;
  }
  // Both buffers are reused for each record, so ordinary frames need no new allocation.
  payload_.reserve(256);
  bytes_.reserve(512);
  nlohmann::json j = {{"version", header.version},     {"data_digest", header.dataDigest},
                            {"seed", header.seed},           {"frame_rate", header.frameRate},
                            {"width", header.width},         {"height", header.height},
                            {"checkpoint_frames", header.checkpointFrames}, {"overrides", header.overrides},
                            {"ads", header.ads}};
  // Written only when set, because ParseHeader accepts a missing challenge but not an empty one
  // that is no date.
  if (!header.challenge.empty()) j["challenge"] = header.challenge;
  // The frame size starts from the header's on both sides, so a first frame of that size need not
  // carry it.
  lastWidth_ = header.width;
  lastHeight_ = header.height;
  bytes_.assign(kMagic, sizeof kMagic);
  PutU8(bytes_, kReplayFormat);
  ok_ = std::fwrite(bytes_.data(), 1, bytes_.size(), file_) == bytes_.size();
  // The magic and format byte count towards the size cap too, since the reader measures the whole
  // file.
  written_ = bytes_.size();
  payload_ = j.dump();
  Record('H');
  // Output is buffered, so a full disk may show only here; flushing lets the caller learn of it
  // before the run begins.
  if (std::fflush(file_) != 0) ok_ = false;
  if (!ok_) {
    error = "cannot write '" + file.string() + "': " + std::strerror(errno);
    std::fclose(file_);
    file_ = nullptr;
  }
  return ok_;
}

// Wraps whatever the caller left in `payload_`. The first failure clears `ok_`, and from then on
// nothing more is appended, so no later record can follow a gap.
void ReplayWriter::Record(char type) {
  if (!file_ || !ok_) return;
  bytes_.clear();
  AppendReplayRecord(bytes_, type, payload_);
  // The reader takes no more than the cap; the run goes on unrecorded past it.
  if (written_ + bytes_.size() > kMaxReplayBytes) {
    // Checked before writing, so a record that would cross the cap is dropped whole and the file
    // ends on a record boundary.
    ok_ = false;
    full_ = true;
    return;
  }
  ok_ = std::fwrite(bytes_.data(), 1, bytes_.size(), file_) == bytes_.size();
  written_ += bytes_.size();
}

// Only the name needs a length; the contents are what remains of the payload. They may hold zero
// bytes.
void ReplayWriter::WriteProfileFile(const ProfileFile& file) {
  payload_.clear();
  PutU32(payload_, static_cast<uint32_t>(file.name.size()));
  payload_ += file.name;
  payload_ += file.bytes;
  Record('P');
}

// A frame that repeats the last time, size and pointer and has one repeated step takes 6 bytes of
// payload: flags, a four-byte count and one zero. With the record's own 9 that makes 15.
void ReplayWriter::WriteFrame(float deltaSeconds, int width, int height, PointerSample pointer,
                              const std::vector<PointerSample>& steps) {
  payload_.clear();
  uint8_t flags = 0;
  if (std::bit_cast<uint32_t>(deltaSeconds) != std::bit_cast<uint32_t>(lastDelta_)) flags |= kHasDelta;
  if (width != lastWidth_ || height != lastHeight_) flags |= kHasSize;
  if (!Same(pointer, lastPointer_)) flags |= kHasPointer;
  PutU8(payload_, flags);
  if (flags & kHasDelta) PutF32(payload_, deltaSeconds);
  if (flags & kHasSize) {
    PutU32(payload_, static_cast<uint32_t>(width));
    PutU32(payload_, static_cast<uint32_t>(height));
  }
  if (flags & kHasPointer) PutSample(payload_, pointer);
  PutU32(payload_, static_cast<uint32_t>(steps.size()));
  for (PointerSample s : steps) {
    // `lastStep_` carries on from one frame to the next and is separate from the frame's pointer;
    // the reader's `step` must do the same or repeated samples would come out wrong.
    const bool changed = !Same(s, lastStep_);
    PutU8(payload_, changed ? 1 : 0);
    if (changed) PutSample(payload_, s);
    lastStep_ = s;
  }
  lastDelta_ = deltaSeconds;
  lastWidth_ = width;
  lastHeight_ = height;
  lastPointer_ = pointer;
  Record('F');
  // Flushed at each frame, so that a process killed later leaves the frames up to this one in the
  // file.
  if (file_ && ok_ && std::fflush(file_) != 0) ok_ = false;
}

// `frame` is the 0-based index of the frame just written. There is no flush of its own: it goes
// out with the next frame or at the close.
void ReplayWriter::WriteCheckpoint(long long frame, uint64_t hash) {
  payload_.clear();
  PutU64(payload_, static_cast<uint64_t>(frame));
  PutU64(payload_, hash);
  Record('C');
}

// Takes a count, not an index: after 120 frames it stores 120, while the last frame is number 119.
// The file is closed even when an earlier write failed, and a failing close clears `ok_`, as
// buffered bytes may be lost there.
void ReplayWriter::WriteEnd(long long frames, uint64_t hash) {
  payload_.clear();
  PutU64(payload_, static_cast<uint64_t>(frames));
  PutU64(payload_, hash);
  Record('E');
  if (file_) {
    if (std::fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
  }
}

ReplayRead ReadReplay(const std::filesystem::path& file) {
  const std::string name = "'" + file.string() + "'";
  // Not a FIFO nor a device: opened without blocking and checked before a byte is read.
  std::string bytes;
  const FileRead read = ReadRegularFile(file, bytes, kMaxReplayBytes);
  ReplayRead out;
  switch (read.status) {
    case ReadStatus::Ok: return ReadReplayBytes(bytes, name);
    case ReadStatus::Missing: out.error = "cannot read the replay " + name + ": there is no such file"; break;
    case ReadStatus::NotRegular: out.error = "the replay " + name + " is not a regular file"; break;
    case ReadStatus::TooLarge:
      out.error = ReplayTooLarge(name);
      out.tooLarge = true;
      break;
    case ReadStatus::Failed: out.error = "cannot read the replay " + name + ": " + read.error; break;
  }
  return out;
}

std::string ReplayTooLarge(const std::string& name) {
  return "the replay " + name + " holds more than the " + std::to_string(kMaxReplayBytes >> 20) +
         " MiB a replay may hold";
}

ReplayRead ReadReplayBytes(std::string_view bytes, const std::string& name) {
  ReplayRead out;
  if (bytes.size() > kMaxReplayBytes) {
    out.error = ReplayTooLarge(name);
    out.tooLarge = true;
    return out;
  }
  // Four bytes of magic and one of format; anything shorter cannot be told from a foreign file.
  if (bytes.size() < 5 || bytes.compare(0, 4, kMagic, 4) != 0) {
    out.error = name + " is not a Korvane replay";
    return out;
  }
  // Compared before any record is read, since the layout of the records depends on it.
  if (static_cast<uint8_t>(bytes[4]) != kReplayFormat) {
    out.error = name + " is a replay of format " + std::to_string(static_cast<uint8_t>(bytes[4])) +
                "; this game reads format " + std::to_string(kReplayFormat);
    return out;
  }
  Replay r;
  bool haveHeader = false;
  long long frames = 0;
  // These carry over from frame to frame and mirror the writer's last values; a field missing from
  // a frame record takes what is held here.
  PointerSample pointer, step;
  float delta = 0;
  int width = 0, height = 0;
  size_t at = 5;
  // `at` is still the start of the current record when this is called in the loop, so the message
  // points there. `out.replay` has not been set, so the caller gets an error and no partial
  // replay.
  auto damaged = [&](const std::string& why) {
    out.error = name + " is damaged: " + why + " at byte " + std::to_string(at);
    return out;
  };
  while (at < bytes.size()) {
    // Too few bytes for a type and a length means the file stopped early, not that it is damaged;
    // the code after the loop decides what that is worth.
    if (bytes.size() - at < 5) break;
    Cursor head(bytes.substr(at, 5));
    const char type = static_cast<char>(head.U8());
    const uint32_t length = head.U32();
    // Tested before the checksum can be: a garbled length would otherwise reach past the end and
    // pass for a file cut short.
    if (length > kMaxPayload) return damaged("a record of impossible length");
    if (bytes.size() - at < 5 + static_cast<size_t>(length) + 4) break;
    Cursor crc(bytes.substr(at + 5 + length, 4));
    // Nothing in the payload is interpreted until type, length and payload agree with the
    // checksum.
    if (crc.U32() != Crc32(bytes.data() + at, 5 + length)) return damaged("a record fails its checksum");
    Cursor c(bytes.substr(at + 5, length));
    if (!haveHeader && type != 'H') return damaged("no header");
    if (r.endHash) return damaged("a record after the end");
    switch (type) {
      case 'H': {
        if (haveHeader) return damaged("a second header");
        std::string why;
        std::optional<ReplayHeader> h = ParseHeader(bytes.substr(at + 5, length), why);
        if (!h) return damaged(why);
        // The size is taken over for the first frame, as Open does on the writing side.
        r.header = *h;
        width = h->width;
        height = h->height;
        haveHeader = true;
        break;
      }
      case 'P': {
        const uint32_t nameLength = c.U32();
        // `c.bad` comes first: it is set when the payload has under 4 bytes, and only past it is
        // `length - 4` free of wrapping. Profile files must come before the first frame, as
        // playback starts from them.
        if (c.bad || nameLength > length - 4 || !r.frames.empty()) return damaged("a misplaced profile file");
        // The name starts 9 bytes into the record, after its 5-byte head and the name's length.
        // With a length of 20 and a name of 8, the contents are the last 8 bytes.
        ProfileFile f{std::string(bytes.substr(at + 9, nameLength)), std::string(bytes.substr(at + 9 + nameLength, length - 4 - nameLength))};
        if (!IsPlainProfileName(f.name)) return damaged("a profile file named outside the data directory");
        if (std::any_of(r.profile.begin(), r.profile.end(), [&](const ProfileFile& p) { return p.name == f.name; }))
          return damaged("a profile file given twice");
        r.profile.push_back(std::move(f));
        break;
      }
      case 'F': {
        const uint8_t flags = c.U8();
        if (flags & ~(kHasDelta | kHasSize | kHasPointer)) return damaged("a frame with unknown flags");
        if (flags & kHasDelta) delta = c.F32();
        if (flags & kHasSize) {
          const uint32_t w = c.U32(), h = c.U32();
          // Checked while still unsigned, before the casts to int below.
          if (!c.bad && (!IsScreenSide(w) || !IsScreenSide(h)))
            return damaged("a frame of " + std::to_string(w) + "x" + std::to_string(h) + " pixels (each side from " +
                           std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) + ")");
          width = static_cast<int>(w);
          height = static_cast<int>(h);
        }
        if (flags & kHasPointer) pointer = c.Sample();
        // Runs for inherited times as well: a first frame without a time of its own would have 0
        // and is refused here.
        if (!c.bad && !ValidFrameTime(delta))
          return damaged("a frame time of " + SecondsText(delta) + " s (a frame takes more than 0 and at most " +
                         SecondsText(kMaxFrameSeconds) + " s)");
        // Braces evaluate from left to right, so the step count is read last, after the optional
        // fields. `r.steps.size()` is the index of this frame's first step in the one list shared
        // by all frames.
        ReplayFrame f{delta, width, height, pointer, r.steps.size(), c.U32()};
        // Each step takes at least one byte, so a count above the payload's length cannot be true;
        // refusing it here keeps the loop from running on a false count.
        if (f.stepCount > kMaxStepsPerFrame || f.stepCount > length)
          return damaged("a frame of " + std::to_string(f.stepCount) + " physics steps (at most " +
                         std::to_string(kMaxStepsPerFrame) + ")");
        for (size_t i = 0; i < f.stepCount && !c.bad; ++i) {
          const uint8_t changed = c.U8();
          if (changed > 1) c.bad = true;
          // An unchanged step repeats the last one read, even from an earlier frame.
          if (changed == 1) step = c.Sample();
          r.steps.push_back(step);
        }
        // Leftover bytes are refused as well as missing ones: a frame must use its payload
        // exactly.
        if (c.bad || !c.done()) return damaged("a frame that does not read");
        r.frames.push_back(f);
        ++frames;
        break;
      }
      case 'C':
      case 'E': {
        // For a checkpoint this is a frame's index, for the end record the number of frames, which
        // must match those read.
        const long long frame = static_cast<long long>(c.U64());
        const uint64_t hash = c.U64();
        if (c.bad || !c.done()) return damaged("a checkpoint that does not read");
        if (type == 'C') r.checkpoints.push_back({frame, hash});
        else if (frame != frames) return damaged("an end that counts " + std::to_string(frame) + " frames, not " + std::to_string(frames));
        else r.endHash = hash;
        break;
      }
      default:
        return damaged("an unknown record");
    }
    at += 5 + length + 4;
  }
  if (!haveHeader) {
    out.error = name + " is cut short before its header ends";
    return out;
  }
  // Without a frame, the profile files may be cut: a run restored from half a profile is no run.
  if (!r.endHash && r.frames.empty()) return damaged("the file stops before its first frame");
  // A missing end is a note, not an error: the replay is returned with its whole frames. If the
  // loop broke off with bytes left, the last record was cut; if it used them all, the file stopped
  // between records.
  if (!r.endHash)
    r.cutShort = name + " stops after frame " + std::to_string(frames) +
                 (at < bytes.size() ? " in the middle of a record" : " without the run's end") +
                 " (a run that was killed, or a file cut short)";
  out.replay = std::move(r);
  return out;
}

// Gives one digest for a directory's relative file names and contents, or an empty text when the
// walk ends in an error or a file does not open.
std::string DataDigest(const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(dir));
  if (ec) return "";
  // The directory walk has no fixed order, so without sorting the same files could give different
  // digests.
  std::sort(files.begin(), files.end());
  std::string all;
  for (const auto& f : files) {
    std::ifstream in(dir / f, std::ios::binary);
    if (!in) return "";
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Name and size, each closed by a zero byte, fix where every file begins and ends. A file "a"
    // holding "bc" adds a, 0, 2, 0, bc, so moving bytes from one file to the next changes the
    // digest.
    all += f.generic_string();
    all += '\0';
    all += std::to_string(content.size());
    all += '\0';
    all += content;
  }
  return ToHex(Sha256(all), false);
}

}  // namespace korvane
