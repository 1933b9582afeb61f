#pragma once
// One day of history read from a .log day file (header line, then up to 720
// sample lines, one every two minutes from midnight) into the values the day
// charts plot. The whole file is read before anything reaches a chart, so a
// failed read leaves the chart as it was.

#include <array>
#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "common/HistoryFile.h"

namespace tarn {

inline constexpr std::size_t kDayCurves = 7;          // S1, SP, S3, S4, S5, flow, consumption
inline constexpr std::size_t kDayChartLineLimit = 4096;  // longest sample line read, bytes

// A reading outside its range is plotted as 0: temperatures are kept when
// valid (IsValidTemperature), flow and consumption when 0 <= v < 9999 (tenths).
inline constexpr int kDayFlowBelow = 9999;

struct DayFile {
  std::string header;     // the header line's text ("0012    13/05/2010")
  int generation = 2;     // 1: six curves, 2: seven (consumption)
  // Plotted values of the sample lines read, row i = sample i (2i minutes after
  // midnight): whole °C for the probes, m3/h and m3 for flow and consumption.
  std::vector<std::array<double, kDayCurves>> rows;
  bool incomplete = false;  // fewer than 720 sample lines

  std::size_t curveCount() const { return generation >= 2 ? 7 : 6; }
  // Hour of row i (sample i is 2i minutes after midnight).
  static double Hour(std::size_t i) { return static_cast<double>(i) / 30.0; }
  // Time of row i in days.
  static double Day(std::size_t i) { return static_cast<double>(i) / kDaySamples; }
};

// Why a day file could not be read: a failure number and its text, as the
// windows show them.
struct DayFileError {
  int number = 0;
  std::string text;
};

struct DayFileResult {
  std::optional<DayFile> file;
  DayFileError error;  // when !file
};

// The generation of a file from its first sample line: 10 fields -> 2,
// 9 -> 1, anything else -> `fallback` (the connected controller's).
int DayFileGeneration(const std::string& firstSampleLine, int fallback);

// Reads a day file. `controllerVersion` decides the generation when the
// first sample line does not. The path form reads through DayFileReader, so a
// folder, a FIFO or a device is refused without being read.
DayFileResult ReadDayFile(std::istream& in, int controllerVersion);
DayFileResult ReadDayFile(const std::filesystem::path& path, int controllerVersion);

}  // namespace tarn
