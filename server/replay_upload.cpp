/*
 * Walks an uploaded replay record by record, counting frames and checking its framing and size,
 * without reading payloads or comparing CRCs. A missing end record is reported in the shape, not
 * refused.
 */
#include "server/replay_upload.h"

namespace korvane::leaderboard {
namespace {

// Little-endian: bytes 2C 01 00 00 give 300. The caller makes sure that four bytes follow.
uint32_t U32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

UploadRefusal NoReplay(std::string why) { return UploadRefusal{400, "the body is no replay: " + std::move(why)}; }

}  // namespace

std::variant<ReplayShape, UploadRefusal> CheckReplayUpload(std::string_view body) {
  constexpr size_t kRecordFrame = 1 + 4 + 4;  // type, length, CRC
  if (body.size() < 5 || body.substr(0, 4) != "KREC") return NoReplay("it does not start as a replay file");
  ReplayShape shape;
  bool first = true;
  size_t at = 5;
  while (at < body.size()) {
    if (body.size() - at < kRecordFrame) return NoReplay("it stops in the middle of a record");
    const char type = body[at];
    const uint32_t length = U32(body, at + 1);
    // Subtracting from what is left, which the check above keeps from going below zero, avoids a
    // sum that a huge length could overflow.
    if (body.size() - at - kRecordFrame < length) return NoReplay("it stops in the middle of a record");
    if (first && type != 'H') return NoReplay("it has no header");
    first = false;
    if (type == 'F') ++shape.frames;
    if (type == 'E') shape.hasEnd = true;
    at += kRecordFrame + length;
  }
  if (first) return NoReplay("it has no header");
  // Rounds up, so one frame earns a whole minute's allowance and none leaves just the base.
  const size_t minutes = (shape.frames + kRunFramesPerMinute - 1) / kRunFramesPerMinute;
  if (body.size() > kRunBaseBytes + minutes * kRunBytesPerMinute)
    return UploadRefusal{413, "the replay holds more than " + std::to_string(kRunBytesPerMinute >> 10) +
                                  " KiB a minute of play (" + std::to_string(kRunFramesPerMinute) + " frames)"};
  return shape;
}

}  // namespace korvane::leaderboard
