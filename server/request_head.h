#pragma once
// The first look at a request, before cpp-httplib reads it: where its head ends, how long its
// body is, and whether the service takes it at all. The listener reads a request whole before a
// worker sees it, so this decides how much it reads. Pure, for the tests and the fuzzer.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::leaderboard {

struct HeadLimits {
  size_t maxHeadBytes = 8192;  // the request line and the header fields, line ends included
  size_t maxHeaderFields = 64;
  size_t maxBodyBytes = 4096;
  // The one route whose body is a replay file: POST /v1/leaderboards/{board}/runs.
  size_t maxRunBodyBytes = size_t{4} << 20;
};

// Whether the request line is the upload of a run, which takes the larger body.
bool IsRunUpload(std::string_view requestLine);

struct HeadScan {
  enum class Kind { Incomplete, Complete, Refused } kind = Kind::Incomplete;
  // Complete: the head through its blank line, and the body's length from Content-Length.
  size_t headBytes = 0;
  size_t bodyBytes = 0;
  bool runUpload = false;  // the body may be up to maxRunBodyBytes
  // Complete, with "Expect: 100-continue": that line's place, for the listener to answer it
  // and take it out before cpp-httplib answers it again.
  bool expectsContinue = false;
  size_t expectBegin = 0;
  size_t expectEnd = 0;
  // Refused: the status and a one-line reason; the connection is answered and closed.
  int status = 0;
  std::string reason;
};

// `bytes` are what has arrived of a request so far, from its first byte. Refused as soon as
// what has arrived shows the request cannot be taken: a head past its limits, a control
// character in a header, a body past its limit, or framing other than a single Content-Length
// (chunked and other transfer codings, compressed bodies).
HeadScan ScanRequestHead(std::string_view bytes, const HeadLimits& limits);

}  // namespace korvane::leaderboard
