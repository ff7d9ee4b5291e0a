/*
 * Get and PostJson both end in Send, which checks the base address, makes a client for that one
 * request and turns the outcome into a Response. A failure to get an answer leaves status 0 with a
 * reason in `error`. Any HTTP status, 404 or 500 included, is an answer and leaves `error` empty.
 */
#include "platform/services/http_client.h"

#include <httplib.h>

#include <cctype>

namespace korvane::Http {
namespace {

constexpr int kConnectSeconds = 3;
// Serves as the write timeout too.
constexpr int kReadSeconds = 5;
constexpr size_t kMaxAnswerBytes = 1 << 20;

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

std::string Reason(httplib::Error e) {
  switch (e) {
    case httplib::Error::Connection: return "the connection was refused or could not be made";
    case httplib::Error::ConnectionTimeout: return "no connection within the time allowed";
    case httplib::Error::Read: return "no answer within the time allowed";
    case httplib::Error::Write: return "the request could not be sent";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLServerVerification: return "the secure connection failed";
    default: return httplib::to_string(e);
  }
}

Response Send(std::string_view baseUrl, const std::string& path, const std::string* json,
              const std::vector<Header>& headers) {
  Response out;
  if (std::string why; !IsBaseUrl(baseUrl, &why)) {
    out.error = why;
    return out;
  }
  std::string base(baseUrl);
  // IsBaseUrl accepts one closing slash, but the client wants scheme, host and port alone. The
  // check above also guarantees that `base` is not empty.
  if (base.back() == '/') base.pop_back();
  httplib::Client client{base};
  client.set_connection_timeout(kConnectSeconds, 0);
  client.set_read_timeout(kReadSeconds, 0);
  client.set_write_timeout(kReadSeconds, 0);
  httplib::Headers sent;
  for (const Header& h : headers) sent.emplace(h.name, h.value);
  // The pointer, not the text, chooses the method: PostJson with an empty string still sends a
  // POST.
  httplib::Result result = json ? client.Post(path, sent, *json, "application/json") : client.Get(path, sent);
  if (!result) {
    out.error = "cannot reach " + std::string(baseUrl) + ": " + Reason(result.error());
    return out;
  }
  out.status = result->status;
  // An answer above 1 MiB keeps its status but comes back with an empty body.
  out.body = result->body.size() > kMaxAnswerBytes ? std::string() : result->body;
  return out;
}

}  // namespace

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
  return Send(baseUrl, path, nullptr, headers);
}

Response PostJson(std::string_view baseUrl, const std::string& path, const std::string& json,
                  const std::vector<Header>& headers) {
  return Send(baseUrl, path, &json, headers);
}

}  // namespace korvane::Http
