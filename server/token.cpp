/*
 * Makes player tokens and ids, and hashes and compares tokens. NewToken and NewPlayerId both draw
 * on RandomBytes and differ in encoding: base64url for the token, hex for the id. HashToken turns
 * a token into the digest that SameHash compares and ToHex prints.
 */
#include "server/token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace korvane::leaderboard {
namespace {

template <size_t N>
std::array<unsigned char, N> RandomBytes() {
  std::array<unsigned char, N> bytes{};
  // Throwing here keeps the zeroed array from ever being returned as if it were random.
  if (RAND_bytes(bytes.data(), static_cast<int>(N)) != 1)
    throw std::runtime_error("the random generator gave no bytes");
  return bytes;
}

template <size_t N>
std::string Hex(const std::array<unsigned char, N>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * N);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

bool IsBase64UrlCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::string NewToken() {
  const auto bytes = RandomBytes<32>();
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve(kTokenCharacters);
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char b : bytes) {
    // Used bits may fall off the top of the 32-bit buffer: at most 12 are still waiting, and the
    // mask picks six.
    bits = (bits << 8) | b;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += alphabet[(bits >> count) & 63];
    }
  }
  // 256 bits fill 42 characters and leave 4 over; two zero bits pad these into the 43rd.
  if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
  return out;
}

std::string NewPlayerId() { return Hex(RandomBytes<kPlayerIdHexDigits / 2>()); }

bool IsWellFormedToken(std::string_view token) {
  if (token.size() != kTokenCharacters) return false;
  for (char c : token)
    if (!IsBase64UrlCharacter(c)) return false;
  return true;
}

TokenHash HashToken(std::string_view token) {
  TokenHash hash{};
  unsigned int length = 0;
  // Fetched once: EVP_sha256() alone makes OpenSSL 3 look the digest up again at every call.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  // A digest of any other length would leave part of the array zero or not fit the type.
  if (!sha256 || EVP_Digest(token.data(), token.size(), hash.data(), &length, sha256, nullptr) != 1 ||
      length != hash.size())
    throw std::runtime_error("SHA-256 failed");
  return hash;
}

bool SameHash(const TokenHash& a, const TokenHash& b) {
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ToHex(const TokenHash& hash) { return Hex(hash); }

}  // namespace korvane::leaderboard
