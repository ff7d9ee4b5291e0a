#pragma once
// Player secrets. A token is 32 bytes from OpenSSL's generator, sent once to the player as
// base64url; the service keeps only its SHA-256 digest and compares digests in constant time.
#include <array>
#include <string>
#include <string_view>

namespace korvane::leaderboard {

inline constexpr size_t kTokenCharacters = 43;  // 32 bytes in unpadded base64url
inline constexpr size_t kPlayerIdHexDigits = 32;

using TokenHash = std::array<unsigned char, 32>;

// Both throw std::runtime_error when the generator cannot give random bytes.
std::string NewToken();
std::string NewPlayerId();

bool IsWellFormedToken(std::string_view token);
TokenHash HashToken(std::string_view token);
bool SameHash(const TokenHash& a, const TokenHash& b);  // constant time
std::string ToHex(const TokenHash& hash);

}  // namespace korvane::leaderboard
