// The upload of a challenge run, on arbitrary bytes: the listener's look at the head of the
// runs route, the service's look at the body, and the verifier's checks of the replay before it
// would be played. Besides not crashing: a body the service takes is a replay framed as such
// and within its size for its frames; a replay the verifier would play names the board's day,
// its seed and the service's data; every refusal is one line.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/replay_file.h"
#include "server/replay_upload.h"
#include "server/request_head.h"
#include "server/service.h"
#include "server/verify/verifier.h"
#include "session/daily_challenge.h"

namespace {

using namespace korvane::leaderboard;

constexpr const char* kBoard = "daily-2027-01-02";
constexpr const char* kDigest = "d";  // the seeds' data digest (fuzz/make_corpus.cpp)

bool OneLine(const std::string& s) { return !s.empty() && s.find('\n') == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  HeadLimits limits;
  limits.maxRunBodyBytes = kMaxRunBodyBytes;

  // The same bytes as the body of an upload: the listener reads exactly its length.
  const std::string request = std::string("POST /v1/leaderboards/") + kBoard +
                              "/runs?score=1 HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(size) +
                              "\r\n\r\n" + body;
  const HeadScan head = ScanRequestHead(request, limits);
  if (size <= limits.maxRunBodyBytes &&
      (head.kind != HeadScan::Kind::Complete || !head.runUpload || head.bodyBytes != size ||
       head.headBytes + head.bodyBytes != request.size()))
    std::abort();
  // As a head of its own: what is taken keeps to the limit of its route.
  const HeadScan raw = ScanRequestHead(body, limits);
  if (raw.kind == HeadScan::Kind::Complete &&
      (raw.headBytes > size || raw.bodyBytes > (raw.runUpload ? limits.maxRunBodyBytes : limits.maxBodyBytes)))
    std::abort();

  const auto shape = CheckReplayUpload(body);
  if (const auto* refused = std::get_if<UploadRefusal>(&shape)) {
    if ((refused->status != 400 && refused->status != 413) || !OneLine(refused->reason)) std::abort();
    return 0;
  }
  const ReplayShape& s = std::get<ReplayShape>(shape);
  const size_t minutes = (s.frames + kRunFramesPerMinute - 1) / kRunFramesPerMinute;
  if (!body.starts_with("KREC") || body.size() > kRunBaseBytes + minutes * kRunBytesPerMinute) std::abort();

  static const std::filesystem::path file = [] {
    char dir[] = "/tmp/fuzz-run-upload-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    return std::filesystem::path(dir) / "run.krec";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << body;
  VerifierSetup setup;
  setup.dataDigest = kDigest;
  setup.version = "v";
  const RunSubmission run{std::string(32, 'a'), kBoard, std::string(32, 'b'), "p", 1, body};
  const auto plan = CheckBeforePlay(run, setup, file);
  if (const auto* refused = std::get_if<Verdict>(&plan)) {
    if (refused->accepted || !OneLine(refused->reason) || refused->reason.find(file.string()) != std::string::npos)
      std::abort();
    return 0;
  }
  const korvane::ReplayRead read = korvane::ReadReplay(file);
  const korvane::ChallengeDay day = *korvane::ChallengeDayOfBoard(kBoard);
  if (!read.replay || !read.replay->endHash || read.replay->header.challenge != day.Text() ||
      read.replay->header.dataDigest != kDigest || read.replay->header.seed != korvane::ChallengeSeed(day, kDigest) ||
      std::get<PlayPlan>(plan).cpuSeconds > setup.maxCpuSeconds)
    std::abort();
  return 0;
}
