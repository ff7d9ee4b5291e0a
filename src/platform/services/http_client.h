#pragma once
// Plain HTTP(S) requests with JSON bodies, for the game's client of the leaderboard service.
// Blocking: callers run them off the main thread. Short timeouts, so that a dead server costs
// a few seconds of a worker, never a frame: 3 s to connect, 5 s for each read, and
// RequestAllowance for the whole request, however the answer trickles in. An answer larger than
// 1 MiB is refused as it arrives.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::Http {

inline constexpr int kRequestSeconds = 10;
// A poor mobile link (256 kbit/s): a body sent or received earns its time at this rate.
inline constexpr size_t kSlowestLinkBytesPerSecond = 32 * 1024;

// The time a whole request may take: kRequestSeconds, plus the time its bodies take at the
// slowest link. A 4 MiB replay goes up in 10 + 128 s.
std::chrono::milliseconds RequestAllowance(size_t bodyBytes);
// In place of kRequestSeconds, for the requests that start after it: a test sets a shorter one
// so as not to wait ten seconds for a server that trickles.
void SetRequestSeconds(int seconds);

struct Response {
  int status = 0;       // 0: no answer (the reason is in `error`)
  std::string body;
  // Why no answer came, in one line (refused, timed out, too large, closed); empty when one did.
  std::string error;
  bool tooLarge = false;  // refused as it arrived: larger than allowed
};

struct Header {
  std::string name, value;
};

// `baseUrl` is "http://host[:port]" or "https://host[:port]", without a path. A malformed
// address gives status 0 and a reason.
Response Get(std::string_view baseUrl, const std::string& path, const std::vector<Header>& headers = {});
// As Get, for an answer of up to `maxBytes` instead of 1 MiB (a replay), refused as it arrives
// past that.
Response GetUpTo(std::string_view baseUrl, const std::string& path, size_t maxBytes,
                 const std::vector<Header>& headers = {});
Response PostJson(std::string_view baseUrl, const std::string& path, const std::string& json,
                  const std::vector<Header>& headers = {});
// A POST of any body, sent as it is (a replay file's bytes).
Response Post(std::string_view baseUrl, const std::string& path, const std::string& body, std::string_view contentType,
              const std::vector<Header>& headers = {});

// Whether `url` has the form Get and PostJson take; `why` says what is wrong otherwise.
bool IsBaseUrl(std::string_view url, std::string* why = nullptr);

}  // namespace korvane::Http
