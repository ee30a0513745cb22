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
    // The padding's boundaries (digests from sha256sum): 55 bytes leave just room for the length in one
    // block, 56 do not; 63 and 64 fill a block up to and at its end; 119 and 120 do the same a block on.
    {"55 a", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"56 a", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"63 a", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {"64 a", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {"65 a", std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    {"119 a", std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
    {"120 a", std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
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
