#pragma once
// The monthly chart's data: one month of history files read into hourly points
// of the five probes, the highest reading of each probe, and the two rules that
// set the top of the temperature axis. Qt-free.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/HistoryFile.h"

namespace tarn {

inline constexpr int kChartSampleStep = 30;      // one sample in thirty is plotted: one an hour
inline constexpr int kChartMaxRows = 744;        // 24 rows a day for 31 days

// "VELMOR -  Tarn Control - " + number + " - " + month name.
std::string MonthChartTitle(std::int32_t controllerNumber, int month);

// One plotted row: the x of the row (days from the start of the month) and one
// reading per probe; an empty reading is a gap that breaks that curve.
struct MonthChartRow {
  double x = 0;
  std::array<std::optional<std::int16_t>, kProbeCount> values;
  // The samples before this row are lacking (an incomplete day before it):
  // every curve breaks here rather than bridge them.
  bool breakBefore = false;
};

// One message the load shows, in order.
struct MonthChartMessage {
  enum class Kind {
    NoFolder,    // "No Select Folder; Press CREATION for LOAD DATA..": plain box
    Incomplete,  // "     fichier incomplet !    ": exclamation box
    Error,       // "Error Number: n; Description: ...": information box
  };
  Kind kind = Kind::Error;
  std::string text;
};

inline constexpr const char* kNoFolderText = "No Select Folder; Press CREATION for LOAD DATA..";

struct MonthChartRequest {
  std::string folder;          // the setting LogFolderInput, as stored (UTF-8)
  int address = 0;             // ControllerAddress
  std::string year;            // the setting Anno (four digits)
  int month = 0;               // 1..12
  std::int32_t controllerNumber = 0;  // for the title
};

struct MonthChart {
  // True when the month was read to its end; otherwise the chart keeps its
  // earlier curves (the title alone may be new).
  bool loaded = false;
  std::string title;           // empty when the month has no name
  int days = 0;                // D, days of the month; the X axis runs 0..D + 1
  std::vector<MonthChartRow> rows;
  std::array<double, kProbeCount> probeMax{};  // highest valid reading, 0 when none above 0
  std::filesystem::path currentFile;            // the last day file name built
  std::vector<MonthChartMessage> messages;      // to show, in order
};

// Reads the month: one file per day (HistoryFileName), one sample in thirty
// plotted, counted over the whole month (the counter carries from one day to
// the next and restarts only when a row is written), at most 744 rows. A
// missing day gives gap rows; a short file (or one with an over-long line) one
// Incomplete message, the rest of its day skipped and the curves broken after
// its last row. Row x = d + j / 720 (d the 0-based day, j the sample
// line). Readings at or below -30, at or above 200 or beyond 16 bits, and
// lines without the day's stamp (CutSampleLine: another day's, or none) are
// gaps; probeMax counts valid readings only.
MonthChart BuildMonthChart(const MonthChartRequest& request);

// The points of one probe (x, reading), a gap being an empty reading; a row
// after an incomplete day is preceded by a gap.
struct ChartPointValue {
  double x = 0;
  std::optional<double> y;
};
std::vector<ChartPointValue> ProbePoints(const MonthChart& chart, int probe);

// Top of the temperature axis after a load: all probes count, shown or not;
// (CInt(highest / 10) + 1) × 10, CInt rounding halves to even; 200 when every
// maximum is 0. overallMax receives the highest maximum (0 then).
double LoadYMaximum(const std::array<double, kProbeCount>& probeMax, double& overallMax);

// Top of the temperature axis for the curves on display (toggles and zoom):
// (Int(highest / 10) + 1) × 10 over the shown probes, 200 when none of them is
// above 0. overallMax receives that highest value.
double FitYMaximum(const std::array<double, kProbeCount>& probeMax,
                   const std::array<bool, kProbeCount>& shown, double& overallMax);

// The steps of the day labels, finest first.
inline const std::vector<double> kDayLabelSteps = {1, 2, 5, 10};

// The step of the day labels: one a day while `width` pixels hold every label
// of `labelWidth` pixels over `span` days, else 2, 5 or 10 days (the day
// axis's ladder, as the chart's axis takes it).
double DayLabelStep(double span, double width, double labelWidth);

}  // namespace tarn
