#include "curves/DayFile.h"

#include "common/DayFileReader.h"
#include "common/Fields.h"
#include "common/Numbers.h"
#include "common/RunTimeErrors.h"

namespace tarn {
namespace {

// A failure of the readers by its run-time error number and standard text.
DayFileError Standard(int number) { return {number, StandardErrorText(number)}; }
// A line over kDayChartLineLimit: an invalid argument, with the reader's own text.
const DayFileError kLineTooLong{kErrorInvalidCall, "Ligne trop longue (plus de 4096 caractères)"};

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

namespace {

// The header and the sample lines, the history chart's strict fields on top
// of the shared walk over a day file: a line that does not read stops it.
DayFileResult ReadDayFileLines(LineReader& reader, int controllerVersion) {
  DayFile file;
  std::optional<DayFileError> refused;
  const auto onHeader = [&file](std::string_view line) {
    file.header = FirstTextField(line);
    file.rows.reserve(kDaySamples);
  };
  const auto onSample = [&](int i, std::string_view line) {
    if (i == 0) file.generation = DayFileGeneration(std::string(line), controllerVersion);
    const std::string_view text = FirstTextFieldView(line);
    std::array<double, kDayCurves> row{};
    int pos = 1;
    for (std::size_t k = 0; k < file.curveCount(); ++k) {
      const std::optional<std::string_view> field = LoadCampoView(text, pos, CampoMode::Strict);
      if (!field) {
        refused = Standard(kErrorInvalidCall);
        return false;
      }
      bool inRange = true;
      const std::int16_t v = LeadingInt16(*field, inRange);
      if (!inRange) {
        refused = Standard(kErrorOverflow);
        return false;
      }
      if (k < kProbeCount) row[k] = IsValidTemperature(v) ? v : 0;
      else row[k] = (v >= 0 && v < kDayFlowBelow) ? v / 10.0 : 0;
    }
    file.rows.push_back(row);
    return true;
  };
  const DayLinesRead read = ReadDaySamples(reader, onHeader, onSample);
  switch (read.end) {
    case DayLinesEnd::Complete: break;
    case DayLinesEnd::Stopped: return Fail(*refused);
    case DayLinesEnd::TooLong: return Fail(kLineTooLong);
    case DayLinesEnd::ReadError: return Fail(Standard(kErrorDeviceIo));
    case DayLinesEnd::Short:
      if (!read.header) return Fail(Standard(kErrorPastEnd));
      file.incomplete = true;
      break;
  }
  if (file.rows.empty() && file.incomplete) file.generation = controllerVersion >= 2 ? 2 : 1;
  DayFileResult r;
  r.file = std::move(file);
  return r;
}

}  // namespace

DayFileResult ReadDayFile(std::istream& in, int controllerVersion) {
  LineReader reader(in, kDayChartLineLimit);
  return ReadDayFileLines(reader, controllerVersion);
}

DayFileResult ReadDayFile(const std::filesystem::path& path, int controllerVersion) {
  DayFileReader reader(kDayChartLineLimit);
  switch (reader.open(path)) {
    case DayFileReader::Open::Ok: return ReadDayFileLines(reader.lines(), controllerVersion);
    case DayFileReader::Open::Missing: return Fail(Standard(kErrorFileNotFound));
    case DayFileReader::Open::NotRegular:
    case DayFileReader::Open::Unreadable: break;
  }
  // Something is there that is not read: which file, and why.
  return Fail({kErrorFileAccess, FileErrorText(kErrorFileAccess, path, reader.reason())});
}

}  // namespace tarn
