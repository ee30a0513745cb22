// SHA-256 against the standard test vectors, fed whole and in pieces.
#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const struct {
  const char* name;
  std::string message;
  const char* digest;
} kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 448 bits: the padding no longer fits and takes a second block.
    {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, StandardVectors) {
  for (const auto& v : kVectors) EXPECT_EQ(core::Sha256Hex(v.message), v.digest) << v.name;
}

// A file arrives in buffers of whatever size the reader gets: every split must give the same digest.
TEST(Sha256, PiecesOfAnySizeGiveTheSameDigest) {
  for (const auto& v : kVectors) {
    for (std::size_t piece : {1u, 3u, 55u, 63u, 64u, 65u, 4096u}) {
      core::Sha256 sha;
      for (std::size_t at = 0; at < v.message.size(); at += piece) sha.Update(v.message.substr(at, piece));
      EXPECT_EQ(core::ToHex(sha.Final()), v.digest) << v.name << " in pieces of " << piece;
    }
  }
}

TEST(Sha256, FinalStartsOver) {
  core::Sha256 sha;
  sha.Update("not part of the next message");
  sha.Final();
  sha.Update("abc");
  EXPECT_EQ(core::ToHex(sha.Final()), kVectors[1].digest);
}

}  // namespace
