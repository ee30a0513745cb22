// The lines of a log as a window holds them: compact, appended at the end, read by index or as one text.
#include "core/LogLines.h"

#include <algorithm>
#include <cstring>

#include "core/Error.h"

namespace core {

namespace {

constexpr char kSeparator[] = "\r\n";
constexpr std::size_t kSeparatorLength = 2;

}  // namespace

std::uint32_t LogLines::BlockWithRoom(std::size_t length) {
  if (!blocks_.empty()) {
    const std::string& last = *blocks_.back();
    if (last.capacity() - last.size() >= length) return static_cast<std::uint32_t>(blocks_.size() - 1);
  }
  auto block = std::make_unique<std::string>();
  block->reserve(std::max(kBlockSize, length));
  blocks_.push_back(std::move(block));
  return static_cast<std::uint32_t>(blocks_.size() - 1);
}

void LogLines::Add(std::string_view line) {
  if (line.size() > UINT32_MAX - kBlockSize) throw Error("a log line is too long");
  const std::uint32_t block = BlockWithRoom(line.size());
  std::string& text = *blocks_[block];
  lines_.push_back(Place{block, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(line.size())});
  text.append(line.data(), line.size());
  characters_ += line.size();
}

void LogLines::AppendToLast(std::string_view more) {
  if (Empty()) return Add(more);
  Place& last = lines_.back();
  if (static_cast<std::size_t>(last.length) + more.size() > UINT32_MAX - kBlockSize) {
    throw Error("a log line is too long");
  }
  std::string& text = *blocks_[last.block];
  // The last line always ends its block, so it grows in place while the block has room.
  if (text.capacity() - text.size() < more.size()) {
    const std::size_t length = last.length + more.size();
    auto block = std::make_unique<std::string>();
    block->reserve(std::max(kBlockSize, length));
    block->append(text, last.start, last.length);
    text.resize(last.start);  // the line leaves its old block, which may now hold nothing
    blocks_.push_back(std::move(block));
    last.block = static_cast<std::uint32_t>(blocks_.size() - 1);
    last.start = 0;
  }
  blocks_[last.block]->append(more.data(), more.size());
  last.length += static_cast<std::uint32_t>(more.size());
  characters_ += more.size();
}

void LogLines::Clear() {
  std::vector<std::unique_ptr<std::string>>().swap(blocks_);
  std::deque<Place>().swap(lines_);
  characters_ = 0;
}

std::string_view LogLines::Line(std::size_t index) const {
  const Place& place = lines_[index];
  return std::string_view(blocks_[place.block]->data() + place.start, place.length);
}

template <typename Sink>
void LogLines::ForEachPiece(std::size_t first, std::size_t count, Sink&& sink) const {
  if (first >= Count()) return;
  const std::size_t end = first + std::min(count, Count() - first);
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) sink(std::string_view(kSeparator, kSeparatorLength));
    sink(Line(i));
  }
}

std::string LogLines::Text(std::size_t first, std::size_t count) const {
  std::string text;
  text.reserve(TextLength(first, count));
  ForEachPiece(first, count, [&text](std::string_view piece) { text.append(piece.data(), piece.size()); });
  return text;
}

std::size_t LogLines::TextLength(std::size_t first, std::size_t count) const {
  std::size_t length = 0;
  ForEachPiece(first, count, [&length](std::string_view piece) { length += piece.size(); });
  return length;
}

std::size_t LogLines::TextLength() const { return Empty() ? 0 : characters_ + kSeparatorLength * (Count() - 1); }

std::size_t LogLines::CopyText(char* out, std::size_t capacity) const {
  if (capacity == 0) return 0;
  std::size_t copied = 0;
  ForEachPiece(0, Count(), [&](std::string_view piece) {
    const std::size_t n = std::min(piece.size(), capacity - 1 - copied);
    if (n) std::memcpy(out + copied, piece.data(), n);
    copied += n;
  });
  out[copied] = '\0';
  return copied;
}

std::size_t LogLines::BytesHeld() const {
  std::size_t bytes = lines_.size() * sizeof(Place);
  for (const auto& block : blocks_) bytes += block->capacity();
  return bytes;
}

}  // namespace core
