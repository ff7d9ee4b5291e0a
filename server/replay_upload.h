#pragma once
// The first look at an uploaded run: that the body is a replay file and that its size fits the
// play it records. Only the record framing is read here ("KREC", a format byte, then records
// [type u8][length u32][payload][CRC-32 u32], a header first); the verifier reads the whole file
// with the game's own reader and plays it. Pure, for the tests and the fuzzer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/request.h"

namespace korvane::leaderboard {

// A minute of play at the game's 60 frames a second records about 80 KB (22 bytes a frame with
// its physics step); a device that runs at 20 frames a second writes three steps a frame, about
// 65 KB a minute but a third of the frames. So a replay may hold 256 KiB for every 3600 frames,
// and 128 KiB besides for its header and the profile files it starts from.
inline constexpr size_t kRunBytesPerMinute = size_t{256} << 10;
inline constexpr size_t kRunFramesPerMinute = 3600;
inline constexpr size_t kRunBaseBytes = size_t{128} << 10;

struct ReplayShape {
  size_t frames = 0;
  bool hasEnd = false;
};

// 400's reason when the body is no replay; 413's when it is larger than its frames allow.
struct UploadRefusal {
  int status = 400;
  std::string reason;
};

// The shape of a replay upload, or why it is refused.
std::variant<ReplayShape, UploadRefusal> CheckReplayUpload(std::string_view body);

}  // namespace korvane::leaderboard
