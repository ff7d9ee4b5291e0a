#include "platform/services/http_client.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace korvane::Http {
namespace {

constexpr int kConnectSeconds = 3;
// Serves as the write timeout too.
constexpr int kReadSeconds = 5;
constexpr size_t kMaxAnswerBytes = 1 << 20;

using Clock = std::chrono::steady_clock;

bool ValidHost(std::string_view rest) {
  if (rest.empty()) return false;
  // Splits at the last colon: "localhost:8080" gives host "localhost" and port "8080". An earlier
  // colon stays in the host and fails the character test, as do a path, a user name and a
  // bracketed IPv6 address.
  size_t colon = rest.rfind(':');
  std::string_view host = colon == std::string_view::npos ? rest : rest.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  if (colon != std::string_view::npos) {
    std::string_view port = rest.substr(colon + 1);
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range test.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
  }
  return true;
}

// The whole request, headers and body, within its allowance: a server that trickles its answer
// a byte at a time never lets a read time out, so at the deadline a watchdog shuts the socket.
// A body moved at the slowest link we serve earns its time on top, so a long run's replay goes
// up or comes down on a poor connection, while a trickle earns next to nothing.
class Deadline {
 public:
  Deadline(httplib::Client& client, size_t bytesToSend)
      : start_(Clock::now()), allowed_(RequestAllowance(bytesToSend)), thread_([this, &client] { Watch(client); }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Received(size_t bytes) {
    std::lock_guard lock(mutex_);
    allowed_ += RequestAllowance(bytes) - RequestAllowance(0);
  }
  bool expired() {
    std::lock_guard lock(mutex_);
    return expired_;
  }
  std::chrono::milliseconds allowed() {
    std::lock_guard lock(mutex_);
    return allowed_;
  }

 private:
  void Watch(httplib::Client& client) {
    std::unique_lock lock(mutex_);
    while (!done_ && Clock::now() < start_ + allowed_) changed_.wait_until(lock, start_ + allowed_);
    if (done_) return;
    expired_ = true;
    // stop() reaches only a socket already connected: again until the request gives up.
    while (!done_) {
      lock.unlock();
      client.stop();
      lock.lock();
      changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
    }
  }

  const Clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::milliseconds allowed_;
  bool done_ = false, expired_ = false;
  std::thread thread_;
};

// What went wrong, named: too large, timed out, closed, refused.
std::string Reason(httplib::Error e, size_t maxBytes, bool tooLarge, std::optional<std::chrono::milliseconds> expiredAfter,
                   Clock::duration took, bool headersCame) {
  if (tooLarge) return "the answer is larger than the " + std::to_string(maxBytes >> 20) + " MiB allowed";
  if (expiredAfter) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*expiredAfter).count();
    return "no whole answer within " + std::to_string(seconds) + " s";
  }
  switch (e) {
    case httplib::Error::Connection: return "the connection was refused or could not be made";
    case httplib::Error::ConnectionTimeout: return "no connection within the time allowed";
    case httplib::Error::Read:
      if (took >= std::chrono::seconds(kReadSeconds)) return "no answer within the time allowed";
      return headersCame ? "the connection closed in the middle of the answer"
                         : "the connection closed without an HTTP answer (closed early, or what came was no HTTP)";
    case httplib::Error::Write: return "the request could not be sent";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLServerVerification: return "the secure connection failed";
    default: return httplib::to_string(e);
  }
}

// A GET without a body, a POST with one of its type; an answer over maxBytes is refused.
Response Send(std::string_view baseUrl, const std::string& path, const std::string* sentBody, std::string_view contentType,
              const std::vector<Header>& headers, size_t maxBytes = kMaxAnswerBytes) {
  Response out;
  if (std::string why; !IsBaseUrl(baseUrl, &why)) {
    out.error = why;
    return out;
  }
  std::string base(baseUrl);
  if (base.back() == '/') base.pop_back();
  httplib::Client client{base};
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kReadSeconds, 0);
  client.set_write_timeout(kReadSeconds, 0);
  httplib::Request request;
  request.method = sentBody ? "POST" : "GET";
  request.path = path;
  for (const Header& h : headers) request.headers.emplace(h.name, h.value);
  if (sentBody) {
    request.headers.emplace("Content-Type", std::string(contentType));
    request.body = *sentBody;
  }
  // The body is taken as it comes, and refused once it is larger than allowed: a gigabyte never
  // reaches memory.
  bool tooLarge = false, headersCame = false;
  std::string body;
  Deadline deadline(client, sentBody ? sentBody->size() : 0);
  request.response_handler = [&](const httplib::Response& r) {
    headersCame = true;
    // strtoull saturates: a length of any number of digits compares right.
    tooLarge = r.has_header("Content-Length") && r.get_header_value<uint64_t>("Content-Length") > maxBytes;
    return !tooLarge;
  };
  request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
    if (body.size() + size > maxBytes) {
      tooLarge = true;
      return false;
    }
    body.append(data, size);
    deadline.Received(size);
    return true;
  };
  httplib::Response response;
  httplib::Error error = httplib::Error::Success;
  const Clock::time_point start = Clock::now();
  const bool sent = client.send(request, response, error);
  std::optional<std::chrono::milliseconds> expiredAfter;
  if (deadline.expired()) expiredAfter = deadline.allowed();
  if (!sent || expiredAfter) {
    out.tooLarge = tooLarge;
    out.error = "cannot reach " + std::string(baseUrl) + ": " +
                Reason(error, maxBytes, tooLarge, expiredAfter, Clock::now() - start, headersCame);
    return out;
  }
  out.status = response.status;
  out.body = std::move(body);
  return out;
}

}  // namespace

namespace {
std::atomic<int> gRequestSeconds{kRequestSeconds};
}  // namespace

void SetRequestSeconds(int seconds) { gRequestSeconds = seconds; }

std::chrono::milliseconds RequestAllowance(size_t bodyBytes) {
  return std::chrono::seconds(gRequestSeconds) +
         std::chrono::milliseconds(static_cast<int64_t>(bodyBytes / (kSlowestLinkBytesPerSecond / 1000)));
}

bool IsBaseUrl(std::string_view url, std::string* why) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.substr(0, scheme.size()) != scheme) continue;
    std::string_view rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (ValidHost(rest)) return true;
    // An address can match only one of the two schemes, so a bad host ends the search.
    break;
  }
  if (why) *why = "not a server address of the form http://HOST[:PORT] or https://HOST[:PORT]: '" + std::string(url) + "'";
  return false;
}

Response Get(std::string_view baseUrl, const std::string& path, const std::vector<Header>& headers) {
  return Send(baseUrl, path, nullptr, {}, headers);
}

Response GetUpTo(std::string_view baseUrl, const std::string& path, size_t maxBytes,
                 const std::vector<Header>& headers) {
  return Send(baseUrl, path, nullptr, {}, headers, maxBytes);
}

Response PostJson(std::string_view baseUrl, const std::string& path, const std::string& json,
                  const std::vector<Header>& headers) {
  return Send(baseUrl, path, &json, "application/json", headers);
}

Response Post(std::string_view baseUrl, const std::string& path, const std::string& body, std::string_view contentType,
              const std::vector<Header>& headers) {
  return Send(baseUrl, path, &body, contentType, headers);
}

}  // namespace korvane::Http
