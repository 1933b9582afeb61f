#include "common/Fields.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/Numbers.h"

namespace tarn {

std::optional<std::string> LoadCampo(std::string_view line, int& pos, CampoMode mode) {
  const long long length = static_cast<long long>(line.size());
  if (pos < 1 || pos > length + 1) return std::nullopt;
  // The position is a 16-bit value: a search start beyond it is a failure.
  if (pos + 1 > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
  const std::size_t from = static_cast<std::size_t>(pos);  // 0-based index of pos + 1
  const std::size_t blank = from < line.size() ? line.find(' ', from) : std::string_view::npos;
  long long end = 0;  // 1-based position of the blank ending the field
  if (blank != std::string_view::npos) {
    end = static_cast<long long>(blank) + 1;
  } else if (mode == CampoMode::Lenient) {
    end = length + 1;
  } else {
    return std::nullopt;
  }
  std::string field(line.substr(static_cast<std::size_t>(pos - 1),
                                static_cast<std::size_t>(end - pos)));
  pos = static_cast<int>(end + 1);
  return field;
}

LineReader::LineReader(std::istream& in, std::size_t maxLength) : in_(in), max_(maxLength) {}

bool LineReader::next(std::string& line) {
  line.clear();
  if (tooLong_ || failed_) return false;
  std::streambuf* buf = in_.rdbuf();
  if (buf == nullptr) {
    failed_ = true;
    return false;
  }
  bool any = false;
  for (;;) {
    int c = 0;
    try {
      c = buf->sbumpc();
    } catch (...) {
      failed_ = true;
      return false;
    }
    if (c == std::char_traits<char>::eof()) {
      if (!any) return false;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() >= max_ + 1) {  // room for one CR before the LF
      tooLong_ = true;
      line.clear();
      return false;
    }
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max_) {
    tooLong_ = true;
    line.clear();
    return false;
  }
  ++count_;
  return true;
}

std::string FirstTextField(std::string_view line) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  std::size_t e = line.find(',', b);
  if (e == std::string_view::npos) e = line.size();
  return std::string(line.substr(b, e - b));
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
  const double v = RoundHalfEven(std::strtod(text.c_str(), nullptr));
  if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())) return;
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFFFFFFu;
  red = static_cast<std::int16_t>(bits & 0xFF);
  green = static_cast<std::int16_t>((bits >> 8) & 0xFF);
  blue = static_cast<std::int16_t>((bits >> 16) & 0xFF);
}

}  // namespace tarn
