#include "common/Fields.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/DotStrtod.h"
#include "common/Numbers.h"

namespace tarn {

std::optional<std::string> LoadCampo(std::string_view line, int& pos, CampoMode mode) {
  const std::optional<std::string_view> field = LoadCampoView(line, pos, mode);
  if (!field) return std::nullopt;
  return std::string(*field);
}

LineReader::LineReader(std::istream& in, std::size_t maxLength) : in_(in), max_(maxLength) {}

bool LineReader::next(std::string_view& line) {
  line = {};
  if (tooLong_ || failed_) return false;
  // Room for the longest line, its CR and the terminating NUL of getline.
  const std::size_t room = max_ + 2;
  if (buffer_.size() != room) buffer_.resize(room);
  try {
    in_.getline(buffer_.data(), static_cast<std::streamsize>(room));
  } catch (...) {
    failed_ = true;
    return false;
  }
  const auto got = static_cast<std::size_t>(in_.gcount());
  if (in_.bad()) {  // a read error, not the end of the input
    failed_ = true;
    return false;
  }
  if (in_.fail()) {
    if (got == 0) return false;  // nothing left: the end of the input
    // room - 1 bytes stored and still no line end: longer than the bound.
    tooLong_ = true;
    return false;
  }
  // gcount counts the LF when there was one; at the end of the input the last
  // line may have none.
  std::size_t length = in_.eof() ? got : got - 1;
  if (length != 0 && buffer_[length - 1] == '\r') --length;
  if (length > max_) {
    tooLong_ = true;
    return false;
  }
  ++count_;
  line = std::string_view(buffer_.data(), length);
  return true;
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  const bool got = next(view);
  line.assign(view);
  return got;
}

std::string FirstTextField(std::string_view line) { return std::string(FirstTextFieldView(line)); }

std::string_view FirstTextFieldView(std::string_view line) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  std::size_t e = line.find(',', b);
  if (e == std::string_view::npos) e = line.size();
  return line.substr(b, e - b);
}

void ColorToRGB(std::int16_t& red, std::int16_t& green, std::int16_t& blue, std::string_view colour) {
  red = green = blue = -1;
  const std::string text = TrimBlanks(colour);
  // A whole decimal number, optionally signed, optionally with a fraction.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != text.size()) return;
  const double v = RoundHalfEven(DotStrtod(text.c_str()));
  if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())) return;
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFFFFFFu;
  red = static_cast<std::int16_t>(bits & 0xFF);
  green = static_cast<std::int16_t>((bits >> 8) & 0xFF);
  blue = static_cast<std::int16_t>((bits >> 16) & 0xFF);
}

}  // namespace tarn
