/*
 * Checks the digest, Base64 and id helpers against fixed strings and against each other. The id
 * helpers build on the lower ones, since an object is turned into bytes, hashed and printed as
 * text. A change in a lower step therefore shows in the id checks too.
 */
#include "persistence/libcrypto.h"

#include <gtest/gtest.h>

#include "persistence/utilities.h"

namespace korvane {
namespace {

TEST(LibCrypto, DigestsMatchPublishedVectors) {
  EXPECT_EQ(ToHex(Md5(""), false), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ToHex(Md5("abc"), true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(ToHex(Sha256("abc"), false), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Splitting the input between updates must not change the digest.
  Md5Stream stream;
  stream.Update("a");
  stream.Update("bc");
  EXPECT_EQ(stream.Finish(), Md5("abc"));
}

TEST(LibCrypto, Base64IsStrictStandardPaddedText) {
  for (std::string_view bytes : {"", "f", "fo", "foo", "foob", "\xFF\xFE\x00\x01"}) {
    std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.find_first_of("\r\n "), std::string::npos);
    EXPECT_EQ(Base64Decode(text), std::string(bytes)) << text;
  }
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  // Decoding is strict: "Zm8" lacks the padding of "Zm8=", and "Zg==Zg==" has padding before its
  // end.
  for (std::string_view bad : {"Zg=", "Z===", "====", "Zg==Zg==", "Zm9v\n", " Zm9v", "Zm 9", "Zm9*", "Zm8"})
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
}

// Computed independently: SHA-256 over the 44-byte byte[] message of the MD5, first six bytes.
TEST(LibCrypto, IntegrityIdIsTheDecimalPrefixOfTheDigestOfTheMd5Message) {
  EXPECT_EQ(Utilities::IntegrityId(""), "235762675583183");
  EXPECT_EQ(Utilities::IntegrityId("tail"), "253464061311004");
}

TEST(LibCrypto, RandomIdsAreFreshAndShapedLikeIntegrityIds) {
  std::string a = Utilities::GenerateUniqueId();
  std::string b = Utilities::GenerateUniqueId();
  EXPECT_NE(a, b);
  // Six bytes give at most 281474976710655, which has 15 digits; smaller values may print shorter.
  EXPECT_LE(a.size(), 15u);
  EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(Utilities::GetMD5CheckSum(nrbf::StringMessage("x")),
            ToHex(Md5(Utilities::ObjectToByteArray(nrbf::StringMessage("x"))), true));
}

}  // namespace
}  // namespace korvane
