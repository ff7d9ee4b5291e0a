#pragma once
// What the save files take from OpenSSL's libcrypto: MD5 (RFC 1321), SHA-256, standard Base64
// (RFC 4648: padded, no line breaks) and unpredictable random bytes. Digests are raw bytes.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

using Md5Digest = std::array<char, 16>;
using Sha256Digest = std::array<char, 32>;
Md5Digest Md5Bytes(std::string_view data);
Sha256Digest Sha256Bytes(std::string_view data);
// The same digests as text, for callers that keep them.
std::string Md5(std::string_view data);
std::string Sha256(std::string_view data);

// An MD5 fed piece by piece, for digests of many files.
class Md5Stream {
 public:
  Md5Stream();
  void Update(std::string_view data);
  std::string Finish();  // the 16-byte digest; the stream cannot be fed afterwards

 private:
  std::unique_ptr<void, void (*)(void*)> context_;
};

std::string Base64Encode(std::string_view bytes);
// Replaces `out` with the Base64 of `bytes`, reusing its storage.
void Base64Encode(std::string_view bytes, std::string& out);
// Nothing for text that is not padded standard Base64 (whitespace included).
std::optional<std::string> Base64Decode(std::string_view text);

// Bytes from the system's secure generator, for ids that must not be guessable.
std::string RandomBytes(size_t count);

std::string ToHex(std::string_view bytes, bool upperCase);

}  // namespace korvane
