#pragma once
// Readers of the program's text lines: the blank-separated field cutter of the
// event and history lines, a line reader that takes CR LF or LF, the "one text
// field" read of a line, and the splitting of a colour number. Qt-free.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// What LoadCampo does when no blank follows the field: Strict fails, Lenient
// takes the rest of the line.
enum class CampoMode { Strict, Lenient };

// The next field of `line` from `pos` (1-based): the characters from `pos` up
// to the first blank searched from pos + 1 (so a blank standing at `pos`, the
// leading blank of a non-negative number, belongs to the field); `pos` then
// moves past that blank. A `pos` beyond the end of the line plus one fails in
// both modes, as does a search start past the 16-bit range of the position.
// A failure returns nothing and leaves `pos` unchanged.
std::optional<std::string> LoadCampo(std::string_view line, int& pos, CampoMode mode);
// The same field as a view into `line`, for readers of many lines. Inline:
// the month report cuts 110,000 fields.
inline std::optional<std::string_view> LoadCampoView(std::string_view line, int& pos, CampoMode mode) {
  const std::size_t length = line.size();
  // pos is 1-based; the search for the ending blank starts at pos + 1, whose
  // 0-based index is pos. A 16-bit position cannot reach beyond 32767.
  if (pos < 1 || static_cast<std::size_t>(pos) > length + 1 || pos >= 32767) return std::nullopt;
  const auto from = static_cast<std::size_t>(pos);
  // Fields are a few characters long: a plain scan beats a memchr call.
  std::size_t end = from;  // 0-based index of the blank ending the field
  while (end < length && line[end] != ' ') ++end;
  if (end >= length) {
    if (mode == CampoMode::Strict) return std::nullopt;
    end = length;
  }
  const std::size_t start = from - 1;
  pos = static_cast<int>(end) + 2;
  return std::string_view(line.data() + start, end - start);
}

// Lines of a text stream: a line ends at LF, a CR before it is dropped, and a
// final line end gives no further empty line. A line longer than `maxLength`
// (its CR not counted) ends the reading with tooLong(). The bound holds while
// reading: the reader keeps one buffer of maxLength + 2 bytes and stops in the
// middle of an over-long line, so a file without line ends never fills memory.
class LineReader {
 public:
  explicit LineReader(std::istream& in, std::size_t maxLength = 65536);
  // The next line; false at the end of the input, on a read error or on a too
  // long line.
  bool next(std::string& line);
  // The same as a view into the reader's buffer, valid until the next call.
  bool next(std::string_view& line);
  bool tooLong() const { return tooLong_; }
  bool failed() const { return failed_; }  // a read error, not the end of the input
  std::size_t lineNumber() const { return count_; }  // lines returned so far
  std::size_t bufferCapacity() const { return buffer_.capacity(); }  // bytes held for a line

 private:
  std::istream& in_;
  std::size_t max_;
  std::string buffer_;
  std::size_t count_ = 0;
  bool tooLong_ = false;
  bool failed_ = false;
};

// The "one text field" read of a line: leading blanks skipped, the text ends
// at a comma or at the end of the line.
std::string FirstTextField(std::string_view line);
std::string_view FirstTextFieldView(std::string_view line);

// Splits a colour number given as decimal text (0x00BBGGRR) into its bytes;
// only the low 24 bits count. Text that is no number, or a number outside the
// 32-bit range, gives -1 for all three.
void ColorToRGB(std::int16_t& red, std::int16_t& green, std::int16_t& blue, std::string_view colour);

}  // namespace tarn
