#include "monthly/MonthChart.h"

#include <cmath>
#include <string_view>

#include "common/DayFileReader.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"
#include "common/RunTimeErrors.h"
#include "curves/plot/PlotModel.h"  // kValueCeiling
#include "monthly/HistoryFolder.h"
#include "monthly/MonthStats.h"

namespace tarn {

namespace {

// The load's information box: a run-time error number and its description.
MonthChartMessage ErrorMessage(int number, const std::string& description) {
  return {MonthChartMessage::Kind::Error, ErrorNumberText(number, description)};
}
MonthChartMessage ErrorMessage(int number) { return ErrorMessage(number, StandardErrorText(number)); }
MonthChartMessage ErrorMessage(const MonthLoadError& error) {
  return ErrorMessage(error.number, error.description);
}

// One row from a sampled line of day `day` (1-based); probeMax follows the
// valid readings. A line without the day's stamp (another day's placeholder,
// a line cut short) holds no readings: a gap, as in the report.
MonthChartRow RowFromLine(std::string_view line, double x, int day,
                          std::array<double, kProbeCount>& probeMax) {
  MonthChartRow row;
  row.x = x;
  const SampleLineFields cut = CutSampleLine(line);
  if (!cut.isOfDay(day)) return row;
  for (int p = 0; p < kProbeCount; ++p) {
    bool inRange = false;
    const std::int16_t v = LeadingInt16(cut.probes[static_cast<std::size_t>(p)], inRange);
    if (!inRange || !IsValidTemperature(v)) continue;
    row.values[static_cast<std::size_t>(p)] = v;
    auto& top = probeMax[static_cast<std::size_t>(p)];
    if (v > top) top = v;
  }
  return row;
}

}  // namespace

std::string MonthChartTitle(std::int32_t controllerNumber, int month) {
  if (month < 1 || month > 12) return {};
  return "VELMOR -  Tarn Control - " + std::to_string(controllerNumber) + " - " +
         kMonthNames[static_cast<std::size_t>(month - 1)];
}

MonthChart BuildMonthChart(const MonthChartRequest& request) {
  MonthChart chart;
  if (request.month < 1 || request.month > 12) {
    chart.messages.push_back(ErrorMessage(kErrorSubscript));  // a month without a name
    return chart;
  }
  chart.title = MonthChartTitle(request.controllerNumber, request.month);
  int year = 0;
  if (!ParseWholeNumber(request.year, year) || year < 1 || year > 9999) {
    chart.messages.push_back(ErrorMessage(kErrorTypeMismatch));  // a year that is not a whole number
    return chart;
  }
  const int days = UltimoGiorno(year, request.month);
  if (TrimBlanks(request.folder).empty()) {
    chart.messages.push_back({MonthChartMessage::Kind::NoFolder, kNoFolderText});
    return chart;
  }
  const std::filesystem::path folder(request.folder);
  // The same check as the report's: a folder that cannot be read is one
  // failure, never a month of missing days drawn empty.
  if (const std::optional<MonthLoadError> problem = CheckHistoryFolder(folder)) {
    chart.messages.push_back(ErrorMessage(*problem));
    return chart;
  }

  std::vector<MonthChartRow> rows;
  rows.reserve(kChartMaxRows);
  std::array<double, kProbeCount> probeMax{};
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
    return d + static_cast<double>(j) / kDaySamples;
  };
  bool lacking = false;  // the last day read ended early: the next row breaks the curves
  auto addRow = [&](MonthChartRow row) {
    row.breakBefore = lacking;
    lacking = false;
    rows.push_back(row);
  };

  DayFileReader reader;
  for (int d = 0; d < days; ++d) {
    const int day = d + 1;
    chart.currentFile = HistoryFileName(folder, request.address, year, request.month, day);
    const DayFileReader::Open opened = reader.open(chart.currentFile);
    if (opened == DayFileReader::Open::NotRegular || opened == DayFileReader::Open::Unreadable) {
      // Something is there that is not read: the month stops, as the report's does.
      chart.messages.push_back(ErrorMessage(DayFileRefused(chart.currentFile, reader.reason())));
      return chart;
    }
    if (opened != DayFileReader::Open::Ok) {
      // A missing day: gap rows where its samples would have been.
      for (int j = 0; j < kDaySamples; ++j) {
        if (sampled()) {
          MonthChartRow gap;
          gap.x = xOf(d, j);
          addRow(gap);
        }
      }
      continue;
    }
    const DayLinesRead read = ReadDaySamples(reader.lines(), [&](int j, std::string_view line) {
      if (sampled()) addRow(RowFromLine(line, xOf(d, j), day, probeMax));
      return true;
    });
    if (read.end == DayLinesEnd::ReadError) {
      chart.messages.push_back(ErrorMessage(DayFileReadFailed(chart.currentFile)));
      return chart;
    }
    // A file that ends early, is empty, or holds a line over the bound: an
    // incomplete day, and the month goes on.
    if (read.end != DayLinesEnd::Complete) {
      chart.messages.push_back({MonthChartMessage::Kind::Incomplete, kIncompleteFileText});
      lacking = true;
    }
  }

  chart.loaded = true;
  chart.days = days;
  chart.rows = std::move(rows);
  chart.probeMax = probeMax;
  return chart;
}

std::vector<ChartPointValue> ProbePoints(const MonthChart& chart, int probe) {
  std::vector<ChartPointValue> points;
  if (probe < 0 || probe >= kProbeCount) return points;
  points.reserve(chart.rows.size() + 31);
  for (const MonthChartRow& row : chart.rows) {
    if (row.breakBefore) points.push_back({row.x, std::nullopt});
    ChartPointValue point;
    point.x = row.x;
    if (const auto& v = row.values[static_cast<std::size_t>(probe)]) point.y = *v;
    points.push_back(point);
  }
  return points;
}

double LoadYMaximum(const std::array<double, kProbeCount>& probeMax, double& overallMax) {
  overallMax = 0;
  for (double v : probeMax) {
    if (v > overallMax) overallMax = v;
  }
  if (overallMax == 0) return plot::kValueCeiling;
  return (RoundHalfEven(overallMax / 10) + 1) * 10;
}

double FitYMaximum(const std::array<double, kProbeCount>& probeMax,
                   const std::array<bool, kProbeCount>& shown, double& overallMax) {
  overallMax = 0;
  for (std::size_t p = 0; p < probeMax.size(); ++p) {
    if (shown[p] && probeMax[p] > overallMax) overallMax = probeMax[p];
  }
  if (overallMax == 0) return plot::kValueCeiling;
  return (std::floor(overallMax / 10) + 1) * 10;
}

double DayLabelStep(double span, double width, double labelWidth) {
  return plot::LadderStep(kDayLabelSteps, span, labelWidth > 0 ? width / labelWidth : 0);
}

}  // namespace tarn
