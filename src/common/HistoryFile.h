#pragma once
// The daily history files (.log): their format, names and calendar. One file
// per controller and day, written by the history download and read by the
// curves and the monthly windows; everything they share about the format is
// defined here once. Qt-free.
//
// A file is a header line ("0012    13/05/2010") and one line per two-minute
// sample from midnight: S1 SP S3 S4 S5 Flow [Consumption] Extra1 Extra2 Day,
// each number with one blank before a value of 0 or more, joined by one blank.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tarn {

inline constexpr int kDaySamples = 720;  // samples of a day, one every two minutes
// The lines of a complete day file: the header line and one line a sample.
inline constexpr int kDayFileLines = kDaySamples + 1;
inline constexpr int kProbeCount = 5;    // the probes, the first five fields of a sample line
// The probes in file order, and their labels on pages and in setting keys.
inline constexpr std::array<const char*, kProbeCount> kProbeLabels = {"S1", "SP", "S3", "S4", "S5"};
// A temperature is a reading strictly between these (whole degrees); the
// board writes 999 and more for a probe that is not fitted.
inline constexpr int kValidLow = -30;
inline constexpr int kValidHigh = 200;
inline bool IsValidTemperature(int v) { return v > kValidLow && v < kValidHigh; }

// The board's history pages: a page carries ten samples, so a day is 72
// pages, the last one starting 710 samples after the day's first.
inline constexpr int kPageSamples = 10;
inline constexpr int kLastPageOffset = kDaySamples - kPageSamples;

// The board's day table: entries 0..39, each naming the slot of a stored day.
inline constexpr int kDayTableEntries = 40;
// A day's pages are asked for by a signed 16-bit sample number, so only slots
// 0..44 can be read: 44 * 720 + 710 is the last that fits.
inline constexpr std::int16_t kHighestSlot = 44;
// The first sample of a slot's day (Slot * 720), nothing for a slot outside 0..44.
std::optional<std::int16_t> FirstSampleOfSlot(std::int16_t slot);

// "Janvier" .. "Décembre" (UTF-8), index = month - 1.
extern const std::array<const char*, 12> kMonthNames;

// folder / ("0012_20100513.log"): the controller address in at least four
// digits, "_", the date as yyyymmdd, ".log". Built from numbers only, so no
// text from outside can steer the path; the folder is joined, never glued.
std::filesystem::path HistoryFileName(const std::filesystem::path& folder, int address, int year,
                                      int month, int day);

// The probe fields and the day stamp of one sample line, read one way for
// every window. The probe fields are cut as LoadCampo cuts them (the lenient
// way: a field keeps the blank before its digits). The day stamp is the text
// after the line's last blank, read as a whole number; a line has one only
// when a blank follows its fifth probe field. So a line of five fields or
// fewer has no stamp, and neither has a line that ends with a blank: the
// writer puts a blank only before a number, so a final blank is the start of
// a last field whose digits are missing. A line without a stamp cannot be told
// from another day's zero placeholder cut short: no window takes it as a
// sample of its file's day.
struct SampleLineFields {
  std::array<std::string_view, kProbeCount> probes{};  // views into the line
  int probeFields = 0;                                 // how many of the five the line holds
  std::optional<int> day;                              // the day stamp
  // The line holds a sample of day `fileDay` (its stamp is that day).
  bool isOfDay(int fileDay) const { return day && *day == fileDay; }
};
SampleLineFields CutSampleLine(std::string_view line);

// What the windows say of a day file shorter than a day.
inline constexpr const char* kIncompleteFileText = "     fichier incomplet !    ";

// Days of a month (1..12) of the Gregorian calendar, 28..31; 0 for a month
// outside 1..12.
int UltimoGiorno(int year, int month);

}  // namespace tarn
