/*
 * Reads the start of a request line by line and decides whether to wait for more, refuse it, or
 * take it with a known head and body length. ScanRequestHead keeps no state between calls: each
 * one starts again at the first byte, so the caller passes everything received so far. The request
 * line selects the body limit through IsRunUpload, and the header fields supply the length that is
 * held against it once the blank line is reached. The first problem found ends the scan with its
 * status and reason.
 */
#include "server/request_head.h"

#include <charconv>
#include <cstdint>

namespace korvane::leaderboard {
namespace {

// Ignores ASCII case in the first argument only; the second must already be lower case.
bool SameName(std::string_view a, std::string_view lowerCase) {
  if (a.size() != lowerCase.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCase[i]) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasControlCharacter(std::string_view line) {
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    // The unsigned value keeps bytes from 0x80 up from looking negative and so below 0x20. Tab is
    // allowed, while a NUL or a carriage return inside the line is not.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

HeadScan Refuse(int status, std::string reason) {
  HeadScan scan;
  scan.kind = HeadScan::Kind::Refused;
  scan.status = status;
  scan.reason = std::move(reason);
  return scan;
}

}  // namespace

bool IsRunUpload(std::string_view line) {
  constexpr std::string_view kStart = "POST /v1/leaderboards/";
  constexpr std::string_view kRuns = "/runs";
  if (!line.starts_with(kStart)) return false;
  line.remove_prefix(kStart.size());
  // The path ends at the query or at the space before the HTTP version: "b/runs?score=5 HTTP/1.1"
  // leaves "b/runs".
  const size_t end = line.find_first_of(" ?");
  if (end == std::string_view::npos) return false;
  const std::string_view path = line.substr(0, end);  // BOARD/runs
  // The strict comparison demands a board name before "/runs", and the search for a slash keeps it
  // to one path segment.
  return path.size() > kRuns.size() && path.ends_with(kRuns) &&
         path.substr(0, path.size() - kRuns.size()).find('/') == std::string_view::npos;
}

HeadScan ScanRequestHead(std::string_view bytes, const HeadLimits& limits) {
  const auto tooLarge = [&] {
    return Refuse(431, "the request line and headers are larger than " + std::to_string(limits.maxHeadBytes) + " bytes");
  };
  HeadScan scan;
  size_t fields = 0;
  bool hasLength = false;
  uint64_t length = 0;
  for (size_t pos = 0, lineNumber = 0;; ++lineNumber) {
    const size_t newline = bytes.find('\n', pos);
    if (newline == std::string_view::npos) {
      // Without this test a line that never ends would stay incomplete however much arrived.
      if (bytes.size() > limits.maxHeadBytes) return tooLarge();
      // A fresh result, so nothing gathered from a partial head reaches the caller.
      return HeadScan{};  // Incomplete
    }
    const size_t end = newline + 1;
    // The limit counts the line end too: a head of exactly maxHeadBytes passes, one byte more does
    // not.
    if (end > limits.maxHeadBytes) return tooLarge();
    std::string_view line = bytes.substr(pos, newline - pos);
    // Lines may end in CR LF or in LF alone; the CR must go before the control character check,
    // which would refuse it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (HasControlCharacter(line)) return Refuse(400, "the request holds a control character");
    if (lineNumber == 0) {  // the request line: cpp-httplib checks it
      scan.runUpload = IsRunUpload(line);
      pos = end;
      continue;
    }
    if (line.empty()) {
      scan.headBytes = end;
      break;
    }
    if (++fields > limits.maxHeaderFields)
      return Refuse(431, "more than " + std::to_string(limits.maxHeaderFields) + " header fields");
    if (line.front() == ' ' || line.front() == '\t') return Refuse(400, "a header line is folded");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Refuse(400, "a header line has no colon");
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (SameName(name, "content-length")) {
      const char* last = value.data() + value.size();
      auto [ptr, ec] = std::from_chars(value.data(), last, length);
      // The whole value must be digits, so "5, 5" is refused along with an empty, repeated or
      // overflowing length.
      if (hasLength || value.empty() || ec != std::errc() || ptr != last)
        return Refuse(400, "Content-Length must be given once, as a number");
      hasLength = true;
    } else if (SameName(name, "transfer-encoding")) {
      // The API's bodies are small: a body comes with its length, or not at all.
      return Refuse(411, "a body needs a Content-Length; chunked and other transfer codings are refused");
    } else if (SameName(name, "content-encoding") && !SameName(value, "identity")) {
      return Refuse(415, "compressed bodies are refused");
    } else if (SameName(name, "expect")) {
      if (!SameName(value, "100-continue")) return Refuse(417, "only Expect: 100-continue is understood");
      scan.expectsContinue = true;
      // The range covers the whole line with its line end, so cutting it out leaves the other
      // header lines intact.
      scan.expectBegin = pos;
      scan.expectEnd = end;
    }
    pos = end;
  }
  if (const size_t most = scan.runUpload ? limits.maxRunBodyBytes : limits.maxBodyBytes; length > most)
    return Refuse(413, "body larger than " + std::to_string(most) + " bytes");
  scan.kind = HeadScan::Kind::Complete;
  // With no Content-Length the length is still 0, meaning no body. The limit was tested on the
  // 64-bit value, before this cast.
  scan.bodyBytes = static_cast<size_t>(length);
  return scan;
}

}  // namespace korvane::leaderboard
