// The lines of a log as a window holds them: compact, appended at the end, read by index or as one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The lines one after another in blocks of text, with each line's place: a line costs its characters and
// twelve bytes, however long the log grows, and adding one never moves the text already held (a single
// buffer would be copied to a new place as it grows, which for a moment takes twice its size). The text
// of the log is the lines joined by CR LF, with none after the last, as a multi-line edit control holds it.
class LogLines {
 public:
  LogLines() = default;
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  std::size_t Count() const { return lines_.size(); }
  bool Empty() const { return lines_.empty(); }

  void Add(std::string_view line);
  // Appends text to the last line; adds it as a line when there is none.
  void AppendToLast(std::string_view text);
  // Forgets every line and gives their memory back.
  void Clear();

  // The line's text, valid until the next change. index < Count().
  std::string_view Line(std::size_t index) const;
  std::string_view Last() const { return Empty() ? std::string_view() : Line(Count() - 1); }

  // The lines [first, first + count) joined by CR LF, no CR LF after the last; the range is cut to the
  // lines there are.
  std::string Text(std::size_t first, std::size_t count) const;
  std::size_t TextLength(std::size_t first, std::size_t count) const;
  // The whole log's length as Text gives it, without walking the lines.
  std::size_t TextLength() const;
  // Copies the start of the whole text into out, at most capacity - 1 characters and a NUL after them
  // (nothing when capacity is 0), as WM_GETTEXT does; returns the characters copied, the NUL not counted.
  std::size_t CopyText(char* out, std::size_t capacity) const;

  // The memory the lines take now, in bytes (the blocks and the lines' places).
  std::size_t BytesHeld() const;

 private:
  struct Place {
    std::uint32_t block;
    std::uint32_t start;
    std::uint32_t length;
  };
  // A block holds at least this much text; a longer line gets a block of its own size.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // Room for length more characters at the end of the last block: a new block when it is full. Returns
  // the block's index.
  std::uint32_t BlockWithRoom(std::size_t length);
  template <typename Sink>
  void ForEachPiece(std::size_t first, std::size_t count, Sink&& sink) const;

  // Each block's capacity is fixed when it is made (a std::string reserved once and never grown past
  // it), so the lines' text never moves.
  std::vector<std::unique_ptr<std::string>> blocks_;
  // A deque grows in small pieces of its own: no copy of every place as the log grows.
  std::deque<Place> lines_;
  std::size_t characters_ = 0;  // of all lines, without separators
};

}  // namespace core
