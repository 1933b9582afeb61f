#include "monthly/MonthChart.h"

#include <cmath>
#include <fstream>
#include <string_view>

#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"

namespace tarn {

namespace {

// Run-time error numbers and texts of the load's information box.
constexpr int kSubscriptError = 9;       // a month without a name
constexpr int kTypeMismatchError = 13;   // a year that is not a whole number
constexpr int kFileAccessError = 75;     // a day file that exists but cannot be opened
constexpr int kDeviceIoError = 57;       // a day file that cannot be read

// Readings are plotted only strictly between these (whole degrees Celsius).
constexpr int kLowestValid = -30;
constexpr int kHighestValid = 200;

MonthChartMessage ErrorMessage(int number, const std::string& description) {
  return {MonthChartMessage::Kind::Error, ErrorNumberText(number, description)};
}

// The last blank-separated field of a line, when the line has more than the
// five probe fields: the day stamp of the sample.
std::optional<int> DayStamp(std::string_view line) {
  int fields = 0;
  std::string_view last;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    const std::size_t b = i;
    while (i < line.size() && line[i] != ' ') ++i;
    last = line.substr(b, i - b);
    ++fields;
  }
  if (fields <= kChartProbes) return std::nullopt;
  int day = 0;
  if (!ParseWholeNumber(last, day)) return std::nullopt;
  return day;
}

// One row from a sampled line of day `day` (1-based); probeMax follows the
// valid readings.
MonthChartRow RowFromLine(std::string_view line, double x, int day,
                          std::array<double, kChartProbes>& probeMax) {
  MonthChartRow row;
  row.x = x;
  // A sample the board stamped with another day holds no readings.
  if (const auto stamp = DayStamp(line); stamp && *stamp != day) return row;
  int pos = 1;
  for (int p = 0; p < kChartProbes; ++p) {
    const auto field = LoadCampoView(line, pos, CampoMode::Lenient);
    if (!field) break;  // the line ends early: the remaining probes are gaps
    bool inRange = false;
    const std::int16_t v = LeadingInt16(*field, inRange);
    if (!inRange || v <= kLowestValid || v >= kHighestValid) continue;
    row.values[static_cast<std::size_t>(p)] = v;
    auto& top = probeMax[static_cast<std::size_t>(p)];
    if (v > top) top = v;
  }
  return row;
}

}  // namespace

const std::array<std::string, 12>& ChartMonthNames() {
  static const std::array<std::string, 12> kNames = {
      "Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
      "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
  return kNames;
}

std::string MonthChartTitle(std::int32_t controllerNumber, int month) {
  if (month < 1 || month > 12) return {};
  return "VELMOR -  Tarn Control - " + std::to_string(controllerNumber) + " - " +
         ChartMonthNames()[static_cast<std::size_t>(month - 1)];
}

MonthChart BuildMonthChart(const MonthChartRequest& request) {
  MonthChart chart;
  if (request.month < 1 || request.month > 12) {
    chart.messages.push_back(ErrorMessage(kSubscriptError, "Subscript out of range"));
    return chart;
  }
  chart.title = MonthChartTitle(request.controllerNumber, request.month);
  int year = 0;
  if (!ParseWholeNumber(request.year, year) || year < 1 || year > 9999) {
    chart.messages.push_back(ErrorMessage(kTypeMismatchError, "Type mismatch"));
    return chart;
  }
  const int days = UltimoGiorno(year, request.month);
  if (TrimBlanks(request.folder).empty()) {
    chart.messages.push_back({MonthChartMessage::Kind::NoFolder, kNoFolderText});
    return chart;
  }
  const std::filesystem::path folder(request.folder);

  std::vector<MonthChartRow> rows;
  rows.reserve(kChartMaxRows);
  std::array<double, kChartProbes> probeMax{};
  int counter = 0;  // record positions since the last row, over the whole month
  // Counts one record position; true when it is the one to plot.
  auto sampled = [&] {
    ++counter;
    if (counter == kChartSampleStep && static_cast<int>(rows.size()) < kChartMaxRows) {
      counter = 0;
      return true;
    }
    return false;
  };
  auto xOf = [](int d, int j) {
    return d + static_cast<double>(j) / kChartSamplesPerDay;
  };

  for (int d = 0; d < days; ++d) {
    const int day = d + 1;
    chart.currentFile = HistoryFileName(folder, request.address, year, request.month, day);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(chart.currentFile, ec)) {
      // A missing day: gap rows where its samples would have been.
      for (int j = 0; j < kChartSamplesPerDay; ++j) {
        if (sampled()) {
          MonthChartRow gap;
          gap.x = xOf(d, j);
          rows.push_back(gap);
        }
      }
      continue;
    }
    std::ifstream in(chart.currentFile, std::ios::binary);
    if (!in.is_open()) {
      chart.messages.push_back(ErrorMessage(
          kFileAccessError, "Path/File access error: " + chart.currentFile.string()));
      return chart;
    }
    LineReader reader(in);
    std::string line;
    auto readFailed = [&] { return reader.failed() || reader.tooLong(); };
    bool complete = reader.next(line);  // the header line, not used
    for (int j = 0; complete && j < kChartSamplesPerDay; ++j) {
      if (!reader.next(line)) {
        complete = false;
        break;
      }
      if (sampled()) rows.push_back(RowFromLine(line, xOf(d, j), day, probeMax));
    }
    if (readFailed()) {
      chart.messages.push_back(
          ErrorMessage(kDeviceIoError, "Device I/O error: " + chart.currentFile.string()));
      return chart;
    }
    if (!complete) chart.messages.push_back({MonthChartMessage::Kind::Incomplete, kIncompleteText});
  }

  chart.loaded = true;
  chart.days = days;
  chart.rows = std::move(rows);
  chart.probeMax = probeMax;
  return chart;
}

std::vector<ChartPointValue> ProbePoints(const MonthChart& chart, int probe) {
  std::vector<ChartPointValue> points;
  if (probe < 0 || probe >= kChartProbes) return points;
  points.reserve(chart.rows.size());
  for (const MonthChartRow& row : chart.rows) {
    ChartPointValue point;
    point.x = row.x;
    if (const auto& v = row.values[static_cast<std::size_t>(probe)]) point.y = *v;
    points.push_back(point);
  }
  return points;
}

double LoadYMaximum(const std::array<double, kChartProbes>& probeMax, double& overallMax) {
  overallMax = 0;
  for (double v : probeMax) {
    if (v > overallMax) overallMax = v;
  }
  if (overallMax == 0) return 200;
  return (RoundHalfEven(overallMax / 10) + 1) * 10;
}

double FitYMaximum(const std::array<double, kChartProbes>& probeMax,
                   const std::array<bool, kChartProbes>& shown, double& overallMax) {
  overallMax = 0;
  for (std::size_t p = 0; p < probeMax.size(); ++p) {
    if (shown[p] && probeMax[p] > overallMax) overallMax = probeMax[p];
  }
  if (overallMax == 0) return 200;
  return (std::floor(overallMax / 10) + 1) * 10;
}

double DayLabelStep(double span, double width, double labelWidth) {
  for (double step : {1.0, 2.0, 5.0}) {
    if (labelWidth <= 0 || span / step * labelWidth <= width) return step;
  }
  return 10;
}

}  // namespace tarn
