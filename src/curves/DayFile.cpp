#include "curves/DayFile.h"

#include <fstream>

#include "common/Fields.h"
#include "common/Numbers.h"

namespace tarn {
namespace {

// Failure numbers and texts of the readers (the numbers the original platform
// gave these failures).
const DayFileError kBadArgument{5, "Invalid procedure call or argument"};
const DayFileError kOverflow{6, "Overflow"};
const DayFileError kNotFound{53, "File not found"};
const DayFileError kIoError{57, "Device I/O error"};
const DayFileError kPastEnd{62, "Input past end of file"};
const DayFileError kLineTooLong{5, "Ligne trop longue (plus de 4096 caractères)"};

int FieldCount(const std::string& line) {
  int n = 0;
  bool inField = false;
  for (char c : line) {
    bool blank = c == ' ' || c == '\t';
    if (!blank && !inField) ++n;
    inField = !blank;
  }
  return n;
}

// The field's leading number as a 16-bit integer: the usual form (blanks, an
// optional minus sign, up to five digits and nothing else) directly, any other
// through LeadingInt16 (fractions, signs, trailing text).
std::int16_t FieldInt16(std::string_view field, bool& inRange) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  const bool negative = i < field.size() && field[i] == '-';
  if (negative) ++i;
  const std::size_t digits = i;
  int v = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9' && i - digits < 5) v = v * 10 + (field[i++] - '0');
  if (i == field.size() && i > digits) {
    v = negative ? -v : v;
    inRange = v >= -32768 && v <= 32767;
    if (inRange) return static_cast<std::int16_t>(v);
  }
  return LeadingInt16(field, inRange);
}

DayFileResult Fail(const DayFileError& e) {
  DayFileResult r;
  r.error = e;
  return r;
}

}  // namespace

int DayFileGeneration(const std::string& firstSampleLine, int fallback) {
  int n = FieldCount(firstSampleLine);
  if (n == 10) return 2;
  if (n == 9) return 1;
  return fallback >= 2 ? 2 : 1;
}

DayFileResult ReadDayFile(std::istream& in, int controllerVersion) {
  LineReader reader(in, kDayLineLimit);
  std::string line;
  DayFile file;
  if (!reader.next(line)) {
    if (reader.tooLong()) return Fail(kLineTooLong);
    if (reader.failed()) return Fail(kIoError);
    return Fail(kPastEnd);
  }
  file.header = FirstTextField(line);
  file.rows.reserve(kDaySamples);
  for (std::size_t i = 0; i < kDaySamples; ++i) {
    if (!reader.next(line)) {
      if (reader.tooLong()) return Fail(kLineTooLong);
      if (reader.failed()) return Fail(kIoError);
      file.incomplete = true;
      break;
    }
    if (i == 0) file.generation = DayFileGeneration(line, controllerVersion);
    const std::string_view text = FirstTextFieldView(line);
    std::array<double, kDayCurves> row{};
    int pos = 1;
    for (std::size_t k = 0; k < file.curveCount(); ++k) {
      const std::optional<std::string_view> field = LoadCampoView(text, pos, CampoMode::Strict);
      if (!field) return Fail(kBadArgument);
      bool inRange = true;
      std::int16_t v = FieldInt16(*field, inRange);
      if (!inRange) return Fail(kOverflow);
      if (k < 5) row[k] = (v > kDayTempAbove && v < kDayTempBelow) ? v : 0;
      else row[k] = (v >= 0 && v < kDayFlowBelow) ? v / 10.0 : 0;
    }
    file.rows.push_back(row);
  }
  if (file.rows.empty() && file.incomplete) file.generation = controllerVersion >= 2 ? 2 : 1;
  DayFileResult r;
  r.file = std::move(file);
  return r;
}

DayFileResult ReadDayFile(const std::filesystem::path& path, int controllerVersion) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Fail(kNotFound);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(kNotFound);
  return ReadDayFile(in, controllerVersion);
}

}  // namespace tarn
