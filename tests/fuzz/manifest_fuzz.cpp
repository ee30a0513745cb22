// libFuzzer target for the setup.ini parse: arbitrary bytes parsed as the install run takes them, checked
// against a plain model of the reading rules, with the invariants of the lines and the checked paths.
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

// Reads the same bytes twice, through core::Manifest and through a short model, and aborts where
// the answers differ. ReadWithParser copies the parser's answer into an Outcome and checks spans,
// lines and items on the way, while Model builds its Outcome from the bytes alone, with ModelCount
// for the number. CheckSame then compares the two. A failed check ends the process here, so code
// after a check may rely on it.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "manifest_fuzz: %s\n", what);
  std::abort();
}

// Counts every byte from 0 to 32, line ends and NUL included; the cast keeps bytes from 128 up
// out.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The defaults describe an input of blanks alone: a valid count of 0 and no lines. After an
// invalid count the other two fields keep them on both sides, so they still compare equal.
struct Outcome {
  bool invalidCount = false;
  std::int32_t count = 0;
  std::vector<std::string> lines;  // raw lines after the count
};

// The parse as the install run takes it, with the invariants of every line and item on the way.
Outcome ReadWithParser(const std::string& bytes) {
  Outcome out;
  const core::Manifest manifest = core::Manifest::Parse(bytes);
  if (!manifest.CountRead()) {
    out.invalidCount = true;
    return out;
  }
  out.count = manifest.Count();
  std::size_t consumed = 0;
  std::size_t next = 0;
  std::size_t item = 0;
  for (std::size_t i = 0; i < manifest.Lines().size(); ++i) {
    const core::ManifestLine& l = manifest.Lines()[i];
    // The first line starts where the count's line ends and each other one where its predecessor
    // ended, so no byte between them is skipped or read twice.
    Check(l.start == (i == 0 ? manifest.CountEnd() : next), "lines do not follow each other");
    Check(l.start <= l.textEnd && l.textEnd <= l.end && l.end <= manifest.DataEnd(), "a line's span is off");
    Check(l.end > l.start, "a line without a byte: reading does not terminate");
    next = l.end;
    std::string line = manifest.LineText(l);
    Check(line.find('\r') == std::string::npos, "line holds a carriage return");
    Check(line.find('\x1A') == std::string::npos, "line holds a Ctrl+Z");
    consumed += line.size();
    Check(consumed <= bytes.size(), "lines hold more text than the input");

    if (auto parsed = core::ParseItemLine(line)) {
      Check(parsed->path.size() <= core::kMaxItemPathLength, "path longer than 255");
      Check(!IsBlank(parsed->kind), "kind is a blank");
      Check(line.find(parsed->path) != std::string::npos, "path is not text of its line");
      if (core::KindOf(parsed->kind) != core::ItemKind::Other) {
        // Items() holds only lines of a known kind, so this index moves apart from the line index
        // and the two are tied together by the item's line.
        Check(item < manifest.Items().size() && manifest.Items()[item].line == i, "an item line gave no item");
        const core::ManifestItem& it = manifest.Items()[item++];
        Check(it.text == parsed->path, "the item's text is not its line's path");
        Check(it.path.has_value() == it.check.Ok(), "a checked path without the rule's verdict");
        if (it.path) {
          // What the rule accepts cannot leave the folder or name something the text does not show.
          const std::string& p = it.path->Text();
          Check(p.find(':') == std::string::npos, "an accepted path holds a colon");
          for (char c : p) Check(static_cast<unsigned char>(c) >= 32, "an accepted path holds a control character");
          Check(("\\" + p + "\\").find("\\..\\") == std::string::npos, "an accepted path holds \"..\"");
          Check(core::CheckItemPath(p, it.path->Use(), false).Ok(), "an accepted path is refused when checked again");
        }
      }
    } else {
      for (char c : line) Check(IsBlank(c), "a line with text gave no item");
    }
    out.lines.push_back(std::move(line));
  }
  Check(item == manifest.Items().size(), "more items than item lines");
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
    // Each character is tested first because strtoull would itself accept blanks, a sign or "0x",
    // and would stop quietly at a bad character.
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) return false;
  }
  // strtoull sets errno on overflow but never clears it.
  errno = 0;
  const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE) return false;
  long long result;
  if (hex) {
    if (magnitude > 0xFFFFFFFFull) return false;
    const long long pattern = static_cast<long long>(magnitude);  // 32-bit pattern, negated modulo 2^32
    // "-$1" gives 0x100000000 - 1 = 0xFFFFFFFF and so -1; "$80000000" gives -2147483648. The mask
    // matters for "-$0", which would otherwise be 0x100000000.
    long long wrapped = (negative ? (0x100000000ll - pattern) : pattern) & 0xFFFFFFFFll;
    result = wrapped >= 0x80000000ll ? wrapped - 0x100000000ll : wrapped;
  } else {
    // The negative side reaches one further: -2147483648 passes, 2147483648 does not.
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
  // The count's token stops at a blank or after 32 characters; what follows on that line is
  // dropped below.
  std::size_t q = p;
  while (q < data.size() && q - p < 32 && !IsBlank(data[q])) ++q;
  if (!ModelCount(data.substr(p, q - p), &out.count)) {
    out.invalidCount = true;
    return out;
  }
  bool countLine = true;
  // The first pass only skips the rest of the count's line. "2\r\na\r\nb" gives "a" and "b"; a
  // final "\r" adds no empty line, and a "\n" without "\r" before it stays in the text.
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
  CheckSame(ReadWithParser(bytes), Model(bytes), "the parse differs from the model");
  return 0;
}
