#pragma once
// The monthly statistics report: the alarms of the month against the user's
// thresholds, the mean texts, and the one A4 page as a list of operations that
// a renderer plays on the PDF writer.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "monthly/MonthSettings.h"
#include "monthly/MonthStats.h"
#include "pdf/PdfNotifier.h"

namespace tarn {

class rkvPDF;

inline constexpr std::int32_t kReportBlue = 0xFF0000;  // 0x00BBGGRR
inline constexpr std::int32_t kReportRed = 255;
inline constexpr std::uint32_t kLowAlarm = 1;   // the day's minimum is below the low threshold
inline constexpr std::uint32_t kHighAlarm = 2;  // the day's maximum is above the high threshold

// The mean sum / count (count > 0) as the report prints it: with one decimal,
// the separator always printed ("45," for 45.04, "45,3" for 45.25), when the
// mean is at most 100; as a whole number above 100. Both rounded half away from
// zero, worked on the whole numbers so that no binary fraction tips a half. A
// mean that rounds to zero prints without a minus.
std::string FormatMean(long long sum, long long count, std::string_view separator);

struct MonthAlarms {
  // [probe][day - 1]: kLowAlarm | kHighAlarm
  std::array<std::array<std::uint32_t, kMaxDays>, kProbeCount> day{};
  std::array<int, kProbeCount> monthMin{};    // lowest daily minimum; meaningful when hasData
  std::array<int, kProbeCount> monthMax{};    // highest daily maximum; meaningful when hasData
  std::array<bool, kProbeCount> hasData{};    // some day holds valid samples of the probe
  std::array<std::uint32_t, kProbeCount> flag{};  // the month's alarm bits, 0..3

  std::uint32_t at(int probe, int d) const {
    return day.at(static_cast<std::size_t>(probe)).at(static_cast<std::size_t>(d - 1));
  }
};

// Both comparisons are strict. A day without data of a probe raises no alarm
// and leaves the month's minimum and maximum alone.
MonthAlarms ComputeAlarms(const MonthStats& stats, const Thresholds& thresholds);
// The setting text of a flag: "0".."3".
std::string AlarmFlagText(std::uint32_t flag);

struct StatsReportModel {
  const MonthStats* stats = nullptr;
  MonthAlarms alarms;
  std::int32_t controllerNumber = 0;
  std::string monthName;                            // "Février"
  int year = 0;
  std::string hotel;                                // NameHotel, "Hotel" by default
  std::array<std::string, kProbeCount> probeNames;  // as the report shows them (ReportProbeName)
  std::string separator = ".";                      // the user's decimal separator
};

// "PDF Document - 1234 - Mensuel - Mars - Hotel"
std::string StatsReportTitle(const StatsReportModel& model);
// "Velmor_Mensuel_1234_Mars_2011_Hotel.pdf"; the hotel name made fit for a file name.
std::string ProposedStatsReportName(std::int32_t controllerNumber, std::string_view monthName, int year,
                                    std::string_view hotel);

struct ReportOp {
  enum class Kind { Font, TextColor, Alignment, Border, Fill, Cell };
  Kind kind = Kind::Cell;
  // Font: family, size, style (0 regular, 2 bold); TextColor: colour;
  // Alignment: 0 centred, 1 left; Border: 0 none, 1 frame, 2 top, 4 left; Fill: 0/1.
  std::int32_t a = 0, b = 0, c = 0;
  // Cell
  std::string text;
  double x = 0, y = 0, w = 0, h = 0;  // points, from the page's top-left corner
};

// The page content, from the first font to the last recap cell. pageWidth is
// the writer's page width in points (595 for portrait A4).
std::vector<ReportOp> LayoutStatsReport(const StatsReportModel& model, double pageWidth = 595);
// Plays the operations on an open page.
void PlayReportOps(const std::vector<ReportOp>& ops, rkvPDF& pdf);

// Writes the report into `file` through one new writer. True when the file is
// complete and in place; false when the writer reported a failure (nothing is
// left behind then). PdfError passes on.
bool WriteStatsReport(const StatsReportModel& model, const std::filesystem::path& file,
                      const std::filesystem::path& fontsFolder, PdfNotifier& notifier, PdfClock clock = localNow);

}  // namespace tarn
