// libFuzzer target for the setup.ini reader: arbitrary bytes read as the install run reads them, checked
// against a plain whole-string model and against reads split at small chunk sizes.
#include "core/Manifest.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "manifest_fuzz: %s\n", what);
  std::abort();
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Gives at most `step` bytes per read, so reads end at arbitrary places.
class TricklingSource : public core::ByteSource {
 public:
  TricklingSource(const std::string& data, std::size_t step) : inner_(data), step_(step) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    return inner_.Read(buffer, size < step_ ? size : step_);
  }

 private:
  core::StringByteSource inner_;
  std::size_t step_;
};

struct Outcome {
  bool invalidCount = false;
  std::int32_t count = 0;
  std::vector<std::string> lines;  // raw lines after the count
};

Outcome ReadWithReader(core::ByteSource& source, std::size_t chunkSize, std::size_t inputSize) {
  Outcome out;
  core::ManifestReader reader(source, chunkSize);
  try {
    out.count = reader.ReadCount();
  } catch (const core::ManifestError& e) {
    Check(std::strcmp(e.what(), "Invalid numeric input") == 0, "count error text");
    out.invalidCount = true;
    return out;
  }
  std::size_t consumed = 0;
  while (!reader.AtEnd()) {
    // Every line consumes at least its break or one character, so more lines than bytes means a hang.
    Check(out.lines.size() <= inputSize, "reading does not terminate");
    std::string line = reader.ReadLine();
    Check(line.find('\r') == std::string::npos, "line holds a carriage return");
    Check(line.find('\x1A') == std::string::npos, "line holds a Ctrl+Z");
    consumed += line.size();
    Check(consumed <= inputSize, "lines hold more text than the input");

    if (auto item = core::ParseItemLine(line)) {
      Check(item->path.size() <= core::kMaxItemPathLength, "path longer than 255");
      Check(!IsBlank(item->kind), "kind is a blank");
      Check(line.find(item->path) != std::string::npos, "path is not text of its line");
    } else {
      for (char c : line) Check(IsBlank(c), "a line with text gave no item");
    }
    out.lines.push_back(std::move(line));
  }
  Check(reader.ReadLine().empty(), "ReadLine after the end gave text");
  return out;
}

// The count's characters converted with the C library instead of the reader's own digit loop.
bool ModelCount(const std::string& token, std::int32_t* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const bool hex = i < token.size() && token[i] == '$';
  if (hex) ++i;
  const std::string digits = token.substr(i);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) return false;
  }
  errno = 0;
  const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE) return false;
  long long result;
  if (hex) {
    if (magnitude > 0xFFFFFFFFull) return false;
    const long long pattern = static_cast<long long>(magnitude);  // 32-bit pattern, negated modulo 2^32
    long long wrapped = (negative ? (0x100000000ll - pattern) : pattern) & 0xFFFFFFFFll;
    result = wrapped >= 0x80000000ll ? wrapped - 0x100000000ll : wrapped;
  } else {
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
    result = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  }
  *value = static_cast<std::int32_t>(result);
  return true;
}

// The reading rules applied to the whole input held as one string.
Outcome Model(std::string data) {
  Outcome out;
  const auto stop = data.find('\x1A');
  if (stop != std::string::npos) data.erase(stop);
  std::size_t p = 0;
  while (p < data.size() && IsBlank(data[p])) ++p;
  if (p == data.size()) return out;
  std::size_t q = p;
  while (q < data.size() && q - p < 32 && !IsBlank(data[q])) ++q;
  if (!ModelCount(data.substr(p, q - p), &out.count)) {
    out.invalidCount = true;
    return out;
  }
  bool countLine = true;
  while (q < data.size() || countLine) {
    auto cr = data.find('\r', q);
    if (cr == std::string::npos) cr = data.size();
    if (!countLine) out.lines.push_back(data.substr(q, cr - q));
    countLine = false;
    q = cr + 1;
    if (q < data.size() && data[q] == '\n') ++q;
  }
  return out;
}

void CheckSame(const Outcome& a, const Outcome& b, const char* what) {
  Check(a.invalidCount == b.invalidCount, what);
  Check(a.count == b.count, what);
  Check(a.lines == b.lines, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The first byte picks the small chunk and read sizes, so every split point gets tried.
  const std::size_t small = size > 0 ? data[0] % 13 + 1 : 1;

  const Outcome model = Model(bytes);
  core::StringByteSource whole(bytes);
  CheckSame(ReadWithReader(whole, core::ManifestReader::kDefaultChunkSize, size), model,
            "64 KiB chunks differ from the model");
  core::StringByteSource chunked(bytes);
  CheckSame(ReadWithReader(chunked, small, size), model, "small chunks differ from the model");
  TricklingSource trickle(bytes, small + 2);
  CheckSame(ReadWithReader(trickle, core::ManifestReader::kDefaultChunkSize, size), model,
            "short reads differ from the model");
  return 0;
}
