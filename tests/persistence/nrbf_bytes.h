#pragma once
// Spells out MS-NRBF bytes in tests, field by field.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::test {

class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    s_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& Text(std::string_view t) {
    auto n = static_cast<uint32_t>(t.size());
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      U8(n ? (b | 0x80) : b);
    } while (n);
    s_.append(t);
    return *this;
  }
  Bytes& Raw(std::string_view raw) {
    s_.append(raw);
    return *this;
  }
  // The header every .NET payload starts with: root id, header id -1, version 1.0.
  Bytes& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  Bytes& End() { return U8(11); }

  const std::string& str() const { return s_; }
  operator std::string() const { return s_; }

 private:
  std::string s_;
};

}  // namespace korvane::test
