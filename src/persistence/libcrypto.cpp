/*
 * Wraps OpenSSL's digests, Base64 coder and random generator in functions over strings. Failed
 * library calls throw through Check, while malformed Base64 text is an expected case and gives an
 * empty optional. The one-shot digests share one template; Md5Stream instead keeps a context from
 * its constructor through any number of Update calls to a single Finish.
 */
#include "persistence/libcrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <stdexcept>

namespace korvane {
namespace {

// The calls checked here report success as exactly 1. RAND_bytes can also return -1, so a test for
// nonzero would let a failure pass.
void Check(int ok, const char* what) {
  if (ok != 1) throw std::runtime_error(std::string("libcrypto: ") + what + " failed");
}

// N is the size the caller expects and is compared with what the algorithm produced, so pairing 16
// with SHA-256 throws instead of cutting the digest short.
template <size_t N>
std::array<char, N> Digest(const EVP_MD* md, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  Check(EVP_Digest(data.data(), data.size(), digest, &size, md, nullptr), "digest");
  if (size != N) throw std::runtime_error("libcrypto: unexpected digest size");
  std::array<char, N> out;
  std::memcpy(out.data(), digest, N);
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

Md5Digest Md5Bytes(std::string_view data) { return Digest<16>(EVP_md5(), data); }
Sha256Digest Sha256Bytes(std::string_view data) { return Digest<32>(EVP_sha256(), data); }

std::string Md5(std::string_view data) {
  Md5Digest d = Md5Bytes(data);
  return std::string(d.data(), d.size());
}

std::string Sha256(std::string_view data) {
  Sha256Digest d = Sha256Bytes(data);
  return std::string(d.data(), d.size());
}

// The context is held as void*, which keeps OpenSSL's headers out of ours; the deleter casts it
// back. If the init below throws, the member already owns the context and frees it.
Md5Stream::Md5Stream()
    : context_(EVP_MD_CTX_new(), [](void* c) { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(c)); }) {
  if (!context_) throw std::runtime_error("libcrypto: out of memory");
  Check(EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(context_.get()), EVP_md5(), nullptr), "MD5 init");
}

void Md5Stream::Update(std::string_view data) {
  Check(EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_.get()), data.data(), data.size()), "MD5 update");
}

std::string Md5Stream::Finish() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  Check(EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_.get()), out, &size), "MD5 final");
  return std::string(reinterpret_cast<const char*>(out), size);
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  Base64Encode(bytes, out);
  return out;
}

void Base64Encode(std::string_view bytes, std::string& out) {
  // EVP takes and returns int lengths, so the limit applies to the output, which is a third longer
  // than the input.
  if (bytes.size() > static_cast<size_t>(INT_MAX) / 4 * 3) throw std::length_error("Base64 input too long");
  // For 5 bytes this reserves 4 * 2 + 1 = 9 characters; the resize below drops the NUL and leaves
  // 8.
  out.resize(4 * ((bytes.size() + 2) / 3) + 1);  // EVP writes a terminating NUL
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
}

std::optional<std::string> Base64Decode(std::string_view text) {
  // EVP_DecodeBlock forgives whitespace and does not account for padding, so check first.
  if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  size_t padding = 0;
  // The length is a multiple of 4 here, so text that is not empty has a character before the last.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  // '=' is not in the alphabet, so one outside the counted padding is refused: "A===" counts 2 and
  // fails at its second character.
  for (size_t i = 0; i < text.size() - padding; ++i)
    if (!IsBase64Char(text[i])) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP decodes padding as zero bytes. "YQ==" yields 3 bytes, and taking off 2 leaves the single
  // real one.
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  if (count > static_cast<size_t>(INT_MAX)) throw std::length_error("too many random bytes");
  Check(RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)), "random bytes");
  return out;
}

std::string ToHex(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // A plain char may be signed, and a negative value would index before the digits. 0xE9 splits
    // into 14 and 9, giving "e9".
    auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

}  // namespace korvane
