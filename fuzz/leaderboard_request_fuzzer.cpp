// The leaderboard service's checks of everything a client sends, on arbitrary bytes. Besides not
// crashing: whatever passes must be within the limits the stores rely on, and a name that passes
// must pass again unchanged (it is stored as given back), and a request head that is taken
// lies within the bytes and the limits the listener reads by.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/request.h"
#include "server/request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane::leaderboard;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  Checked<Submission> submission = ParseSubmission(bytes);
  if (auto* s = std::get_if<Submission>(&submission)) {
    if (s->score > kMaxScore || s->context > kMaxScore) std::abort();
  } else if (std::get<Invalid>(submission).reason.find('\n') != std::string::npos) {
    std::abort();
  }

  for (Checked<std::string> name : {ParseSignIn(bytes), CheckName(bytes)}) {
    if (auto* n = std::get_if<std::string>(&name)) {
      if (n->empty() || n->size() > 4 * kMaxNameCharacters) std::abort();
      Checked<std::string> again = CheckName(*n);
      if (!std::holds_alternative<std::string>(again) || std::get<std::string>(again) != *n) std::abort();
    }
  }

  const HeadLimits limits;
  const HeadScan head = ScanRequestHead(bytes, limits);
  if (head.kind == HeadScan::Kind::Complete &&
      (head.headBytes > bytes.size() || head.headBytes > limits.maxHeadBytes || head.bodyBytes > limits.maxBodyBytes ||
       (head.expectsContinue && !(head.expectBegin < head.expectEnd && head.expectEnd <= head.headBytes))))
    std::abort();
  if (head.kind == HeadScan::Kind::Refused && (head.status < 400 || head.reason.find('\n') != std::string::npos))
    std::abort();

  if (IsValidBoard(bytes) && (bytes == "." || bytes == ".." || bytes.empty() || bytes.size() > kMaxBoardLength ||
                              bytes.find_first_of("{}/: ") != std::string_view::npos))
    std::abort();
  if (IsValidPlayerId(bytes) && bytes.size() != 32) std::abort();
  Checked<int> limit = ParseLimit(std::string(bytes));
  if (auto* l = std::get_if<int>(&limit); l && (*l < 1 || *l > kMaxTopLimit)) std::abort();
  if (auto token = BearerToken(bytes); token && token->size() != 43) std::abort();
  return 0;
}
