#pragma once
// Names and calendar of the daily history files (.log): one file per
// controller and day, written by the history download and read by the curves
// and the monthly windows. Qt-free.

#include <filesystem>

namespace tarn {

// folder / ("0012_20100513.log"): the controller address in at least four
// digits, "_", the date as yyyymmdd, ".log". Built from numbers only, so no
// text from outside can steer the path; the folder is joined, never glued.
std::filesystem::path HistoryFileName(const std::filesystem::path& folder, int address, int year,
                                      int month, int day);

// Days of a month (1..12) of the Gregorian calendar, 28..31; 0 for a month
// outside 1..12.
int UltimoGiorno(int year, int month);

}  // namespace tarn
