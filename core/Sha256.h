// SHA-256 (FIPS 180-4) over a stream of bytes, for the distribution's checksum file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// Feed the bytes in any number of Update calls, then take the digest with Final. Final leaves the object
// ready for a new message, so one object can hash file after file.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256() { Reset(); }

  void Update(const void* data, std::size_t size);
  void Update(const std::string& bytes) { Update(bytes.data(), bytes.size()); }
  Digest Final();

 private:
  void Reset();
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_{};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

// 64 lower-case hex digits, as sha256sum writes them.
std::string ToHex(const Sha256::Digest& digest);

// The digest of a whole string, in hex.
std::string Sha256Hex(const std::string& bytes);

}  // namespace core
